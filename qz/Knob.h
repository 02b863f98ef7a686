#pragma once

#include "qz/Art.h"
#include "qz/GestureSlider.h"
#include "qz/ValueWindow.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace qz
{
/** The framework's rotary control for one host parameter: a rotary slider bound to the
    parameter, its name above it and a value window over it on hover.

    Plain mode (as constructed): name label, editable text box under the knob, no value
    window. setSkin with a skin whose store holds the knob picture switches to art mode: no
    text box, the sweep of the art descriptions, and the value window on hover. The slider
    is drawn by the editor's qz::LookAndFeel.
*/
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, const juce::String& name);

    /** Ends a drag still under way, which the host then hears end. */
    ~Knob() override;

    /** Ends the slider's drag under way, if any, as releasing the mouse would; for an
        owner that closes while the mouse may still hold the knob. */
    void endDrag() { slider.endDrag(); }

    /** Art mode when the skin's store holds artName with a scale present, else plain mode. */
    void setSkin (Skin* newSkin, const juce::String& artName);

    void setLabelVisible (bool shouldBeVisible);

    /** Whether hovering may show the value window (in art mode). */
    void setValueWindowEnabled (bool shouldBeEnabled);

    /** True when the skin's store holds the picture named by the slider's "qzKnobArt". */
    bool hasKnobArt() const;

    /** Puts the slider's current value text into the value window (only when it may show). */
    void refreshValueWindow();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    /** The control; the owner sets its help text and description directly. */
    GestureSlider slider;

    const juce::Label& getLabel() const noexcept { return label; }
    const ValueWindow& getValueWindow() const noexcept { return valueWindow; }

private:
    juce::Label label;
    ValueWindow valueWindow;
    Skin* skin = nullptr;
    bool showValueWindow = false;
    bool valueWindowWanted = true;

    // Last, so it is destroyed first and never outlives the slider it drives.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace qz
