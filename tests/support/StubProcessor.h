#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
/** A processor that does nothing, for tests that need one to hang parameters and editors
    on: every answer empty or zero, no editor of its own. A test's processor derives from it
    and adds its parameters. */
class StubProcessor : public juce::AudioProcessor
{
public:
    explicit StubProcessor (juce::String nameToReport, const BusesProperties& buses = {})
        : juce::AudioProcessor (buses), name (std::move (nameToReport))
    {
    }

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::String name;
};
} // namespace testsupport
