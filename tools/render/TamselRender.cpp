// tamsel-render: runs Tamsel over a WAV file from the command line.
#include "RenderJob.h"
#include "RenderProgress.h"
#include <juce_events/juce_events.h>
#include <csignal>
#include <iostream>

namespace
{
// Set by the handler, read by the render between blocks: stopping there lets the render
// delete its temporary file, which a process killed mid-write would leave behind.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop (int signalNumber)
{
    stopSignal = signalNumber;
}

// Ctrl-C, kill's default and a closed terminal. A signal the caller set to be ignored
// (nohup, a shell's background job) stays ignored.
void catchStopSignals()
{
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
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
    juce::ScopedJuceInitialiser_GUI juce; // the processor's parameter state runs a timer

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
