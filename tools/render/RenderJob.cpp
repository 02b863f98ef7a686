#include "RenderJob.h"
#include "DistanceParameter.h"
#include "FloatWavWriter.h"
#include "TamselProcessor.h"
#include "OutputFile.h"
#include "WavInput.h"
#include "street/StreetModel.h"
#include <cmath>
#include <charconv>

namespace tamsel::render
{
namespace
{
constexpr int largestBlock = 1 << 16;

// Digits, with a decimal point and more digits if need be, and nothing else: no sign,
// exponent, unit or space that a looser reader would take or ignore.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto point = text.indexOfChar ('.');
    const auto whole = point < 0 ? text : text.substring (0, point);
    const auto fraction = point < 0 ? juce::String ("0") : text.substring (point + 1);

    if (whole.isEmpty() || fraction.isEmpty() || ! whole.containsOnly ("0123456789") || ! fraction.containsOnly ("0123456789"))
        return {};

    // Exact rounding, no overflow however many digits, and no locale's decimal comma.
    const auto utf8 = text.toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    return error == std::errc() && end == utf8.data() + utf8.size() ? std::optional<double> (value) : std::nullopt;
}

// The built-in test signal, mono at 48 kHz: four clicks, a burst of noise and a short
// rising tone, each followed by room for the street's echoes.
std::unique_ptr<juce::AudioBuffer<float>> makeTestSignal (double sampleRate)
{
    const auto seconds = [sampleRate] (double s) { return (int) std::lround (s * sampleRate); };
    auto signal = std::make_unique<juce::AudioBuffer<float>> (1, seconds (3.0));
    signal->clear();
    auto* samples = signal->getWritePointer (0);

    for (int click = 0; click < 4; ++click)
        samples[seconds (0.25 * click)] = 0.8f;

    juce::Random random (7);

    for (int i = seconds (1.0); i < seconds (1.5); ++i)
        samples[i] = 0.25f * (2.0f * random.nextFloat() - 1.0f);

    double phase = 0.0;

    for (int i = seconds (2.0); i < seconds (2.5); ++i)
    {
        const auto t = (double) (i - seconds (2.0)) / sampleRate;
        phase += juce::MathConstants<double>::twoPi * (200.0 + 1600.0 * t) / sampleRate;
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
    juce::int64 announcedLength() const { return wav != nullptr ? wav->announcedLength() : length(); }
    bool lengthUnknown() const { return wav != nullptr && wav->lengthUnknown(); }
    juce::String damage() const { return wav != nullptr ? wav->damage() : juce::String(); }
    juce::String readFailure() const { return wav != nullptr ? wav->readFailure() : juce::String(); }

    // Fills channels 0 (and 1 for stereo) of the block from the given position.
    bool read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
    {
        if (wav != nullptr)
            return wav->read (block, position, numSamples);

        block.copyFrom (0, 0, *testSignal, 0, (int) position, numSamples);
        return true;
    }

private:
    std::unique_ptr<WavInput> wav;
    std::unique_ptr<juce::AudioBuffer<float>> testSignal;
    double testSignalRate = 0.0;
};

// "8 to 80 m", from the parameter's own range.
juce::String distanceRange()
{
    return juce::String (juce::roundToInt (distance::minimumMetres)) + " to " + juce::String (juce::roundToInt (distance::maximumMetres)) + " m";
}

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

juce::String writeFailed (const RenderSettings& settings)
{
    return "writing " + settings.output.getFullPathName() + " failed (disk full?)";
}
} // namespace

juce::String usage()
{
    const auto lowestHz = juce::String ((int) StreetModel::lowestSampleRate);
    const auto highestHz = juce::String ((int) StreetModel::highestSampleRate);

    return "usage: tamsel-render --distance METRES --output OUT.wav [--block SAMPLES] [IN.wav]\n"
           "\n"
           "Renders IN.wav, a mono or stereo WAV or RF64 file (8-, 16-, 24- or 32-bit PCM, or\n"
           "32-bit float, plain or extensible; "
           + lowestHz + " to " + highestHz
           + " Hz), through Tamsel at the given\n"
             "distance into OUT.wav, 32-bit float stereo at the input's rate, followed by the\n"
             "plug-in's 3 s tail. Without IN.wav it renders a short built-in test signal (clicks,\n"
             "noise, a rising tone) at 48 kHz. The last line says the output's peak, and when it\n"
             "is above full scale (the float file keeps it; converting to integers would clip).\n"
             "Only IN.wav's fmt and data chunks are read. A file it cannot render as it stands (a\n"
             "chunk before the samples larger than the file, data before fmt, two data chunks, a\n"
             "blockAlign that does not fit, a rate outside that range, more than two channels),\n"
             "cannot read or that is not a regular file is refused in one line naming it and the\n"
             "reason, and nothing is written.\n"
             "\n"
             "  -d, --distance METRES   how far away the performer is, "
           + distanceRange()
           + ": from straight\n"
             "                          across the street to along it (digits: 16, 16.5; the\n"
             "                          plug-in's default is "
           + juce::String (juce::roundToInt (distance::defaultMetres))
           + " m)\n"
             "  -o, --output OUT.wav    where to write: a new or a regular file, never IN.wav\n"
             "                          by any name or link; a symbolic link is written through\n"
             "                          (replaced only when the render succeeds; its owner,\n"
             "                          group and permissions are kept where possible)\n"
             "  -b, --block SAMPLES     block size, 1 to 65536 (default 512)\n"
             "  -h, --help              this text\n"
             "Each option may be given once.\n"
             "\n"
             "Exit status: 0 rendered; 1 failed or IN.wav refused (OUT.wav being IN.wav among\n"
             "them), OUT.wav untouched; 2 wrong arguments; 3 rendered, but IN.wav's header does\n"
             "not hold what the file does (it ends before the length it gives, gives none or one\n"
             "that wrapped past 4 GiB and IN.wav was read to its end, its RIFF size ends before\n"
             "its chunks, or a chunk after the samples is cut short); a warning says which.\n"
             "Stopped by a signal (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGXCPU),\n"
             "it ends by that signal and OUT.wav is either untouched or, for a signal after the\n"
             "render was complete, whole.\n";
}

ParsedArguments parseArguments (const juce::StringArray& arguments)
{
    ParsedArguments parsed;
    RenderSettings settings;
    bool haveDistance = false, haveOutput = false, haveBlock = false, haveInput = false;

    const auto error = [&parsed] (const juce::String& message)
    {
        parsed.error = message;
        return parsed;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto takesValue = argument == "-d" || argument == "--distance" || argument == "-o" || argument == "--output"
                                || argument == "-b" || argument == "--block";

        if (argument == "-h" || argument == "--help")
        {
            parsed.helpRequested = true;
            return parsed;
        }

        if (takesValue)
        {
            if (i + 1 >= arguments.size())
                return error (argument + " needs a value");

            const auto value = arguments[++i];
            const auto isDistance = argument == "-d" || argument == "--distance";
            const auto isOutput = argument == "-o" || argument == "--output";

            // A second value could be a typo as well as a change of mind: neither wins.
            if (isDistance ? haveDistance : isOutput ? haveOutput : haveBlock)
                return error (argument + " is given more than once");

            if (isDistance)
            {
                const auto metres = parseNumber (value);

                if (! metres || *metres < distance::minimumMetres || *metres > distance::maximumMetres)
                    return error ("the distance must be a number of metres from " + distanceRange() + ", not \"" + value + "\"");

                settings.distanceMetres = *metres;
                haveDistance = true;
            }
            else if (isOutput)
            {
                if (value.isEmpty())
                    return error ("the output file name is empty");

                settings.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
                haveOutput = true;
            }
            else
            {
                const auto samples = parseNumber (value);

                if (! samples || *samples != std::floor (*samples) || *samples < 1.0 || *samples > largestBlock)
                    return error ("the block size must be a whole number from 1 to 65536, not \"" + value + "\"");

                settings.blockSize = (int) *samples;
                haveBlock = true;
            }
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            return error ("unknown option " + argument);
        }
        else
        {
            if (haveInput)
                return error ("only one input file, please (got \"" + settings.input.getFileName() + "\" and \""
                              + argument + "\")");

            settings.input = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
            haveInput = true;
        }
    }

    if (! haveDistance)
        return error ("no distance given (--distance METRES)");

    if (! haveOutput)
        return error ("no output file given (--output OUT.wav)");

    parsed.settings = settings;
    return parsed;
}

namespace
{
// The plug-in as a host sets it up: the layout for the file, the distance, then prepare.
std::unique_ptr<TamselProcessor> prepareProcessor (const Source& source, const RenderSettings& settings)
{
    auto processor = std::make_unique<TamselProcessor>();
    processor->setPlayConfigDetails (source.numChannels(), 2, source.sampleRate(), settings.blockSize);

    if (auto* parameter = processor->parameters.getParameter (distance::parameterId))
        parameter->setValueNotifyingHost (processor->parameters.getParameterRange (distance::parameterId)
                                             .convertTo0to1 ((float) settings.distanceMetres));

    processor->prepareToPlay (source.sampleRate(), settings.blockSize);
    return processor;
}

// Why the output cannot be written, or an empty string: never the input, by any name.
juce::String checkOutput (OutputFile& output, const Source& source)
{
    const auto* file = source.file();
    return file != nullptr ? output.check (true, file->device(), file->inode()) : output.check (false, 0, 0);
}

// The input, then the tail in silence, block by block through the processor into the
// writer. An empty string, or why the render cannot go on.
juce::String runBlocks (Source& source, TamselProcessor& processor, FloatWavWriter& writer,
                        const RenderSettings& settings, const RenderCallbacks& callbacks, RenderResult& result)
{
    const auto sampleRate = source.sampleRate();
    const auto blockSize = settings.blockSize;
    const auto inputLength = source.length();
    const auto tailLength = (juce::int64) std::ceil (processor.getTailLengthSeconds() * sampleRate);
    const auto totalLength = inputLength + tailLength;

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalLength; position += blockSize)
    {
        if (callbacks.shouldStop != nullptr && callbacks.shouldStop())
        {
            result.stopped = true;
            return "stopped before the end";
        }

        const auto numSamples = (int) std::min<juce::int64> (blockSize, totalLength - position);
        block.clear();

        const auto fromInput = (int) juce::jlimit<juce::int64> (0, numSamples, inputLength - position);

        if (fromInput > 0 && ! source.read (block, position, fromInput))
            return "reading " + settings.input.getFileName() + " failed at sample " + juce::String (position) + ": " + source.readFailure();

        if (source.numChannels() == 1)
            block.clear (1, 0, numSamples);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, numSamples);
        processor.processBlock (view, midi);

