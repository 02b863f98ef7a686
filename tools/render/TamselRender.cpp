// tamsel-render: runs Tamsel over a WAV file from the command line.
#include "OutputFile.h"
#include "RenderJob.h"
#include "RenderProgress.h"
#include <juce_events/juce_events.h>
#include <csignal>
#include <iostream>
#include <vector>

namespace
{
// Set by the handler, read by the render between blocks: stopping there lets the render
// delete its temporary file, which a process killed mid-write would leave behind.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop (int signalNumber)
{
    stopSignal = signalNumber;
}

// Every signal whose default is to end the process: Ctrl-C, kill's default, a closed
// terminal or pipe, timers and the user's own. A signal the caller set to be ignored
// (nohup, a shell's background job) stays ignored.
void catchStopSignals()
{
    std::vector<int> signalNumbers { SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE,   SIGALRM, SIGUSR1, SIGUSR2,
                                     SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGIO,   SIGPWR };

    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime)
        signalNumbers.push_back (realTime);

    for (const auto signalNumber : signalNumbers)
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

// A fault (or an abort after memory ran out) cannot be returned from; the unfinished
// output is removed before the process dies of it.
extern "C" void removeOutputAndDie (int signalNumber)
{
    tamsel::render::removeUnfinishedOutput();
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void cleanUpOnFaults()
{
    for (const auto signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP })
    {
        struct sigaction action {};
        action.sa_handler = removeOutputAndDie;
        action.sa_flags = (int) (SA_RESETHAND | SA_NODEFER);
        sigemptyset (&action.sa_mask);
        sigaction (signalNumber, &action, nullptr);
    }
}

// Ends the process by the signal that stopped it, as an uncaught one would have, so a
// shell running a loop of renders stops at Ctrl-C instead of going on to the next.
[[noreturn]] void dieBy (int signalNumber)
{
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
    std::_Exit (128 + signalNumber);
}
} // namespace

int main (int argc, char** argv)
{
    catchStopSignals();
    cleanUpOnFaults();
    // The processor's parameter state runs a timer: it needs JUCE's message manager (no
    // loop runs, nothing is drawn), and its thread is stopped with JUCE's other
    // process-wide objects before exit.
    juce::MessageManager::getInstance();
    const auto juceShutdown = juce::ScopeGuard { []
                                                 {
                                                     juce::DeletedAtShutdown::deleteAll();
                                                     juce::MessageManager::deleteInstance();
                                                 } };

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = tamsel::render::parseArguments (arguments);

    if (parsed.helpRequested)
    {
        std::cout << tamsel::render::usage();
        return 0;
    }

    if (! parsed.settings)
    {
        std::cerr << "tamsel-render: " << parsed.error << "\n\n" << tamsel::render::usage();
        return 2;
    }

    const auto& settings = *parsed.settings;
    const auto inputName = settings.input == juce::File() ? juce::String ("test signal") : settings.input.getFileName();
    tamsel::render::RenderProgress progress (inputName, tamsel::render::RenderProgress::standardErrorIsTerminal(),
                                             tamsel::render::RenderProgress::showAfterSecondsFromEnvironment());

    tamsel::render::RenderCallbacks callbacks;
    callbacks.onProgress = [&progress] (const auto& position) { progress.update (position); };
    callbacks.shouldStop = [] { return stopSignal != 0; };

    const auto result = tamsel::render::render (settings, callbacks);
    progress.finish();

    if (result.stopped || (! result.succeeded && stopSignal != 0))
    {
        std::cerr << "tamsel-render: interrupted; " << settings.output.getFullPathName() << " not written\n";
        dieBy (stopSignal);
    }

    if (! result.succeeded)
    {
        std::cerr << "tamsel-render: " << result.error << "\n";
        return 1;
    }

    std::cout << "wrote " << settings.output.getFullPathName() << ": " << result.samplesWritten
              << " samples of stereo at " << result.sampleRate << " Hz, " << settings.distanceMetres << " m\n";

    if (result.inputEndedEarly())
    {
        std::cerr << "tamsel-render: " << inputName << " ends after " << result.inputSamples << " of "
                  << result.inputSamplesAnnounced << " samples; rendered what is there\n";
        return 3;
    }

    return 0;
}
