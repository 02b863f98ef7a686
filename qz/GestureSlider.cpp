#include "qz/GestureSlider.h"

namespace qz
{
namespace
{
    // The keys that juce::Slider steps its value with: the four arrows, no modifier.
bool isStepKey (const juce::KeyPress& key)
{
    return ! key.getModifiers().isAnyModifierKeyDown()
           && (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey
               || key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey);
}
} // namespace

bool GestureSlider::keyPressed (const juce::KeyPress& key)
{
    if (! isStepKey (key) || gestureOpen)
        return juce::Slider::keyPressed (key);

    const ScopedDragNotification gesture (*this);
    return juce::Slider::keyPressed (key);
}

void GestureSlider::startedDragging()
{
    gestureOpen = true;
}

void GestureSlider::stoppedDragging()
{
    gestureOpen = false;
}

void GestureSlider::endDrag()
{
    if (! gestureOpen)
        return;

    // JUCE holds the button down until it sees a release, and that goes to no window of
    // ours once this one has closed: the next press, in a window opened again, would count
    // as part of this drag and reach nothing. From here on the button counts as up, so the
    // pointer's next move or press over a window starts afresh.
    auto& modifiers = juce::ModifierKeys::currentModifiers;
    modifiers = modifiers.withoutMouseButtons();

    // The release the slider would have had: its drag, and with it the gesture, ends.
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    juce::Slider::mouseUp (juce::MouseEvent (source, {}, modifiers, source.getCurrentPressure(),
                                             source.getCurrentOrientation(), source.getCurrentRotation(),
                                             source.getCurrentTilt (true), source.getCurrentTilt (false),
                                             this, this, now, {}, now, 1, true));
}

void GestureSlider::visibilityChanged()
{
    juce::Slider::visibilityChanged();
    endDragIfNotShowing();
}

void GestureSlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    endDragIfNotShowing();
}

void GestureSlider::endDragIfNotShowing()
{
    if (! isShowing())
        endDrag();
}
} // namespace qz
