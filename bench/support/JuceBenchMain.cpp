#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The main of the benchmarks that paint or decode: JUCE's message manager and image
// types need JUCE started once for the whole executable.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
