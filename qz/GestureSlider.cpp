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
} // namespace qz
