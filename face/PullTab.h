#pragma once

#include "qz/GestureSlider.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace tamsel::face
{
/** The invisible slider over the paper tab, bound to the distance. Its presses and drags
    are mirrored top to bottom, so pulling the tab down (out, towards the viewer) raises
    the distance; its arrow keys reach the host as gestures. It draws nothing but its
    focus ring: the tab the user sees is a picture painted by the editor.
*/
class PullTab : public qz::GestureSlider
{
public:
    PullTab();

    /** A drag still held when it goes ends here, while the attachment is there to tell
        the host: its release will never come. */
    ~PullTab() override;

    /** Binds it to the parameter and describes it as the knob is described, plus where it
        lies on the face. Called once, and only when the face is shown. */
    void setUp (juce::RangedAudioParameter& distance, const juce::Slider& knob);

    /** Whether its focus ring shows: it has the focus and that came from the keyboard,
        as browsers show :focus-visible. A click needs no ring to say where it went. */
    bool showsFocusRing() const { return focusFromKeyboard && hasKeyboardFocus (false); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType) override;

private:
    /** Draws only the focus ring. */
    struct Blank : public juce::LookAndFeel_V4
    {
        void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                               juce::Slider::SliderStyle, juce::Slider&) override;
    };

    Blank blankLookAndFeel;
    std::unique_ptr<juce::SliderParameterAttachment> attachment; // goes before the slider
    bool focusFromKeyboard = false; // kept when the window gets the focus back

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PullTab)
};
} // namespace tamsel::face
