// tamsel-render: its arguments, what it renders and how it fails.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "EngineTestSupport.h"
#include "RenderJob.h"

using namespace tamsel::render;
using namespace tamsel::test;

namespace
{
// One case of the argument table: a label that becomes the test's name, the command line as one
// string, and a fragment that the error must contain.
struct ArgumentsRow
{
    const char* name;
    const char* arguments;
    const char* errorContains; // empty: accepted
};

class RenderArguments : public testing::TestWithParam<ArgumentsRow>
{
};
} // namespace

// The string is split into tokens, keeping quoted strings whole, and then parsed. An accepted line
// must yield settings and no error. A refused line must yield no settings and an error holding the
// row's fragment.
TEST_P (RenderArguments, AreCheckedWithAClearMessage)
{
    const auto parsed = parseArguments (juce::StringArray::fromTokens (GetParam().arguments, true));
    const juce::String expected (GetParam().errorContains);

    if (expected.isEmpty())
    {
        // ASSERT stops this case at once when no settings came back, and the streamed error shows
        // why.
        ASSERT_TRUE (parsed.settings.has_value()) << parsed.error;
        EXPECT_TRUE (parsed.error.isEmpty());
    }
    else
    {
        EXPECT_FALSE (parsed.settings.has_value());
        // contains() matches a substring, so a row needs only a stable fragment of the message,
        // such as "from 8 to 80".
        EXPECT_TRUE (parsed.error.contains (expected)) << parsed.error;
    }
}

// The rows pin the distance range as inclusive: 80.0 is accepted, 7.9 and 81 are refused. "far",
// "nan" and "16m" get the same range message as an out-of-range number. "TestSignal" names no
// input file, so an input is optional. The lambda turns each row's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    RenderArguments,
    testing::Values (ArgumentsRow { "TestSignal", "-d 16 -o out.wav", "" },
                     ArgumentsRow { "LongForms", "--distance 8 --output out.wav --block 64 in.wav", "" },
                     ArgumentsRow { "Eighty", "-d 80.0 -o out.wav", "" },
                     ArgumentsRow { "NoDistance", "-o out.wav", "no distance" },
                     ArgumentsRow { "NoOutput", "-d 16", "no output" },
                     ArgumentsRow { "DistanceTooNear", "-d 7.9 -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceTooFar", "-d 81 -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceNotANumber", "-d far -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceNan", "-d nan -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceWithUnit", "-d 16m -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceMissingValue", "-o out.wav -d", "needs a value" },
                     ArgumentsRow { "BlockZero", "-d 16 -o out.wav -b 0", "block size" },
                     ArgumentsRow { "BlockFraction", "-d 16 -o out.wav -b 2.5", "block size" },
                     ArgumentsRow { "BlockHuge", "-d 16 -o out.wav -b 100000", "block size" },
                     ArgumentsRow { "UnknownOption", "-d 16 -o out.wav --wet 50", "unknown option" },
                     ArgumentsRow { "TwoInputs", "-d 16 -o out.wav a.wav b.wav", "only one input" },
                     ArgumentsRow { "OutputIsInput", "-d 16 -o same.wav same.wav", "overwrite the input" }),
    [] (const auto& row) { return std::string (row.param.name); });

// "--help" on its own is reported as a request for help rather than as an error, with no distance
// or output given.
TEST (RenderTool, HelpIsNoError)
{
    const auto parsed = parseArguments ({ "--help" });
    EXPECT_TRUE (parsed.helpRequested);
    EXPECT_TRUE (usage().contains ("--distance"));
}

namespace
{
// Each test gets its own directory. SetUp creates it and TearDown removes it with its contents, so
// outputs and file counts never carry over between tests.
class RenderFiles : public testing::Test
{
protected:
    // createTempFile only picks an unused name; nothing exists there until SetUp creates the
    // directory.
    juce::File folder = juce::File::createTempFile ("tamsel-render-test");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Writes the samples as a WAV file at the given rate and bit depth and returns the file. If no
    // writer could be made, the failure is recorded and the file is still returned.
    juce::File writeWav (const char* name, const juce::AudioBuffer<float>& samples, double rate, int bits)
    {
        auto file = folder.getChildFile (name);
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), rate, (unsigned int) samples.getNumChannels(), bits, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
        {
            // The stream is released only once a writer exists to own it; otherwise the unique_ptr
            // still owns it and frees it on return.
            stream.release();
            // The writer is destroyed when this scope ends, so the file is finished only once
            // writeWav returns.
            writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
        }

