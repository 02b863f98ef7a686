// The face's frames: the card's motion is stepped with what the processor has played
// and the distance; each frame repaints only what moved, and nothing when nothing did.
#include "TamselEditor.h"

namespace
{
// The union of two areas, where an empty one adds nothing.
juce::Rectangle<float> unionOf (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    if (a.getWidth() <= 0.0f || a.getHeight() <= 0.0f)
        return b;
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return a;
    return a.getUnion (b);
}
} // namespace

void TamselEditor::advance (float dt)
{
    // Read once a frame: the peak of exactly the blocks counted, with their length.
    // Emptied in the knob mode too, so the audio side's maximum restarts every frame.
    const auto meter = processor.outputMeter.take();

    if (! hasFaceArt())
        return;

    const auto change = motion.step (meter, readDistance (motion.smoothedDistance), dt);

    if (! change.redraw)
        return;

    const auto before = change.before;
    const auto after = change.after;
    repaintScene (designToComponent (unionOf (getCardBounds (before.distance, before.tiltDegrees),
                                              getCardBounds (after.distance, after.tiltDegrees))));

    if (change.distanceMoved)
        repaintScene (designToComponent (unionOf (getTabBounds (before.distance), getTabBounds (after.distance))));
}
