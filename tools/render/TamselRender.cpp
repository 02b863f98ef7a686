// tamsel-render: runs Tamsel over a WAV file from the command line.
#include "RenderJob.h"
#include <juce_events/juce_events.h>
#include <iostream>

int main (int argc, char** argv)
{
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

    const auto result = tamsel::render::render (*parsed.settings);

    if (! result.succeeded)
    {
        std::cerr << "tamsel-render: " << result.error << "\n";
        return 1;
    }

    std::cout << "wrote " << parsed.settings->output.getFullPathName() << ": " << result.samplesWritten
              << " samples of stereo at " << result.sampleRate << " Hz, " << parsed.settings->distanceMetres << " m\n";
    return 0;
}
