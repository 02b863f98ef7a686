#include "RenderProgress.h"
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace tamsel::render
{
namespace
{
constexpr double defaultShowAfterSeconds = 3.0;
constexpr double msBetweenLines = 250.0;

// 83.4 s as "1:23.4".
juce::String minutesAndSeconds (double seconds)
{
    const auto tenths = (juce::int64) std::floor (seconds * 10.0);
    const auto minutes = tenths / 600;
    const auto rest = tenths - minutes * 600;
    return juce::String (minutes) + ":" + juce::String (rest / 10).paddedLeft ('0', 2) + "." + juce::String (rest % 10);
}
} // namespace

RenderProgress::RenderProgress (juce::String name, bool toTerminal, double showAfter)
    : inputName (std::move (name)),
      enabled (toTerminal),
      showAfterSeconds (showAfter),
      startMs (juce::Time::getMillisecondCounterHiRes())
{
}

void RenderProgress::update (const RenderPosition& position)
{
    if (! enabled || position.totalSamples <= 0)
        return;

    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    const auto done = position.samplesWritten >= position.totalSamples;

    if (nowMs - startMs < showAfterSeconds * 1000.0 || (shown && ! done && nowMs - lastShownMs < msBetweenLines))
        return;

    const auto percent = (int) (100 * position.samplesWritten / position.totalSamples);
    const auto inInput = std::min (position.samplesWritten, position.inputSamples);

    // Padded, so a shorter line fully covers the one before it.
    std::cerr << "\rtamsel-render: " << juce::String (percent).paddedLeft (' ', 3) << "% (" << inputName << " at "
              << minutesAndSeconds ((double) inInput / position.sampleRate) << " of "
              << minutesAndSeconds ((double) position.inputSamples / position.sampleRate) << ")  " << std::flush;
    shown = true;
    lastShownMs = nowMs;
}

void RenderProgress::finish()
{
    if (shown)
        std::cerr << "\n" << std::flush;

    shown = false;
}

bool RenderProgress::standardErrorIsTerminal()
{
    return isatty (STDERR_FILENO) == 1;
}

double RenderProgress::showAfterSecondsFromEnvironment()
{
    if (const auto* text = std::getenv ("TAMSEL_RENDER_PROGRESS_AFTER"))
    {
        char* end = nullptr;
        const auto seconds = std::strtod (text, &end);

        if (end != text && *end == '\0' && std::isfinite (seconds) && seconds >= 0.0)
            return seconds;
    }

    return defaultShowAfterSeconds;
}
} // namespace tamsel::render
