#include "FaceAnimation.h"
#include <algorithm>
#include <cmath>

namespace tamsel::face
{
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
} // namespace tamsel::face
