// tamsel-render: runs Tamsel over a WAV file from the command line.
#include "OutputFile.h"
#include "RenderProgress.h"
#include "RenderReport.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <csignal>
#include <iostream>
#include <vector>

namespace
{
// Set by the handler (on whichever thread the signal lands), read by the render between
// blocks: stopping there lets the render drop its unfinished output and say so.
std::atomic<int> stopSignal { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "set in a signal handler");

extern "C" void requestStop (int signalNumber)
{
    int none = 0;
    stopSignal.compare_exchange_strong (none, signalNumber);
}

// The signals that ask a program to end: Ctrl-C and Ctrl-\, kill's default, a closed
// terminal or pipe, timeout's alarm and a CPU time limit. Profilers' timers, real-time
// and user signals keep their own dispositions.
constexpr int stopSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGXCPU };

// A signal the caller set to be ignored (nohup, a shell's background job) stays ignored.
void catchStopSignals()
{
    for (const auto signalNumber : stopSignals)
    {
        struct sigaction previous {};

        if (sigaction (signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;

        struct sigaction action {};
        action.sa_handler = requestStop;
        action.sa_flags = SA_RESTART; // a write cut short by the signal would read as a failed disk
        sigemptyset (&action.sa_mask);
        sigaction (signalNumber, &action, nullptr);
    }
}

// Once the render has returned there is nothing left to clean up: a stop signal from
// here on ends the process at once, as it would any program.
void releaseStopSignals()
{
    for (const auto signalNumber : stopSignals)
    {
        struct sigaction current {};

        if (sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler == requestStop)
            std::signal (signalNumber, SIG_DFL);
    }
}

// A fault (or an abort after memory ran out, or the file size limit) cannot be returned
// from; a named unfinished output is removed before the process dies of it.
extern "C" void removeOutputAndDie (int signalNumber)
{
    tamsel::render::removeUnfinishedOutput();
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void removeOutputOn (int signalNumber)
{
    struct sigaction action {};
    action.sa_handler = removeOutputAndDie;
    action.sa_flags = (int) (SA_RESETHAND | SA_NODEFER);
    sigemptyset (&action.sa_mask);
    sigaction (signalNumber, &action, nullptr);
}

void cleanUpOnFaults()
{
    for (const auto signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXFSZ })
        removeOutputOn (signalNumber);
}

// The other signals that end a process by default, as the process found them at start:
// those still at their default. One that a profiler or the caller took stays theirs.
std::vector<int> endingSignalsAtDefault;

void noteEndingSignalsAtDefault()
{
    std::vector<int> ending { SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGPWR, SIGSTKFLT, SIGIO };

    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        ending.push_back (signalNumber);

    for (const auto signalNumber : ending)
    {
        struct sigaction current {};

        if (sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            endingSignalsAtDefault.push_back (signalNumber);
    }
}

// Only where the render is written under a name: an unnamed file needs no removing.
void removeOutputOnEndingSignals()
{
    for (const auto signalNumber : endingSignalsAtDefault)
        removeOutputOn (signalNumber);
}

// Ends the process by the signal that stopped it, as an uncaught one would have, so a
// shell running a loop of renders stops at Ctrl-C instead of going on to the next.
[[noreturn]] void dieBy (int signalNumber)
{
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
    std::_Exit (128 + signalNumber);
}

// Says what the report says, then ends as it says.
int finish (const tamsel::render::ToolReport& report)
{
    std::cout << report.standardOutput << std::flush;
    std::cerr << report.standardError;

    if (report.endSignal != 0)
        dieBy (report.endSignal);

    return report.exitStatus;
}
} // namespace

int main (int argc, char** argv)
{
    catchStopSignals();
    cleanUpOnFaults();
    noteEndingSignalsAtDefault();
    tamsel::render::whenWritingUnderATemporaryName (removeOutputOnEndingSignals);
    // The processor's parameter state runs a timer: it needs JUCE's message manager (no
    // loop runs, nothing is drawn), and its thread is stopped with JUCE's other
    // process-wide objects before exit.
    juce::MessageManager::getInstance();
    const auto juceShutdown = juce::ScopeGuard { [] {
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    } };

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = tamsel::render::parseArguments (arguments);

    if (! parsed.settings)
        return finish (tamsel::render::reportArguments (parsed));

    const auto& settings = *parsed.settings;
    tamsel::render::RenderProgress progress (tamsel::render::inputName (settings),
                                             tamsel::render::RenderProgress::standardErrorIsTerminal(),
                                             tamsel::render::RenderProgress::showAfterSecondsFromEnvironment());

    tamsel::render::RenderCallbacks callbacks;
    callbacks.onProgress = [&progress] (const auto& position) { progress.update (position); };
    callbacks.shouldStop = [] { return stopSignal.load() != 0; };

    const auto result = tamsel::render::render (settings, callbacks);
    progress.finish();

    // Every stop signal that came before this is in the flag; any later one ends the
    // process by itself.
    releaseStopSignals();
    return finish (tamsel::render::reportRender (settings, result, stopSignal.load()));
}
