#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "TamselProcessor.h"
#include <cstdint>
#include <memory>

// The model inside the processor, for putting it in states no input reaches.
struct TamselProcessorTestAccess
{
    static StreetModel& street (TamselProcessor& processor) { return processor.street; }
};

namespace tamsel::test
{
inline juce::AudioParameterFloat& distanceParameter (TamselProcessor& processor)
{
    return *dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter ("distance"));
}

// Sets the distance the way a host does: through the normalised value.
inline void setDistance (TamselProcessor& processor, float metres)
{
    auto& parameter = distanceParameter (processor);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (metres));
}

inline std::unique_ptr<TamselProcessor> makePreparedProcessor (double sampleRate = 48000.0, int blockSize = 512,
                                                               int numInputChannels = 2)
{
    auto processor = std::make_unique<TamselProcessor>();
    processor->setPlayConfigDetails (numInputChannels, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

// Deterministic white noise in [-amplitude, amplitude).
inline void fillWithNoise (juce::AudioBuffer<float>& buffer, int64_t seed, float amplitude = 0.5f)
{
    juce::Random random (seed);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

inline void fillWithConstant (juce::AudioBuffer<float>& buffer, float value)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, buffer.getNumSamples());
}

// Index of the first sample where the two channels differ, or -1.
inline int firstDifference (const float* a, const float* b, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (a[i] != b[i])
            return i;

    return -1;
}

inline bool channelsEqual (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b,
                           int channelB)
{
    return a.getNumSamples() == b.getNumSamples()
           && firstDifference (a.getReadPointer (channelA), b.getReadPointer (channelB), a.getNumSamples()) < 0;
}

// Runs the same input through two processors' processed paths; true when both give
// the same samples on both output channels.
inline bool sameOutputFor (TamselProcessor& a, TamselProcessor& b, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> outputA (input), outputB (input);
    juce::MidiBuffer midi;
    a.processBlock (outputA, midi);
    b.processBlock (outputB, midi);
    return channelsEqual (outputA, 0, outputB, 0) && channelsEqual (outputA, 1, outputB, 1);
}

inline juce::AudioBuffer<float> noiseBlock (int numSamples, int64_t seed)
{
    juce::AudioBuffer<float> block (2, numSamples);
    fillWithNoise (block, seed);
    return block;
}

inline bool isSilent (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.findMinMax (channel, 0, buffer.getNumSamples()) == juce::Range<float>();
}
} // namespace tamsel::test
