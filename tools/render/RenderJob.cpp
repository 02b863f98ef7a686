/*
 * Runs one offline render. render opens the Source (a WavInput or the built-in test signal) and
 * has OutputFile check that the output is not the input. It then prepares the processor, creates
 * the output and starts the FloatWavWriter, and runBlocks pushes the input and then the silent
 * tail through the processor into the writer. Only after the writer finishes and a last stop check
 * does commit put the file in place, and every earlier return skips commit. The result then
 * gathers the input's length facts and the writer's peak for the report.
 */
#include "RenderJob.h"
#include "DistanceParameter.h"
#include "FloatWavWriter.h"
#include "TamselProcessor.h"
#include "OutputFile.h"
#include "WavInput.h"
#include <cmath>
#include <charconv>
#include <cstring>

namespace tamsel::render
{
namespace
{
// The built-in test signal, mono at 48 kHz: four clicks, a burst of noise and a short
// rising tone, each followed by room for the street's echoes.
std::unique_ptr<juce::AudioBuffer<float>> makeTestSignal (double sampleRate)
{
    // Rounds to the nearest sample: at 48000 Hz, 0.25 s is sample 12000 and 3 s is 144000 samples.
    const auto seconds = [sampleRate] (double s) { return (int) std::lround (s * sampleRate); };
    auto signal = std::make_unique<juce::AudioBuffer<float>> (1, seconds (3.0));
    signal->clear();
    auto* samples = signal->getWritePointer (0);

    // Clicks at 0, 0.25, 0.5 and 0.75 s, each a single sample.
    for (int click = 0; click < 4; ++click)
        samples[seconds (0.25 * click)] = 0.8f;

    // A fixed seed, so the noise is the same on every run and renders can be compared.
    juce::Random random (7);

    for (int i = seconds (1.0); i < seconds (1.5); ++i)
        samples[i] = 0.25f * (2.0f * random.nextFloat() - 1.0f);

    double phase = 0.0;

    for (int i = seconds (2.0); i < seconds (2.5); ++i)
    {
        const auto t = (double) (i - seconds (2.0)) / sampleRate;
        // Phase is accumulated per sample as the frequency rises from 200 Hz at 2.0 s to 1000 Hz
        // at 2.5 s (200 + 1600 × 0.5), so the sweep has no jumps.
        phase += juce::MathConstants<double>::twoPi * (200.0 + 1600.0 * t) / sampleRate;
        // A half sine over 0.5 s: 0 at the start, full at 0.25 s and 0 again at the end, so the
        // tone starts and stops without a click.
        const auto envelope = std::sin (juce::MathConstants<double>::pi * t / 0.5);
        samples[i] = (float) (0.4 * envelope * std::sin (phase));
    }

    return signal;
}

// Where the input comes from: a WAV file, read block by block, or the test signal.
class Source
{
public:
    // The file, or the test signal when there is none; an empty string, or why not.
    juce::String open (const juce::File& file)
    {
        // A default File means no input was given, so the test signal is rendered.
        if (file == juce::File())
        {
            testSignalRate = 48000.0;
            testSignal = makeTestSignal (testSignalRate);
            return {};
        }

        wav = std::make_unique<WavInput>();
        return wav->open (file);
    }

    const WavInput* file() const { return wav.get(); }
    double sampleRate() const { return wav != nullptr ? wav->sampleRate() : testSignalRate; }
    int numChannels() const { return wav != nullptr ? wav->numChannels() : 1; }
    juce::int64 length() const { return wav != nullptr ? wav->length() : testSignal->getNumSamples(); }
    // Equal to length for the test signal, so inputEndedEarly is false for it.
    juce::int64 announcedLength() const { return wav != nullptr ? wav->announcedLength() : length(); }
    bool lengthUnknown() const { return wav != nullptr && wav->lengthUnknown(); }
    juce::String damage() const { return wav != nullptr ? wav->damage() : juce::String(); }
    juce::String readFailure() const { return wav != nullptr ? wav->readFailure() : juce::String(); }