        return file;
    }

    // Reads a whole WAV file into a float buffer, or returns null when it cannot be read. It can
    // also report the sample rate and a bit depth, which is the bits per sample for floating-point
    // data and -1 for integer data.
    static std::unique_ptr<juce::AudioBuffer<float>> readWav (const juce::File& file, double* rate = nullptr,
                                                               int* bits = nullptr)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return nullptr;

        auto buffer = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, (int) reader->lengthInSamples);
        // The two trailing flags ask for the reader's left and right channels, as read() requires.
        reader->read (buffer.get(), 0, buffer->getNumSamples(), 0, true, true);

        if (rate != nullptr)
            *rate = reader->sampleRate;
        if (bits != nullptr)
            *bits = reader->usesFloatingPointData ? (int) reader->bitsPerSample : -1;

        return buffer;
    }

    // What the processor gives for these samples, run in-process the way the tool runs it.
    static juce::AudioBuffer<float> processDirectly (const juce::AudioBuffer<float>& input, double rate, float metres,
                                                     int blockSize, int64_t totalSamples)
    {
        TamselProcessor processor;
        processor.setPlayConfigDetails (input.getNumChannels(), 2, rate, blockSize);
        setDistance (processor, metres);
        processor.prepareToPlay (rate, blockSize);

        // The buffer is always stereo and totalSamples long, and it is cleared first. Input is
        // copied into as many channels as it has, so a mono input fills channel 0 only, and
        // everything past the input stays silent for the processor's tail.
        juce::AudioBuffer<float> output (2, (int) totalSamples);
        output.clear();
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

        juce::MidiBuffer midi;
        // Processing runs in place, block by block. For 4000 + 132300 = 136300 samples in blocks
        // of 300, that is 454 full blocks and a last block of 100.
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // This buffer refers to the output's own channel data from start onwards, so
            // processBlock writes straight into output.
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start,
                                           juce::jmin (blockSize, output.getNumSamples() - start));
            processor.processBlock (view, midi);
        }

        return output;
    }
};

juce::AudioBuffer<float> speechLikeInput (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    fillWithNoise (buffer, 5, 0.3f);
    return buffer;
}
} // namespace

// For each input format, the tool's output must be stereo, 32-bit float and at the input's rate.
// Its length must be the input plus a tail of 3 s rounded up, and it must equal the in-process
// result sample for sample.
TEST_F (RenderFiles, InputFormatsRenderAsTheProcessorDoesInProcess)
{
    struct Row
    {
        const char* name;
        int channels;
        int bits;
        double rate;
    };

    // The rows cover mono and stereo, 16- and 24-bit integer and 32-bit float data, at three
    // sample rates.
    for (auto row : { Row { "mono16.wav", 1, 16, 44100.0 }, Row { "stereo24.wav", 2, 24, 48000.0 },
                      Row { "stereo32f.wav", 2, 32, 22050.0 } })
    {
        SCOPED_TRACE (row.name);
        const auto input = writeWav (row.name, speechLikeInput (row.channels, 4000), row.rate, row.bits);
        // The reference is built from the samples as read back, already rounded to the file's bit
        // depth, rather than from the generated floats.
        const auto readBack = readWav (input);
        ASSERT_NE (readBack, nullptr);

        RenderSettings settings;
        settings.distanceMetres = 25.0;
        settings.blockSize = 300;
        settings.input = input;
        settings.output = folder.getChildFile (juce::String ("out-") + row.name);

        const auto result = render (settings);
        ASSERT_TRUE (result.succeeded) << result.error;

        double rate = 0.0;
        int floatBits = 0;
        const auto output = readWav (settings.output, &rate, &floatBits);
        ASSERT_NE (output, nullptr);
        EXPECT_EQ (rate, row.rate);
        EXPECT_EQ (floatBits, 32);
        ASSERT_EQ (output->getNumChannels(), 2);

        // At 22050 Hz, for example: 4000 + ceil(66150) = 70150 samples.
        const auto expectedLength = 4000 + (int64_t) std::ceil (3.0 * row.rate);
        ASSERT_EQ (output->getNumSamples(), expectedLength);

        const auto expected = processDirectly (*readBack, row.rate, 25.0f, 300, expectedLength);
        EXPECT_TRUE (channelsEqual (*output, 0, expected, 0) && channelsEqual (*output, 1, expected, 1));
    }
}

