#include "TamselProcessor.h"
#include "DistanceParameter.h"
#include "Identity.h"
#include <cmath>

namespace
{
// The loudest input sample the model is given, 2^32 (+193 dBFS), far above any real
// signal. The model is linear: its output never exceeds about 12 times the loudest
// input (the sum of its impulse response's magnitudes at any distance and rate), and
// its sums and feedback lines stay within a few times that, so nothing in it comes
// near the largest float. A sample of 3.4e38 once overflowed its sums and left every
// later output NaN.
constexpr float largestInputMagnitude = 4294967296.0f;

// One NaN or infinity from the host would stay in the street's echoes and feedback
// lines for good, so every later block came out as NaN: such a sample is heard as 0.
// A finite sample beyond the bound is heard at the bound; every other one is left
// exactly as it is.
void boundInputSamples (float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto sample = samples[i];

        if (! std::isfinite (sample))
            samples[i] = 0.0f;
        else if (sample > largestInputMagnitude)
            samples[i] = largestInputMagnitude;
        else if (sample < -largestInputMagnitude)
            samples[i] = -largestInputMagnitude;
    }
}
} // namespace

TamselProcessor::TamselProcessor (EditorFactory editorFactory)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateTreeType, createParameterLayout()),
      makeEditor (std::move (editorFactory))
{
    distanceValue = parameters.getRawParameterValue (tamsel::distance::parameterId);
}

const juce::String TamselProcessor::getName() const
{
    return tamsel::identity::name;
}

void TamselProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The model sizes its buffers for the rate alone, so any block length is safe.
    street.prepare (sampleRate);
    street.snapToDistance ((double) distanceValue->load());

    // The blocks' audio time is told at this rate: a host need not have told the base
    // class its rate as well.
    meterSampleRate = sampleRate;
    outputMeter.setLongestBlock (maximumExpectedSamplesPerBlock, sampleRate);
    setLatencySamples (0);

    // A host may restore a session or set the distance after preparing and before the
    // first block (JUCE's LV2 wrapper prepares when the instance is made): that block
    // starts at the distance in force then instead of gliding there from this one.
    snapAtNextBlock = true;
}

void TamselProcessor::releaseResources()
{
    // The model keeps its buffers: the host may resume without preparing again.
}

void TamselProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numIns = juce::jmin (getTotalNumInputChannels(), 2);
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // A model that was never prepared has no buffers to run on: a host that sends a
    // block before prepareToPlay gets silence instead of a crash.
    const auto prepared = isPrepared();

    if (numChannels < 2 || numIns < 1 || ! prepared)
    {
        buffer.clear();
        return;
    }

    for (int channel = 2; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    for (int channel = 0; channel < numIns; ++channel)
        boundInputSamples (buffer.getWritePointer (channel), numSamples);

    // The model clamps it to its range.
    street.setTargetDistanceMetres ((double) distanceValue->load());

    if (snapAtNextBlock.exchange (false))
        street.snapToDistance (street.getTargetDistanceMetres());

    street.process (buffer.getArrayOfWritePointers(), numIns, numSamples);

    const auto left = buffer.getRMSLevel (0, 0, numSamples);
    const auto right = buffer.getRMSLevel (1, 0, numSamples);

    // The last resort, should the model ever go wrong despite the bound: a block that
    // is not all finite (a NaN or an infinity makes its RMS level so) is heard as
    // silence, and the model starts again from silence so that the next block is finite.
    if (! (std::isfinite (left) && std::isfinite (right)))
    {
        buffer.clear (0, 0, numSamples);
        buffer.clear (1, 0, numSamples);
        street.reset();
        updateOutputMeter (0.0f, numSamples);
        return;
    }

    updateOutputMeter (juce::jmax (left, right), numSamples);
}

void TamselProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numIns = juce::jmin (getMainBusNumInputChannels(), 2);
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels < 2 || numIns < 1)
    {
        buffer.clear();
        return;
    }

    for (int channel = 2; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    // A mono input leaves as identical left and right; the street model is left alone,
    // so it resumes from where it stood when the bypass ends.
    const auto* left = buffer.getReadPointer (0);
    auto* right = buffer.getWritePointer (1);

    if (numIns == 1 && right != nullptr && right != left)
        juce::FloatVectorOperations::copy (right, left, numSamples);

    updateOutputMeter (juce::jmax (buffer.getRMSLevel (0, 0, numSamples), buffer.getRMSLevel (1, 0, numSamples)), numSamples);
}

bool TamselProcessor::isPrepared() const noexcept
{
    return street.isPrepared();
}

void TamselProcessor::updateOutputMeter (float level, int numSamples)
{
    // One step: a frame taking the meter sees this block with its level and length, or
    // not at all. The length lets the face tell a host between two long blocks from one
    // that has stopped.
    outputMeter.addBlock (level, numSamples, meterSampleRate);
}

double TamselProcessor::getTailLengthSeconds() const
{
    return 3.0;
}

bool TamselProcessor::acceptsMidi() const
{
    return false;
}

bool TamselProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* TamselProcessor::createEditor()
{
    return makeEditor ? makeEditor (*this) : nullptr;
}

bool TamselProcessor::hasEditor() const
{
    return static_cast<bool> (makeEditor);
}

int TamselProcessor::getNumPrograms()
{
    return 1;
}

int TamselProcessor::getCurrentProgram()
{
    return 0;
}

void TamselProcessor::setCurrentProgram (int)
{
}

const juce::String TamselProcessor::getProgramName (int)
{
    return {};
}

void TamselProcessor::changeProgramName (int, const juce::String&)
{
}

bool TamselProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A missing main bus reads as the disabled set, which neither test accepts.
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    return output == juce::AudioChannelSet::stereo()
           && (input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo());
}
