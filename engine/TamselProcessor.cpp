#include "TamselProcessor.h"
#include "Identity.h"

TamselProcessor::TamselProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "STATE", createParameterLayout())
{
}

juce::AudioProcessorValueTreeState::ParameterLayout TamselProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "distance", 1 }, "Distance",
                                                             juce::NormalisableRange<float> (8.0f, 80.0f), 16.0f));
    return layout;
}

const juce::String TamselProcessor::getName() const { return tamsel::identity::name; }

void TamselProcessor::prepareToPlay (double sampleRate, int) { street.prepare (sampleRate); }

void TamselProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    if (buffer.getNumChannels() < 2)
        return buffer.clear();
    street.process (buffer.getArrayOfWritePointers(), juce::jmin (2, getTotalNumInputChannels()), buffer.getNumSamples());
}

juce::AudioProcessorEditor* TamselProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TamselProcessor(); }
