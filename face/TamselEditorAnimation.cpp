// The face's animation: the card rocks with the output level and glides to the
// distance; each frame repaints only what moved, and nothing when nothing did.
#include "TamselEditor.h"
#include "DistanceParameter.h"
#include "FaceAnimation.h"

namespace
{
constexpr float attackSeconds = 0.04f;
constexpr float releaseSeconds = 0.18f;
constexpr float slowLevelSeconds = 0.35f;
constexpr float tiltSeconds = 0.1f;
constexpr float distanceSeconds = 0.15f;
constexpr float attackMargin = 0.12f;     // how far the level must jump above the slow level to turn the lean
constexpr double minTurnSeconds = 0.18;   // no turn sooner than this after the previous one
constexpr int maxStaleFrames = 1000;
constexpr float distanceThreshold = 0.0001f; // normalised: well under a pixel
constexpr float tiltThresholdDegrees = 0.01f;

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
    using tamsel::face::smoothTowards;

    clock += dt;

    // The peak of exactly the blocks counted, taken with their count in one step; outputPeak
    // is emptied as well, so that it keeps covering one frame for whoever reads it.
    const auto meter = processor.outputMeter.take();
    processor.outputPeak.exchange (0.0f);

    if (! hasFaceArt())
        return;

    // Between two long host blocks the frames hold the last block's target instead of
    // reading silence (which would make every block a new attack), until the gap is longer
    // than any seen since the blocks started.
    const auto blocks = (int) meter.blocks;

    if (blocks != lastBlockCount)
    {
        longestBlockGapFrames = tamsel::face::hasAudioStopped (staleFrames, longestBlockGapFrames)
                                    ? 0
                                    : juce::jmax (longestBlockGapFrames, staleFrames + 1);
        staleFrames = 0;
    }
    else
    {
        staleFrames = juce::jmin (staleFrames + 1, maxStaleFrames);
    }

    lastBlockCount = blocks;
    const auto target = tamsel::face::getTargetLevel (meter.peak, staleFrames, longestBlockGapFrames, levelTarget);
    levelTarget = target;

    level = smoothTowards (level, target, dt, target > level ? attackSeconds : releaseSeconds);
    slowLevel = target > 0.0f ? smoothTowards (slowLevel, target, dt, slowLevelSeconds) : 0.0f;

    // An attack turns the lean.
    if (target > slowLevel + attackMargin && clock - lastFlipTime > minTurnSeconds)
    {
        bobSign = -bobSign;
        lastFlipTime = clock;
    }

    const auto tiltTarget = level > 0.0f ? bobSign * level * sceneLayout.bobDegrees : 0.0f;
    bobAngle = smoothTowards (bobAngle, tiltTarget, dt, tiltSeconds);

    // The parameter is always there; without it the card just stays where it is.
    const auto* distance = processor.parameters.getParameter (tamsel::distance::parameterId);
    const auto p = distance != nullptr ? distance->getValue() : smoothedDistance;
    smoothedDistance = smoothTowards (smoothedDistance, p, dt, distanceSeconds);

    // Draw when a value moved visibly, or has just settled on its target (the card
    // upright included) with a last step smaller than the thresholds: a held lean is
    // drawn where it rests, not one sub-threshold step short of it.
    const auto distanceMoved = std::abs (smoothedDistance - shownDistance) > distanceThreshold
                               || (smoothedDistance != shownDistance && smoothedDistance == p);
    const auto tiltMoved = std::abs (bobAngle - shownBob) > tiltThresholdDegrees
                           || (bobAngle != shownBob && (bobAngle == 0.0f || bobAngle == tiltTarget));

    if (! distanceMoved && ! tiltMoved)
        return;

    const auto oldCard = getCardBounds (shownDistance, shownBob);
    const auto oldTab = getTabBounds (shownDistance);
    const auto moved = smoothedDistance != shownDistance;

    shownDistance = smoothedDistance;
    shownBob = bobAngle;

    repaintScene (designToComponent (unionOf (oldCard, getCardBounds (shownDistance, shownBob))));

    if (moved)
        repaintScene (designToComponent (unionOf (oldTab, getTabBounds (shownDistance))));
}