// With no input set, render uses a built-in signal. Its output must be stereo and reach a peak
// above 0.01.
TEST_F (RenderFiles, BuiltInTestSignalRenders)
{
    RenderSettings settings;
    settings.output = folder.getChildFile ("test-signal.wav");
    const auto result = render (settings);
    ASSERT_TRUE (result.succeeded) << result.error;

    const auto output = readWav (settings.output);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getNumChannels(), 2);
    EXPECT_GT (output->getMagnitude (0, output->getNumSamples()), 0.01f);
}

// An 8-bit file and a three-channel file are refused with their own messages. No output file
// appears, and the folder's file count is unchanged.
TEST_F (RenderFiles, UnsupportedFilesFailAndLeaveNothingBehind)
{
    struct Row
    {
        const char* name;
        int channels;
        int bits;
        const char* errorContains;
    };

    for (auto row : { Row { "eight-bit.wav", 1, 8, "not supported" }, Row { "three.wav", 3, 16, "only mono and stereo" } })
    {
        SCOPED_TRACE (row.name);
        const auto input = writeWav (row.name, speechLikeInput (row.channels, 1000), 48000.0, row.bits);
        // The count is taken after the input is written, so only files that render left behind
        // could change it.
        const auto before = folder.findChildFiles (juce::File::findFiles, false, "*").size();

        RenderSettings settings;
        settings.input = input;
        settings.output = folder.getChildFile ("never.wav");
        const auto result = render (settings);

        EXPECT_FALSE (result.succeeded);
        EXPECT_TRUE (result.error.contains (row.errorContains)) << result.error;
        EXPECT_FALSE (settings.output.exists());
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), before);
    }
}

// The input starts with "RIFF" but is no WAV file. The failed render must leave the earlier
// output's text intact, and the folder must hold just these two files.
TEST_F (RenderFiles, FailedRenderKeepsTheOldOutput)
{
    const auto output = folder.getChildFile ("kept.wav");
    ASSERT_TRUE (output.replaceWithText ("an earlier render"));

    auto garbage = folder.getChildFile ("garbage.wav");
    ASSERT_TRUE (garbage.replaceWithText ("RIFF but not really"));

    RenderSettings settings;
    settings.input = garbage;
    settings.output = output;
    const auto result = render (settings);

    EXPECT_FALSE (result.succeeded);
    EXPECT_EQ (output.loadFileAsString(), juce::String ("an earlier render"));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 2);
}

// The built program runs as a child process. Success exits with 0, refused arguments with 2, and a
// missing input file with 1. Its combined stdout and stderr must hold the row's message.
TEST_F (RenderFiles, ProgramExitsWithACodeAndAMessage)
{
    struct Row
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* outputContains;
    };

    const auto out = folder.getChildFile ("cli.wav").getFullPathName();
    const Row rows[] = {
        { "Renders", { "-d", "16", "-o", out }, 0, "wrote" },
        { "BadArguments", { "-d", "5", "-o", out }, 2, "from 8 to 80" },
        { "MissingInput", { "-d", "16", "-o", out, folder.getChildFile ("none.wav").getFullPathName() }, 1, "no such file" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::StringArray command (TAMSEL_RENDER_PROGRAM);
        command.addArray (row.arguments);

        juce::ChildProcess program;
        ASSERT_TRUE (program.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        // readAllProcessOutput reads until the program closes its output; the 30 s wait then
        // bounds a program that keeps running after that.
        const auto text = program.readAllProcessOutput();
        ASSERT_TRUE (program.waitForProcessToFinish (30000));
        EXPECT_EQ ((int) program.getExitCode(), row.exitCode) << text;
        EXPECT_TRUE (text.contains (row.outputContains)) << text;
    }
}
