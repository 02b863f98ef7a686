// The pull tab: an invisible vertical slider over the paper tab, bound to "distance".
#include "TamselEditor.h"
#include "DistanceParameter.h"
#include "qz/FocusRing.h"
#include <utility>

namespace
{
// Mirrored top to bottom within the tab: the slider counts upward travel as a rise,
// while the tab comes out of the slit (towards the viewer) when pulled down.
juce::MouseEvent mirrored (const juce::MouseEvent& e, const juce::Component& tab)
{
    return e.withNewPosition (juce::Point<float> (e.position.x, (float) tab.getHeight() - e.position.y));
}
} // namespace

void TamselEditor::Blank::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                            juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Around the whole area that answers the mouse, where the keys now go too.
    if (const auto* tab = dynamic_cast<const PullTab*> (&slider); tab != nullptr && tab->showsFocusRing())
        qz::drawFocusRing (g, slider.getLocalBounds().toFloat(), 6.0f);
}

void TamselEditor::PullTab::mouseDown (const juce::MouseEvent& e)
{
    if (std::exchange (focusFromKeyboard, false))
        repaint();

    qz::GestureSlider::mouseDown (mirrored (e, *this));
}

void TamselEditor::PullTab::focusGained (FocusChangeType cause)
{
    // The slider repaints itself after this, with the ring or without it.
    if (cause != focusChangedDirectly)
        focusFromKeyboard = cause == focusChangedByTabKey;

    qz::GestureSlider::focusGained (cause);
}

void TamselEditor::PullTab::mouseDrag (const juce::MouseEvent& e)
{
    qz::GestureSlider::mouseDrag (mirrored (e, *this));
}

void TamselEditor::setUpPullTab()
{
    pullTab.setLookAndFeel (&blankLookAndFeel);
    pullTab.setSliderStyle (juce::Slider::LinearVertical);
    pullTab.setSliderSnapsToMousePosition (false);
    pullTab.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    pullTab.setTitle (knob.slider.getTitle());
    pullTab.setDescription (knob.slider.getDescription());
    pullTab.setHelpText (knob.slider.getHelpText()
                         + " On the face it is the paper pull tab coming out of a slit in the pavement: "
                           "pull it out towards you to send him back along the street, push it in to bring him nearer. "
                           "With the tab focused, the arrow keys move him too.");

    pullTab.setWantsKeyboardFocus (true);
    pullTab.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    if (auto* distance = processor.parameters.getParameter (tamsel::distance::parameterId))
    {
        pullTabAttachment = std::make_unique<juce::SliderParameterAttachment> (*distance, pullTab, nullptr);

        if (const auto index = distance->getParameterIndex(); index >= 0)
            pullTab.getProperties().set (qz::controlParameterIndexKey(), index);

        pullTab.setDoubleClickReturnValue (true,
                                           distance->convertFrom0to1 (distance->getDefaultValue()),
                                           juce::ModifierKeys::altModifier);
    }

    addAndMakeVisible (pullTab);
}
