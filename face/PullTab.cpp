#include "PullTab.h"
#include "qz/ControlProperties.h"
#include "qz/FocusRing.h"
#include <utility>

namespace tamsel::face
{
namespace
{
// Mirrored top to bottom within the tab: the slider counts upward travel as a rise,
// while the tab comes out of the slit (towards the viewer) when pulled down.
juce::MouseEvent mirrored (const juce::MouseEvent& e, const juce::Component& tab)
{
    return e.withNewPosition (juce::Point<float> (e.position.x, (float) tab.getHeight() - e.position.y));
}
} // namespace

PullTab::PullTab()
{
    setLookAndFeel (&blankLookAndFeel);
}

PullTab::~PullTab()
{
    endDrag();
    setLookAndFeel (nullptr);
}

void PullTab::setUp (juce::RangedAudioParameter& distance, const juce::Slider& knob)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setSliderSnapsToMousePosition (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    setTitle (knob.getTitle());
    setDescription (knob.getDescription());
    setHelpText (knob.getHelpText()
                 + " On the face it is the paper pull tab coming out of a slit in the pavement: "
                   "pull it out towards you to send him back along the street, push it in to bring him nearer. "
                   "With the tab focused, the arrow keys move him too.");

    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    attachment = std::make_unique<juce::SliderParameterAttachment> (distance, *this, nullptr);

    if (const auto index = distance.getParameterIndex(); index >= 0)
        getProperties().set (qz::controlParameterIndexKey(), index);

    setDoubleClickReturnValue (true, distance.convertFrom0to1 (distance.getDefaultValue()), juce::ModifierKeys::altModifier);
}

void PullTab::Blank::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Around the whole area that answers the mouse, where the keys now go too.
    if (const auto* tab = dynamic_cast<const PullTab*> (&slider); tab != nullptr && tab->showsFocusRing())
        qz::drawFocusRing (g, slider.getLocalBounds().toFloat(), 6.0f);
}

void PullTab::mouseDown (const juce::MouseEvent& e)
{
    if (std::exchange (focusFromKeyboard, false))
        repaint();

    qz::GestureSlider::mouseDown (mirrored (e, *this));
}

void PullTab::mouseDrag (const juce::MouseEvent& e)
{
    qz::GestureSlider::mouseDrag (mirrored (e, *this));
}

void PullTab::focusGained (FocusChangeType cause)
{
    // The slider repaints itself after this, with the ring or without it.
    if (cause != focusChangedDirectly)
        focusFromKeyboard = cause == focusChangedByTabKey;

    qz::GestureSlider::focusGained (cause);
}
} // namespace tamsel::face