        if (! writer.write (view.getReadPointer (0), view.getReadPointer (1), numSamples))
            return writeFailed (settings);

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

    if (const auto error = checkOutput (output, source); error.isNotEmpty())
        return fail (error);

    if (stopRequested())
        return stopped();

    const auto processor = prepareProcessor (source, settings);

    if (! processor->isPrepared())
        return fail ("Tamsel cannot run at " + juce::String (source.sampleRate()) + " Hz");

    if (const auto error = output.create(); error.isNotEmpty())
        return fail (error);

    FloatWavWriter writer (output.descriptor(), (std::uint32_t) source.sampleRate());
    RenderResult result;

    if (! writer.start())
        return fail (writeFailed (settings));

    if (const auto error = runBlocks (source, *processor, writer, settings, callbacks, result); error.isNotEmpty())
        return result.stopped ? stopped() : fail (error);

    if (! writer.finish())
        return fail (writeFailed (settings));

    // The last moment a stop leaves nothing: from here the output is whole.
    if (stopRequested())
        return stopped();

    if (const auto error = output.commit(); error.isNotEmpty())
        return fail (error);

    result.succeeded = true;
    result.sampleRate = source.sampleRate();
    result.inputChannels = source.numChannels();
    result.inputSamples = source.length();
    result.inputSamplesAnnounced = source.announcedLength();
    result.inputLengthUnknown = source.lengthUnknown();
    result.inputDamage = source.damage();
    result.outputPeak = writer.peak();
    return result;
}
} // namespace tamsel::render
