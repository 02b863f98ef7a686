#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz
{
/** A slider whose arrow-key steps reach the host as gestures, as its drags, wheel moves
    and double-clicks already do: each key press that steps the value is wrapped in one
    begin and end, so a host writing automation in touch or latch mode records it. The
    step is the slider's own.
*/
class GestureSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    bool keyPressed (const juce::KeyPress& key) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureSlider)
};
} // namespace qz
