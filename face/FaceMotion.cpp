#include "FaceMotion.h"
#include <algorithm>
#include <cmath>

namespace tamsel::face
{
namespace
{
constexpr float attackSeconds = 0.04f;
constexpr float releaseSeconds = 0.18f;
constexpr float slowLevelSeconds = 0.35f;
constexpr float tiltSeconds = 0.1f;
constexpr float distanceSeconds = 0.15f;
constexpr float attackMargin = 0.12f;   // how far the level must jump above the slow level to turn the lean
constexpr double minTurnSeconds = 0.18; // no turn sooner than this after the previous one
constexpr int maxStaleFrames = 1000;
constexpr float maxSecondsWithoutBlock = 1000.0f;
constexpr float distanceThreshold = 0.0001f; // normalised: well under a pixel
constexpr float tiltThresholdDegrees = 0.01f;
} // namespace

float smoothTowards (float current, float target, float dt, float tau)
{
    // A glide that took in a NaN would hold it for good: a target that is not a
    // number is passed over, and a value that is not one lands on the target.
    if (! std::isfinite (target))
        return std::isfinite (current) ? current : 0.0f;

    if (! std::isfinite (current))
        return target;

    const float result = (1.0f - std::exp (-dt / tau)) * (target - current) + current;
    return std::abs (target - result) < 0.001f ? target : result;
}

float getFrameSeconds (double nowMs, double lastFrameMs)
{
    if (lastFrameMs > 0.0)
        return (float) std::clamp ((nowMs - lastFrameMs) * 0.001, 0.001, 0.1);

    return 1.0f / 30.0f;
}

bool hasAudioStopped (int framesWithoutBlock, float secondsWithoutBlock, float longestWaitSeconds)
{
    constexpr int minFrames = 7;              // about 0.23 s at 30 frames a second
    constexpr float audioLateSeconds = 0.05f; // how late a busy audio thread may ask for a block

    return framesWithoutBlock >= minFrames && secondsWithoutBlock > longestWaitSeconds + audioLateSeconds;
}

float getTargetLevel (float peak)
{
    const float dB = peak > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
    return std::clamp ((dB + 42.0f) / 30.0f, 0.0f, 1.0f);
}

FaceMotion::FaceMotion (float distanceNormalised, std::uint16_t blocksSoFar, float fullLevelTilt)
    : fullLevelTiltDegrees (fullLevelTilt),
      smoothedDistance (distanceNormalised),
      shownDistance (distanceNormalised),
      lastBlockCount (blocksSoFar)
{
}

PoseChange FaceMotion::step (const OutputMeter::Reading& meter, float p, float dt)
{
    clock += dt;

    // Between two long host blocks the frames hold the last block's target instead of
    // reading silence (which would make every block a new attack), until the host has
    // gone without a block for longer than it waits for one while playing.
    if (meter.blocks != lastBlockCount)
    {
        // A host may split one period into blocks run back to back, and a frame may fall
        // between them: what the previous frame's blocks had left to play counts too, but
        // never more than they carried, so that the two clocks cannot drift apart.
        const auto carried = staleFrames == 0 ? std::max (pendingAudioSeconds - dt, 0.0f) : 0.0f;
        pendingAudioSeconds = std::min (carried, lastAudioSeconds) + meter.audioSeconds();
        lastAudioSeconds = meter.audioSeconds();
        staleFrames = 0;
        secondsWithoutBlock = 0.0f;
        levelTarget = getTargetLevel (meter.peak);
    }
    else
    {
        staleFrames = std::min (staleFrames + 1, maxStaleFrames);
        secondsWithoutBlock = std::min (secondsWithoutBlock + dt, maxSecondsWithoutBlock);

        // The next block may be as long as the longest the host sends, and a host that
        // fills a queue asks for it only once room for all of it has freed up.
        const auto longestWait = std::max (pendingAudioSeconds, meter.longestBlockSeconds());

        if (hasAudioStopped (staleFrames, secondsWithoutBlock, longestWait))
            levelTarget = 0.0f;
    }

    lastBlockCount = meter.blocks;
    const auto target = levelTarget;

    level = smoothTowards (level, target, dt, target > level ? attackSeconds : releaseSeconds);
    slowLevel = target > 0.0f ? smoothTowards (slowLevel, target, dt, slowLevelSeconds) : 0.0f;

    // An attack turns the lean.
    if (target > slowLevel + attackMargin && clock - lastFlipTime > minTurnSeconds)
    {
        bobSign = -bobSign;
        lastFlipTime = clock;
    }

    const auto tiltTarget = level > 0.0f ? bobSign * level * fullLevelTiltDegrees : 0.0f;
    bobAngle = smoothTowards (bobAngle, tiltTarget, dt, tiltSeconds);
    smoothedDistance = smoothTowards (smoothedDistance, p, dt, distanceSeconds);

    // Draw when a value moved visibly, or has just settled on its target (the card
    // upright included) with a last step smaller than the thresholds: a held lean is
    // drawn where it rests, not one sub-threshold step short of it.
    const auto distanceVisiblyMoved = std::abs (smoothedDistance - shownDistance) > distanceThreshold
                                      || (smoothedDistance != shownDistance && smoothedDistance == p);
    const auto tiltMoved = std::abs (bobAngle - shownBob) > tiltThresholdDegrees
                           || (bobAngle != shownBob && (bobAngle == 0.0f || bobAngle == tiltTarget));

    PoseChange change;
    change.before = getShownPose();

    if (distanceVisiblyMoved || tiltMoved)
    {
        change.redraw = true;
        change.distanceMoved = smoothedDistance != shownDistance;
        shownDistance = smoothedDistance;
        shownBob = bobAngle;
    }

    change.after = getShownPose();
    return change;
}
} // namespace tamsel::face
