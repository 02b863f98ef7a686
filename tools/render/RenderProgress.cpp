#include "RenderProgress.h"
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sys/ioctl.h>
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
    const auto columns = terminalColumns (STDERR_FILENO);
    const auto line = fitProgressLine (juce::String (percent).paddedLeft (' ', 3) + "%", inputName,
                                       " at " + minutesAndSeconds ((double) inInput / position.sampleRate),
                                       " of " + minutesAndSeconds ((double) position.inputSamples / position.sampleRate),
                                       columns);

    // Padded, so a shorter line fully covers the one before it, and still within the width
    // (asked each time: the window may have been resized).
    std::cerr << "\r" << line.paddedRight (' ', std::min (lastLength, columns - 1)) << std::flush;
    lastLength = line.length();
    shown = true;
    lastShownMs = nowMs;
}

juce::String fitProgressLine (const juce::String& percent, const juce::String& name, const juce::String& at,
                              const juce::String& of, int columns)
{
    // One column short of the width: a line that fills it leaves the cursor on the next
    // line on some terminals, and the next update would start a line of its own.
    const auto room = std::max (columns - 1, 1);
    const juce::String program ("tamsel-render: ");

    // Less around the name as the terminal narrows: first the program's name, then the
    // input's length. The name is shortened in the middle, so that its start and its end
    // (a take number, the extension) stay readable.
    constexpr int shortestName = 16;
    const juce::String forms[][2] = { { program, of }, { {}, of }, { {}, {} } };

    for (const auto& [prefix, suffix] : forms)
    {
        const auto nameRoom = room - (prefix + percent + " (" + at + suffix + ")").length();

        if (name.length() <= nameRoom)
            return prefix + percent + " (" + name + at + suffix + ")";

        if (nameRoom >= shortestName)
        {
            const auto kept = nameRoom - 3;
            return prefix + percent + " (" + name.substring (0, kept - kept / 2) + "..."
                   + name.substring (name.length() - kept / 2) + at + suffix + ")";
        }
    }

    return percent.trimStart().substring (0, room);
}

int terminalColumns (int fd)
{
    winsize size {};
    return ::ioctl (fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? (int) size.ws_col : 80;
}

void RenderProgress::finish()
{
    if (shown)
        std::cerr << "\n"
                  << std::flush;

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
