#pragma once

#include <juce_core/juce_core.h>
#include "DistanceParameter.h"
#include <functional>

// One offline render of Tamsel over a WAV file, run the way a host's offline process
// runs a plug-in: prepared at the file's rate, the distance set before the first block,
// fixed-size blocks, then the reported tail in silence so the street's echoes ring out.
namespace tamsel::render
{
struct RenderSettings
{
    double distanceMetres = distance::defaultMetres;
    int blockSize = 512;
    juce::File input; // none: the built-in test signal
    juce::File output;
};

struct RenderResult
{
    bool succeeded = false;
    bool stopped = false; // by the caller, through RenderCallbacks::shouldStop
    juce::String error;
    double sampleRate = 0.0;
    int inputChannels = 0;
    juce::int64 samplesWritten = 0;
    juce::int64 inputSamples = 0;          // what the input held, all rendered
    juce::int64 inputSamplesAnnounced = 0; // what its header said it held
    bool inputLengthUnknown = false;       // its header gave no length: read to its end
    juce::String inputDamage;              // what else its header got wrong that was read past
    float outputPeak = 0.0f;               // the largest absolute output sample
    juce::String outputNote;               // what of a replaced output could not be kept

    bool inputEndedEarly() const { return inputSamples < inputSamplesAnnounced; }
};

struct RenderPosition
{
    juce::int64 samplesWritten = 0, totalSamples = 0; // the input and the tail
    juce::int64 inputSamples = 0;
    double sampleRate = 0.0;
};

struct RenderCallbacks
{
    // After every block written.
    std::function<void (const RenderPosition&)> onProgress;
    // Asked before every block and before the output is moved into place: true ends the
    // render there, as a failure that leaves no file behind.
    std::function<bool()> shouldStop;
};

// Writes the output where no name points to it (see OutputFile) and puts it in place
// only when the whole render succeeded, so a failed render never leaves a file that
// looks whole.
RenderResult render (const RenderSettings& settings, const RenderCallbacks& callbacks = {});
} // namespace tamsel::render
