/*
 * Shows a choice parameter as a row or column of connected ArtButtons, one per value string, all
 * in a single radio group. The constructor looks up the parameter and builds the buttons, then
 * attaches to the parameter. The attachment's initial update and every later change arrive through
 * onChoiceParameterChange, which sets the toggles without notifications. A click that leaves its
 * button on sends that button's index back as a complete gesture. Without the parameter the group
 * stays empty. resized splits the area evenly, and the destructor drops the attachment before the
 * buttons.
 */
#include "qz/ButtonGroup.h"
#include "qz/ControlProperties.h"
#include <atomic>

namespace qz
{

int nextRadioGroupId()
{
    // Process-wide and never reset: groups of different editors must not share an ID.
    static std::atomic<int> nextId { 0x9B00 };
    // fetch_add returns the value before the increment, so each call yields a new ID.
    return nextId.fetch_add (1);
}

ButtonGroup::ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name)
{
    setTitle (name);
    setDescription (name);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    // A missing parameter leaves the group with no buttons and no attachment, so resized and
    // setSkin do nothing.
    parameter = state.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    // The editor answers the host's question about a press on any button from here.
    if (const auto parameterIndex = parameter->getParameterIndex(); parameterIndex >= 0)
        getProperties().set (controlParameterIndexKey(), parameterIndex);

    const auto choices = parameter->getAllValueStrings();
    const auto radioId = nextRadioGroupId();

    for (int i = 0; i < choices.size(); ++i)
    {
        auto* button = buttons.add (new ArtButton (choices[i]));
        button->setButtonText (choices[i]);
        button->setTitle (choices[i]);
        button->setDescription (name + ": " + choices[i]);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioId, juce::dontSendNotification);

        int edges = 0;

        // Inner edges join their neighbours: the first button connects only on the right, the last
        // only on the left, and a single button on neither side.
        if (i < choices.size() - 1)
            edges |= juce::Button::ConnectedOnRight;

        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;

        button->setConnectedEdges (edges);
        // Each handler captures its own index; the buttons never move within the array.
        button->onClick = [this, i] { onChoiceClick (i); };
        addAndMakeVisible (button);
    }

    // The attachment hands over plain values, which for a choice parameter are the choice indices;
    // edits go to the state's undo manager.
    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this] (float plainValue) { onChoiceParameterChange (plainValue); },
        state.undoManager);
    // Sets the toggles from the current value at once rather than waiting for the first change.
    attachment->sendInitialUpdate();
}

ButtonGroup::~ButtonGroup()
{
    // No parameter change may reach a button that is going away.
    attachment.reset();

    // OwnedArray deletes from the last to the first.
    buttons.clear();
}

void ButtonGroup::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    // Lays the buttons out again at once with the new orientation.
    resized();
}

void ButtonGroup::setSkin (Skin* newSkin)
{
    for (auto* button : buttons)
        button->setSkin (newSkin);
}

void ButtonGroup::setHelpText (const juce::String& newHelpText)
{
    // The text is set on every button as well as on the group.
    juce::Component::setHelpText (newHelpText);

    for (auto* button : buttons)
        button->setHelpText (newHelpText);
}

void ButtonGroup::showValue (float plainValue)
{
    // A value outside the button range switches every button off; for example, 5 with three
    // buttons.
    const auto choice = juce::roundToInt (plainValue);

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == choice, juce::dontSendNotification);
}

void ButtonGroup::resized()
{
    if (buttons.isEmpty())
        return;

    auto area = getLocalBounds();
    // The buttons are stacked when asked to be, or when the area is taller than it is wide.
    const auto stacked = vertical || area.getHeight() > area.getWidth();
    const auto numButtons = buttons.size();

    for (int i = 0; i < numButtons; ++i)
    {
        // Integer shares of what is left: sizes differ by one pixel at most.
        const auto size = (stacked ? area.getHeight() : area.getWidth()) / (numButtons - i);
        // For example, 100 pixels and three buttons give 33, then 67 / 2 = 33, then 34.
        buttons[i]->setBounds (stacked ? area.removeFromTop (size) : area.removeFromLeft (size));
    }
}

void ButtonGroup::onChoiceClick (int choiceIndex)
{
    // Only a click that leaves its button on sends a change, as one begin-set-end gesture.
    if (attachment != nullptr && buttons[choiceIndex]->getToggleState())
        attachment->setValueAsCompleteGesture ((float) choiceIndex);
}

void ButtonGroup::onChoiceParameterChange (float plainValue)
{
    // No notifications are sent here, so a parameter change does not come back as a click.
    showValue (plainValue);
}

} // namespace qz
