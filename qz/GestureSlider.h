#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz
{
/** A slider whose arrow-key steps reach the host as gestures, as its drags, wheel moves
    and double-clicks already do: each key press that steps the value is wrapped in one
    begin and end, so a host writing automation in touch or latch mode records it. The
    step is the slider's own. A key pressed during a drag joins the drag's gesture instead
    of opening one inside it, and the drag goes on.

    A drag whose release can no longer come (the slider leaves the screen, or its owner
    goes, while the button is still down) is ended as a release would end it, so the host
    never keeps a gesture open.
*/
class GestureSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    /** Ends the drag under way, if there is one, as releasing the mouse would: the drag's
        gesture ends, and JUCE counts the mouse button as up, so that the next press, in
        any window, starts a drag of its own. An owner whose slider drives a parameter
        calls this before it lets go of the attachment, which hears the end. */
    void endDrag();

    bool keyPressed (const juce::KeyPress& key) override;

protected:
    void startedDragging() override;
    void stoppedDragging() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void endDragIfNotShowing();

    // A nested begin and end would close the drag's gesture early, and juce::Slider stops
    // following the mouse once a gesture ends.
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureSlider)
};
} // namespace qz