    // Fills channels 0 (and 1 for stereo) of the block from the given position.
    bool read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
    {
        if (wav != nullptr)
            return wav->read (block, position, numSamples);

        // Copies channel 0 only; runBlocks clears channel 1 for a mono source, and the int cast
        // covers the 3 s signal.
        block.copyFrom (0, 0, *testSignal, 0, (int) position, numSamples);
        return true;
    }

private:
    std::unique_ptr<WavInput> wav;
    std::unique_ptr<juce::AudioBuffer<float>> testSignal;
    double testSignalRate = 0.0;
};

RenderResult fail (juce::String message)
{
    RenderResult result;
    result.error = std::move (message);
    return result;
}

RenderResult stopped()
{
    auto result = fail ("stopped before the end");
    result.stopped = true;
    return result;
}

juce::String writeFailed (const RenderSettings& settings, const FloatWavWriter& writer)
{
    return "writing " + settings.output.getFullPathName() + " failed: " + juce::String (std::strerror (writer.error()));
}
} // namespace

namespace
{
// The plug-in as a host sets it up: the layout for the file, the distance, then prepare.
std::unique_ptr<TamselProcessor> prepareProcessor (const Source& source, const RenderSettings& settings)
{
    auto processor = std::make_unique<TamselProcessor>();
    // Input channels as the source has them, always two outputs.
    processor->setPlayConfigDetails (source.numChannels(), 2, source.sampleRate(), settings.blockSize);

    // Set before prepareToPlay, so the first block already runs at the requested distance; the
    // metres are mapped through the parameter's own range to 0..1.
    if (auto* parameter = processor->parameters.getParameter (distance::parameterId))
        parameter->setValueNotifyingHost (processor->parameters.getParameterRange (distance::parameterId)
                                              .convertTo0to1 ((float) settings.distanceMetres));

    processor->prepareToPlay (source.sampleRate(), settings.blockSize);
    return processor;
}

// Why the output cannot be written, or an empty string: never the input, by any name.
juce::String checkOutput (OutputFile& output, const Source& source, const RenderSettings& settings)
{
    const auto* file = source.file();

    if (file == nullptr)
        return output.check (nullptr);

    // Device and inode identify the input whatever path names it, so OutputFile can refuse the
    // input reached through a link or another name.
    const OutputFile::Input input { file->device(), file->inode(), settings.input };
    return output.check (&input);
}

// The input, then the tail in silence, block by block through the processor into the
// writer. An empty string, or why the render cannot go on.
juce::String runBlocks (Source& source, TamselProcessor& processor, FloatWavWriter& writer,
                        const RenderSettings& settings, const RenderCallbacks& callbacks, RenderResult& result)
{
    const auto sampleRate = source.sampleRate();
    const auto blockSize = settings.blockSize;
    const auto inputLength = source.length();
    // Rounded up to whole samples: a reported 3 s at 44100 Hz gives 132300.
    const auto tailLength = (juce::int64) std::ceil (processor.getTailLengthSeconds() * sampleRate);
    const auto totalLength = inputLength + tailLength;

    // Allocated once at full block size; the view below covers just numSamples, so a shorter last
    // block is processed at its real length.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalLength; position += blockSize)
    {
        if (callbacks.shouldStop != nullptr && callbacks.shouldStop())
        {
            result.stopped = true;
            return "stopped before the end";
        }

        // With 1000 samples in all and blocks of 512, the second block is 488 samples.
        const auto numSamples = (int) std::min<juce::int64> (blockSize, totalLength - position);
        block.clear();

        // Clamped to 0..numSamples. With 1000 input samples and blocks of 512, the block at 512
        // takes 488 from the input, and blocks from 1024 on take none and stay silent from the
        // clear above.
        const auto fromInput = (int) juce::jlimit<juce::int64> (0, numSamples, inputLength - position);

        if (fromInput > 0 && ! source.read (block, position, fromInput))
            return "reading " + settings.input.getFileName() + " failed at sample " + juce::String (position) + ": " + source.readFailure();

        if (source.numChannels() == 1)
            block.clear (1, 0, numSamples);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, numSamples);
        processor.processBlock (view, midi);

        if (! writer.write (view.getReadPointer (0), view.getReadPointer (1), numSamples))
            return writeFailed (settings, writer);

        // Counted only once the write succeeded, so progress never runs ahead of the file.
        result.samplesWritten += numSamples;

        if (callbacks.onProgress != nullptr)
            callbacks.onProgress ({ result.samplesWritten, totalLength, inputLength, sampleRate });
    }

    return {};
}
} // namespace

RenderResult render (const RenderSettings& settings, const RenderCallbacks& callbacks)
{
    const auto stopRequested = [&callbacks] { return callbacks.shouldStop != nullptr && callbacks.shouldStop(); };

    Source source;

    if (const auto error = source.open (settings.input); error.isNotEmpty())
        return fail (error);

    OutputFile output (settings.output);

    if (const auto error = checkOutput (output, source, settings); error.isNotEmpty())
        return fail (error);

    // Before the processor is prepared or the output created, so a stop here leaves nothing to
    // clean up.
    if (stopRequested())
        return stopped();

    const auto processor = prepareProcessor (source, settings);

    // Refused before the output exists, so an unsupported rate never creates a file.
    if (! processor->isPrepared())
        return fail ("Tamsel cannot run at " + juce::String (source.sampleRate()) + " Hz");

    if (const auto error = output.create(); error.isNotEmpty())
        return fail (error);

    // The rate is truncated to whole hertz for the header.
    FloatWavWriter writer (output.descriptor(), (std::uint32_t) source.sampleRate());
    RenderResult result;

    if (! writer.start())
        return fail (writeFailed (settings, writer));

    if (const auto error = runBlocks (source, *processor, writer, settings, callbacks, result); error.isNotEmpty())
        return result.stopped ? stopped() : fail (error);

    if (! writer.finish())
        return fail (writeFailed (settings, writer));

    // The last moment a stop leaves nothing: from here the output is whole.
    if (stopRequested())
        return stopped();

    // Any failure here is reported, and succeeded stays false.
    if (const auto error = output.commit(); error.isNotEmpty())
        return fail (error);

    result.succeeded = true;
    result.sampleRate = source.sampleRate();
    result.inputChannels = source.numChannels();
    // What was actually read; announcedLength below is what the header claimed, and the report
    // compares the two.
    result.inputSamples = source.length();
    result.inputSamplesAnnounced = source.announcedLength();
    result.inputLengthUnknown = source.lengthUnknown();
    result.inputDamage = source.damage();
    result.outputPeak = writer.peak();
    result.outputNote = output.note();
    return result;
}
} // namespace tamsel::render
