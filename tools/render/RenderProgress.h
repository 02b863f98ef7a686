#pragma once

#include "RenderJob.h"

namespace tamsel::render
{
// How far a long render has come, as one line on standard error rewritten in place:
// the share done and the position in the input. Shown only when standard error is a
// terminal and only once the render has run for a few seconds, so short renders,
// pipes, logs and scripts see none of it.
class RenderProgress
{
public:
    RenderProgress (juce::String inputName, bool toTerminal, double showAfterSeconds);

    // After every block; writes at most a few times a second.
    void update (const RenderPosition& position);

    // Ends the line, if one was shown, so what follows starts on a line of its own.
    void finish();

    // Whether standard error is a terminal, and the seconds before the line appears:
    // the environment variable TAMSEL_RENDER_PROGRESS_AFTER overrides the default (the
    // tests set it to 0 to see the line without rendering for long).
    static bool standardErrorIsTerminal();
    static double showAfterSecondsFromEnvironment();

private:
    juce::String inputName;
    bool enabled;
    double showAfterSeconds;
    double startMs, lastShownMs = 0.0;
    int lastLength = 0;
    bool shown = false;
};
// The progress line ("tamsel-render: 42% (NAME at 1:02.3 of 2:00.0)") in at most
// columns - 1 characters: the name shortened in the middle where it does not fit, and
// less around it on a narrow terminal.
juce::String fitProgressLine (const juce::String& percent, const juce::String& name, const juce::String& at,
                              const juce::String& of, int columns);

// The width of the terminal at fd, or 80 where it gives none.
int terminalColumns (int fd);
} // namespace tamsel::render
