#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include "OutputMeter.h"
#include "street/StreetModel.h"

// The plug-in's processor: where the host's audio, the parameter "distance" and the
// street model meet. It publishes the output level and a block count for the face.
class TamselProcessor : public juce::AudioProcessor
{
public:
    // Makes the processor's editor. The plug-in gives one that makes the face; programs
    // without a window give none, and the processor then has no editor.
    using EditorFactory = std::function<juce::AudioProcessorEditor*(TamselProcessor&)>;

    explicit TamselProcessor (EditorFactory editorFactory = {});

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    // The editor that the factory makes (null without one): the engine never sees the face.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Whether the street model has been prepared at a rate it runs at, so that blocks
    // are processed rather than silenced.
    bool isPrepared() const noexcept;

    // The face's window into the processor.
    juce::AudioProcessorValueTreeState parameters;
    OutputMeter outputMeter; // each block's level, length and count, published once per block

private:
    // The value tree's type, and the root a saved state must have (letter case aside).
    static constexpr const char* stateTreeType = "STATE";

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Publishes the block's level (the larger RMS level of its two output channels) with
    // its length and count; last step of both block paths.
    void updateOutputMeter (float level, int numSamples);

    EditorFactory makeEditor;
    std::atomic<float>* distanceValue = nullptr;  // "distance" in metres; set in the constructor
    StreetModel street;
    std::atomic<bool> snapAtNextBlock { false }; // set by prepareToPlay, taken by the first processed block
    double meterSampleRate = 0.0;                // the rate prepared at; 0 before, when blocks carry no time

    // Lets tests put the model in states that no input can reach.
    friend struct TamselProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE (TamselProcessor)
};
