#include "qz/Knob.h"
#include "qz/ControlProperties.h"
#include "qz/Palette.h"

namespace qz
{
namespace
{
constexpr int textBoxWidth = 72;
constexpr int textBoxHeight = 18;
constexpr float radiansPerDegree = 0.017453292f;
constexpr float fullTurnRadians = 6.2831855f;
} // namespace

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, const juce::String& name)
    : valueWindow ("Value"),
      attachment (state, paramID, slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    slider.setTitle (name);
    slider.setDescription (name);
    slider.setWantsKeyboardFocus (true); // its arrow keys step the value
    addAndMakeVisible (slider);

    // Found by the editor base when the AAX host asks which parameter a control drives.
    if (auto* parameter = state.getParameter (paramID))
        if (parameter->getParameterIndex() >= 0)
            getProperties().set (controlParameterIndexKey(), parameter->getParameterIndex());

    label.setText (name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (makeFont (14.0f));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    // Clicks pass through to the slider under it.
    valueWindow.setTitle (name);
    valueWindow.setInterceptsMouseClicks (false, false);
    valueWindow.setVisible (false);
    addChildComponent (valueWindow);

    slider.addMouseListener (this, true);
    slider.onValueChange = [this] { refreshValueWindow(); };
}

Knob::~Knob()
{
    // Before the attachment goes: it tells the host that the gesture ended.
    endDrag();
}

bool Knob::hasKnobArt() const
{
    if (skin == nullptr)
        return false;

    const auto artName = slider.getProperties().getWithDefault (knobArtKey(), "knob").toString();
    return skin->findImage (artName) != nullptr;
}

void Knob::setSkin (Skin* newSkin, const juce::String& artName)
{
    skin = newSkin;
    slider.getProperties().set (knobArtKey(), artName);
    valueWindow.setSkin (newSkin);

    if (hasKnobArt())
    {
        // On panel art the name is part of the panel.
        label.setVisible (skin->panel == nullptr || skin->panel->maxScale <= 0);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        showValueWindow = valueWindowWanted;

        const auto current = slider.getRotaryParameters();
        auto start = current.startAngleRadians;
        auto end = juce::jmax (current.endAngleRadians, start);

        const auto startDegrees = skin->descriptions.lookup ("knob.startDegrees");
        const auto endDegrees = skin->descriptions.lookup ("knob.endDegrees");

        if (! startDegrees.isVoid() && ! endDegrees.isVoid())
        {
            start = (float) startDegrees * radiansPerDegree;
            end = juce::jmax ((float) endDegrees * radiansPerDegree, start);
        }

        // The slider wants a start that is not negative: move the sweep by whole turns. A
        // start too far below zero for a turn to move it in single precision (or not
        // finite) would never get there: such a sweep is left alone.
        while (start < 0.0f && start + fullTurnRadians != start)
        {
            start += fullTurnRadians;
            end += fullTurnRadians;
        }

        if (start >= 0.0f && end > start)
            slider.setRotaryParameters (start, end, true);
    }
    else
    {
        label.setVisible (true);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
        showValueWindow = false;
        valueWindow.setVisible (false);
    }

    resized();
    repaint();
}

void Knob::setLabelVisible (bool shouldBeVisible)
{
    label.setVisible (shouldBeVisible);
    resized();
}

void Knob::setValueWindowEnabled (bool shouldBeEnabled)
{
    valueWindowWanted = shouldBeEnabled;

    if (shouldBeEnabled && hasKnobArt())
    {
        showValueWindow = true;
    }
    else
    {
        showValueWindow = false;
        valueWindow.setVisible (false);
    }
}

void Knob::refreshValueWindow()
{
    if (! showValueWindow)
        return;

    valueWindow.setText (slider.getTextFromValue (slider.getValue()), {});
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (! showValueWindow)
        return;

    refreshValueWindow();
    valueWindow.setVisible (true);
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    // Moving onto the label, or dragging out of the knob, keeps the window.
    if (! isMouseOverOrDragging (true))
        valueWindow.setVisible (false);
}

void Knob::resized()
{
    auto b = getLocalBounds();

    if (label.isVisible())
        label.setBounds (b.removeFromTop (juce::jmin (b.getHeight(), 18)));

    slider.setBounds (b);

    const auto width = 0.62f * (float) b.getWidth();
    const auto height = 0.24f * (float) b.getHeight();
    valueWindow.setBounds (juce::roundToInt ((float) b.getX() + ((float) b.getWidth() - width) / 2.0f),
                           juce::roundToInt ((float) b.getY() + ((float) b.getHeight() - height) / 2.0f + 0.22f * (float) b.getHeight()),
                           juce::roundToInt (width),
                           juce::roundToInt (height));
}
} // namespace qz
