// tamsel-render: runs Tamsel over a WAV file from the command line.
#include "OutputFile.h"
#include "RenderJob.h"
#include "RenderProgress.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <csignal>
#include <iostream>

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

void cleanUpOnFaults()
{
    for (const auto signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXFSZ })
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

// "-3.2 dBFS", "+2.1 dBFS, above full scale (...)".
std::string describePeak (float peak)
{
    if (peak <= 0.0f)
        return "silent";

    const auto decibels = juce::Decibels::gainToDecibels (peak, -1000.0f);
    auto text = (decibels > 0.0f ? "+" : "") + juce::String (decibels, 1) + " dBFS";

    if (peak > 1.0f)
        text << ", above full scale (kept in the float file; converting it to integers would clip)";

    return text.toStdString();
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
    const auto outputPath = settings.output.getFullPathName();
    tamsel::render::RenderProgress progress (inputName, tamsel::render::RenderProgress::standardErrorIsTerminal(),
                                             tamsel::render::RenderProgress::showAfterSecondsFromEnvironment());

    tamsel::render::RenderCallbacks callbacks;
    callbacks.onProgress = [&progress] (const auto& position) { progress.update (position); };
    callbacks.shouldStop = [] { return stopSignal.load() != 0; };

    const auto result = tamsel::render::render (settings, callbacks);
    progress.finish();

    // Every stop signal that came before this is in the flag; any later one ends the
    // process by itself. Either way the process ends by the signal, with the output
    // untouched or, once the render has been put in place, whole.
    releaseStopSignals();

    if (const auto signalNumber = stopSignal.load(); signalNumber != 0)
    {
        if (result.succeeded)
            std::cerr << "tamsel-render: interrupted after the render was complete; " << outputPath << " is whole\n";
        else
            std::cerr << "tamsel-render: interrupted; " << outputPath << " not written\n";

        dieBy (signalNumber);
    }

    if (! result.succeeded)
    {
        std::cerr << "tamsel-render: " << result.error << "\n";
        return 1;
    }

    std::cout << "wrote " << outputPath << ": " << result.samplesWritten << " samples of stereo at " << result.sampleRate
              << " Hz, " << settings.distanceMetres << " m, peak " << describePeak (result.outputPeak) << "\n";

    // Damage read past rides on the length warning when there is one: one line either way.
    const auto damage = result.inputDamage.isEmpty() ? juce::String() : "; " + result.inputDamage;

    if (result.inputLengthUnknown)
    {
        std::cerr << "tamsel-render: " << inputName << ": its header gives no length; rendered its " << result.inputSamples
                  << " samples to the end of the file" << damage << "\n";
        return 3;
    }

    if (result.inputEndedEarly())
    {
        std::cerr << "tamsel-render: " << inputName << " ends after " << result.inputSamples << " of "
                  << result.inputSamplesAnnounced << " samples; rendered what is there" << damage << "\n";
        return 3;
    }

    if (result.inputDamage.isNotEmpty())
    {
        std::cerr << "tamsel-render: " << inputName << ": " << result.inputDamage << "\n";
        return 3;
    }

    return 0;
}
