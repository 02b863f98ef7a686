// tamsel-render: its arguments, what it renders and how it fails.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "EngineTestSupport.h"
#include "FloatWavWriter.h"
#include "RenderArguments.h"
#include "RenderJob.h"
#include "RenderTestSupport.h"
#include <fcntl.h>
#include <filesystem>
#include <climits>
#include <map>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tamsel::render;
using namespace tamsel::test;

namespace
{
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

TEST_P (RenderArguments, AreCheckedWithAClearMessage)
{
    const auto parsed = parseArguments (juce::StringArray::fromTokens (GetParam().arguments, true));
    const juce::String expected (GetParam().errorContains);

    if (expected.isEmpty())
    {
        ASSERT_TRUE (parsed.settings.has_value()) << parsed.error;
        EXPECT_TRUE (parsed.error.isEmpty());
    }
    else
    {
        EXPECT_FALSE (parsed.settings.has_value());
        EXPECT_TRUE (parsed.error.contains (expected)) << parsed.error;
    }
}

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
                     // A number and nothing after it: no exponent, range or second point.
                     ArgumentsRow { "DistanceTwoExponents", "-d 1e1e1 -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceExponent", "-d 2e1 -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceRange", "-d 20-30 -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceTwoPoints", "-d 16..5 -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "DistanceSigned", "-d +16 -o out.wav", "from 8 to 80" },
                     ArgumentsRow { "BlockExponent", "-d 16 -o out.wav -b 1e3", "block size" },
                     // A second value is an error, not a silent change of mind.
                     ArgumentsRow { "DistanceTwice", "-d 16 -o out.wav --distance 20", "--distance is given more than once" },
                     ArgumentsRow { "OutputTwice", "-d 16 -o a.wav -o b.wav", "-o is given more than once" },
                     ArgumentsRow { "BlockTwice", "-d 16 -o out.wav -b 64 -b 64", "-b is given more than once" },
                     ArgumentsRow { "BlockZero", "-d 16 -o out.wav -b 0", "block size" },
                     ArgumentsRow { "BlockFraction", "-d 16 -o out.wav -b 2.5", "block size" },
                     ArgumentsRow { "BlockHuge", "-d 16 -o out.wav -b 100000", "block size" },
                     ArgumentsRow { "UnknownOption", "-d 16 -o out.wav --wet 50", "unknown option" },
                     ArgumentsRow { "TwoInputs", "-d 16 -o out.wav a.wav b.wav", "only one input" },
                     // Left to the render, which tells the input by identity under any name.
                     ArgumentsRow { "OutputNamedAsTheInput", "-d 16 -o same.wav same.wav", "" }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (RenderTool, HelpIsNoError)
{
    const auto parsed = parseArguments ({ "--help" });
    EXPECT_TRUE (parsed.helpRequested);
    EXPECT_TRUE (usage().contains ("--distance"));

    // The rates a file may have are the street's.
    EXPECT_TRUE (usage().contains (juce::String ((int) StreetModel::lowestSampleRate) + " to "
                                   + juce::String ((int) StreetModel::highestSampleRate) + " Hz"))
        << usage();
}

namespace
{
// How a test WAV file's samples are stored.
struct SampleFormat
{
    int bits;
    bool isFloat = false;

    int bytes() const { return bits / 8; }
};

// The samples as a WAV file stores them: interleaved, little-endian, 8-bit offset by 128.
juce::MemoryBlock encodeSamples (const juce::AudioBuffer<float>& samples, SampleFormat format)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < samples.getNumSamples(); ++i)
    {
        for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        {
            const auto x = (double) samples.getSample (channel, i);

            if (format.isFloat)
                out.writeFloat ((float) x);
            else if (format.bits == 8)
                out.writeByte ((char) (juce::uint8) (std::lround (x * 127.0) + 128));
            else if (format.bits == 16)
                out.writeShort ((short) std::lround (x * 32767.0));
            else if (format.bits == 24)
            {
                const auto value = (int) std::lround (x * 8388607.0);
                out.writeShort ((short) (value & 0xffff));
                out.writeByte ((char) (value >> 16));
            }
            else
                out.writeInt ((int) std::lround (x * 2147483647.0));
        }
    }

    return out.getMemoryBlock();
}

// A WAV file written byte by byte, so that its header can say what a test needs it to
// say. The data chunk announces announcedDataBytes and holds payload; a "LIST" chunk
// of listBytesBefore bytes, padded to an even size, comes before it when not 0, one of
// listBytesAfter bytes after it. As RF64, the sizes live in a "ds64" chunk and the
// RIFF and data chunks give 0xFFFFFFFF.
struct WavHeader
{
    int channels = 1;
    SampleFormat format { 16 };
    int rate = 48000;
    bool rf64 = false;
    int listBytesBefore = 0, listBytesAfter = 0;
    const char* emptyChunkBefore = nullptr; // a chunk of 0 bytes of this name before the data chunk
    bool extensible = false;                // WAVE_FORMAT_EXTENSIBLE, naming PCM or float as its sub-format
};

juce::MemoryBlock wavBytes (const WavHeader& header, juce::uint64 announcedDataBytes, const juce::MemoryBlock& payload)
{
    const auto blockAlign = header.channels * header.format.bytes();

    const auto writeList = [] (juce::MemoryOutputStream& out, int bytes) {
        if (bytes == 0)
            return;

        out.write ("LIST", 4);
        out.writeInt (bytes);
        out.writeRepeatedByte ('x', (size_t) (bytes + (bytes & 1)));
    };

    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    if (header.rf64)
    {
        body.write ("ds64", 4);
        body.writeInt (28);
        body.writeInt64 ((juce::int64) (announcedDataBytes + 100)); // RIFF size
        body.writeInt64 ((juce::int64) announcedDataBytes);
        body.writeInt64 ((juce::int64) announcedDataBytes / blockAlign); // frames
        body.writeInt (0);                                                 // no table
    }

    body.write ("fmt ", 4);
    body.writeInt (header.extensible ? 40 : 16);
    body.writeShort ((short) (header.extensible ? 0xfffe : header.format.isFloat ? 3
                                                                                 : 1));
    body.writeShort ((short) header.channels);
    body.writeInt (header.rate);
    body.writeInt (header.rate * blockAlign);
    body.writeShort ((short) blockAlign);
    body.writeShort ((short) header.format.bits);

    if (header.extensible)
    {
        const juce::uint8 guidTail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        body.writeShort (22);
        body.writeShort ((short) header.format.bits);
        body.writeInt (header.channels == 1 ? 4 : 3); // front centre, or front left and right
        body.writeShort (header.format.isFloat ? 3 : 1);
        body.write (guidTail, sizeof (guidTail));
    }

    writeList (body, header.listBytesBefore);

    if (header.emptyChunkBefore != nullptr)
    {
        body.write (header.emptyChunkBefore, 4);
        body.writeInt (0);
    }

    body.write ("data", 4);
    body.writeInt (header.rf64 ? -1 : (int) (juce::uint32) announcedDataBytes);
    body << payload;

    if (payload.getSize() % 2 != 0 && header.listBytesAfter != 0)
        body.writeByte (0);

    writeList (body, header.listBytesAfter);

    // The RIFF size a writer gives for the file it announces: the body as written when
    // the payload is whole, more than the file holds when the file was cut short.
    const auto announcedBody = (juce::uint64) body.getDataSize() - payload.getSize() + announcedDataBytes;
    juce::MemoryOutputStream file;
    file.write (header.rf64 ? "RF64" : "RIFF", 4);
    file.writeInt (header.rf64 ? -1 : (int) (juce::uint32) std::min<juce::uint64> (announcedBody, 0xffffffff));
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

juce::AudioBuffer<float> speechLikeInput (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    fillWithNoise (buffer, 5, 0.3f);
    return buffer;
}

class RenderFiles : public testing::Test
{
protected:
    juce::File folder = juce::File::createTempFile ("tamsel-render-test");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeFile (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // A whole file: the header announces exactly the samples it holds.
    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& samples, SampleFormat format,
                         int rate = 48000)
    {
        const auto payload = encodeSamples (samples, format);
        return writeFile (name, wavBytes ({ samples.getNumChannels(), format, rate }, payload.getSize(), payload));
    }

    // Two hours of silence that take no disk space: a render of it is still running
    // when a test acts on it, however fast the machine.
    juce::File writeLongInput()
    {
        const auto input = writeFile ("long.wav", wavBytes ({}, 2 * 48000 * 7200, {}));
        std::filesystem::resize_file (input.getFullPathName().toStdString(), (std::uintmax_t) input.getSize() + 2 * 48000 * 7200);
        return input;
    }

    // Every file in the folder, hidden ones (where a render keeps its unfinished output) too.
    juce::StringArray fileNames() const
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    // The first numFrames frames as JUCE's reader decodes them (all the file announces when -1).
    static std::unique_ptr<juce::AudioBuffer<float>> readWav (const juce::File& file, double* rate = nullptr,
                                                              int* bits = nullptr, juce::int64 numFrames = -1)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return nullptr;

        const auto frames = numFrames < 0 ? reader->lengthInSamples : numFrames;
        auto buffer = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, (int) frames);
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

        juce::AudioBuffer<float> output (2, (int) totalSamples);
        output.clear();
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

        juce::MidiBuffer midi;
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start,
                                           juce::jmin (blockSize, output.getNumSamples() - start));
            processor.processBlock (view, midi);
        }

        return output;
    }

    static juce::int64 tailSamples (double rate) { return (juce::int64) std::ceil (3.0 * rate); }

    // The render of `input` is the processor's output for its first inputFrames frames.
    static void expectRenderOf (const juce::File& input, const RenderSettings& settings, juce::int64 inputFrames)
    {
        double rate = 0.0;
        const auto readBack = readWav (input, &rate, nullptr, inputFrames);
        ASSERT_NE (readBack, nullptr);

        int floatBits = 0;
        const auto output = readWav (settings.output, nullptr, &floatBits);
        ASSERT_NE (output, nullptr);
        EXPECT_EQ (floatBits, 32);
        ASSERT_EQ (output->getNumChannels(), 2);
        ASSERT_EQ (output->getNumSamples(), inputFrames + tailSamples (rate));

        const auto expected = processDirectly (*readBack, rate, (float) settings.distanceMetres, settings.blockSize,
                                               output->getNumSamples());
        EXPECT_EQ (firstDifference (output->getReadPointer (0), expected.getReadPointer (0), output->getNumSamples()), -1);
        EXPECT_EQ (firstDifference (output->getReadPointer (1), expected.getReadPointer (1), output->getNumSamples()), -1);
    }
};
} // namespace

TEST_F (RenderFiles, InputFormatsRenderAsTheProcessorDoesInProcess)
{
    struct Row
    {
        const char* name;
        int channels;
        SampleFormat format;
        int rate;
        bool extensible = false;
        int frames = 4000;
        int blockSize = 300;
    };

    for (auto row : { Row { "mono8.wav", 1, { 8 }, 8000 }, Row { "mono16.wav", 1, { 16 }, 44100 },
                      Row { "stereo24.wav", 2, { 24 }, 48000 }, Row { "stereo32.wav", 2, { 32 }, 96000 },
                      Row { "stereo32f.wav", 2, { 32, true }, 22050 },
                      Row { "extensible24.wav", 2, { 24 }, 48000, true },
                      Row { "extensible32f.wav", 1, { 32, true }, 44100, true },
                      // Samples read ahead a MiB at a time: frames of 6 bytes straddle the
                      // reads, and blocks of 1000 end across them.
                      Row { "stereo24-longer-than-a-read.wav", 2, { 24 }, 48000, false, 400000, 1000 } })
    {
        SCOPED_TRACE (row.name);
        const auto samples = speechLikeInput (row.channels, row.frames);
        const auto payload = encodeSamples (samples, row.format);
        WavHeader header { row.channels, row.format, row.rate };
        header.extensible = row.extensible;
        const auto input = writeFile (row.name, wavBytes (header, payload.getSize(), payload));

        // The file holds these samples, as the format's resolution allows.
        const auto decoded = readWav (input);
        ASSERT_NE (decoded, nullptr);
        for (int channel = 0; channel < row.channels; ++channel)
            for (int i = 0; i < samples.getNumSamples(); i += 97)
                ASSERT_NEAR (decoded->getSample (channel, i), samples.getSample (channel, i), 1.0 / (1 << (row.format.bits - 2)));

        RenderSettings settings;
        settings.distanceMetres = 25.0;
        settings.blockSize = row.blockSize;
        settings.input = input;
        settings.output = folder.getChildFile (juce::String ("out-") + row.name);

        const auto result = render (settings);
        ASSERT_TRUE (result.succeeded) << result.error;
        EXPECT_EQ (result.sampleRate, row.rate);
        EXPECT_EQ (result.inputSamples, row.frames);
        EXPECT_FALSE (result.inputEndedEarly());
        expectRenderOf (input, settings, row.frames);
    }
}

namespace
{
// A file whose header announces one length and whose data chunk holds another.
struct LengthRow
{
    const char* name;
    WavHeader header;
    juce::uint64 announcedDataBytes;
    juce::int64 framesHeld;
    int extraBytes; // a frame cut short at the end of the file
    juce::int64 framesRendered;
    juce::int64 framesAnnounced;
};

class RenderLength : public RenderFiles, public testing::WithParamInterface<LengthRow>
{
};
} // namespace

TEST_P (RenderLength, IsWhatTheFileHoldsAndAShortFileSaysSo)
{
    const auto& row = GetParam();
    const auto frameBytes = row.header.channels * row.header.format.bytes();
    auto payload = encodeSamples (speechLikeInput (row.header.channels, (int) row.framesHeld), row.header.format);
    payload.append ("\x11\x22\x33\x44\x55\x66\x77", (size_t) row.extraBytes);
    ASSERT_LT (row.extraBytes, frameBytes);

    RenderSettings settings;
    settings.distanceMetres = 40.0;
    settings.blockSize = 512;
    settings.input = writeFile ("in.wav", wavBytes (row.header, row.announcedDataBytes, payload));
    settings.output = folder.getChildFile ("out.wav");

    const auto result = render (settings);
    ASSERT_TRUE (result.succeeded) << result.error;
    EXPECT_EQ (result.inputSamples, row.framesRendered);
    EXPECT_EQ (result.inputSamplesAnnounced, row.framesAnnounced);
    EXPECT_EQ (result.inputEndedEarly(), row.framesRendered < row.framesAnnounced);
    EXPECT_EQ (result.samplesWritten, row.framesRendered + tailSamples (row.header.rate));

    // What it should have rendered: the frames it holds, in a file of the plainest layout.
    const auto heldBytes = (size_t) (row.framesRendered * frameBytes);
    const juce::MemoryBlock held (payload.getData(), heldBytes);
    const auto reference = writeFile ("reference.wav", wavBytes ({ row.header.channels, row.header.format, row.header.rate }, heldBytes, held));
    expectRenderOf (reference, settings, row.framesRendered);
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    RenderLength,
    testing::Values (
        // The recording stopped early: 239 of the 48000 frames its header was written for.
        LengthRow { "Truncated", { 1, { 16 } }, 96000, 239, 0, 239, 48000 },
        LengthRow { "TruncatedInsideAFrame", { 2, { 24 } }, 6 * 48000, 239, 5, 239, 48000 },
        LengthRow { "NothingLeft", { 2, { 32, true } }, 8 * 1000, 0, 3, 0, 1000 },
        // The header's offset to the samples comes from the file, not from a usual layout.
        LengthRow { "TruncatedAfterAnOddChunk", { 1, { 8 }, 8000, false, 13 }, 5000, 700, 0, 700, 5000 },
        // A size no file has, over 192 KB of samples: rendered in a moment, not for hours.
        LengthRow { "HugeDataChunk", { 1, { 16 } }, 0xFFFFFFF0, 98304, 0, 98304, 0xFFFFFFF0 / 2 },
        LengthRow { "HugeDataChunkInRf64", { 2, { 16 }, 44100, true }, juce::uint64 (1) << 40, 1000, 0, 1000, (juce::int64 (1) << 40) / 4 },
        // Whole files render whole, and a chunk after the samples is not taken for them.
        LengthRow { "Whole", { 2, { 16 } }, 4 * 3000, 3000, 0, 3000, 3000 },
        LengthRow { "WholeWithAChunkAfter", { 1, { 16 }, 48000, false, 0, 64 }, 2 * 3000, 3000, 0, 3000, 3000 },
        // A chunk of no bytes is stepped over like any other, not taken for the end of the list.
        LengthRow { "WholeAfterAnEmptyJunkChunk", { 1, { 16 }, 48000, false, 0, 0, "JUNK" }, 2 * 12000, 12000, 0, 12000, 12000 },
        LengthRow { "WholeAfterAnEmptyFactChunk", { 2, { 24 }, 44100, false, 0, 0, "fact" }, 6 * 3000, 3000, 0, 3000, 3000 }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
// Headers as writers in the wild leave them: sizes never filled in (a recorder killed
// before it came back to its header, a stream) or odd-sized chunks without their pad
// byte. Each renders what the file holds; a header that gives no length says so.
struct DamagedHeaderRow
{
    const char* name;
    int channels, bits;
    int payloadBytes;
    juce::MemoryBlock (*bytes) (const DamagedHeaderRow&, const juce::MemoryBlock& payload);
    int exitCode;
    const char* warning; // empty: none
    juce::int64 framesRendered;
};

class RenderDamagedHeader : public RenderFiles, public testing::WithParamInterface<DamagedHeaderRow>
{
};

WavChunk formatOf (const DamagedHeaderRow& row)
{
    return formatChunk (1, row.channels, 48000, row.bits);
}

WavChunk dataOf (const juce::MemoryBlock& payload, std::int64_t declaredBytes)
{
    return { "data", payload, declaredBytes };
}

// The killed recorder: a RIFF size that covers the header alone, and a data size of 0.
juce::MemoryBlock headerOnlySizes (const DamagedHeaderRow& row, const juce::MemoryBlock& payload)
{
    return riffFile ({ formatOf (row), dataOf (payload, 0) }, 4 + 24 + 8);
}

// The whole samples, then a chunk of 4096 bytes whose size claims more than the file
// holds, with the RIFF size its writer would have given the whole file.
template <char a, char b, char c, char d, std::uint32_t declaredBytes>
juce::MemoryBlock chunkCutAfterTheSamples (const DamagedHeaderRow& row, const juce::MemoryBlock& payload)
{
    const char id[] = { a, b, c, d, 0 };
    const auto riffBytes = 4 + 24 + 8 + payload.getSize() + 8 + (std::uint64_t) declaredBytes;
    return riffFile ({ formatOf (row), dataOf (payload, -1), { id, juce::MemoryBlock (4096, true), declaredBytes } },
                     (std::int64_t) std::min<std::uint64_t> (riffBytes, 0xffffffff));
}
} // namespace

TEST_P (RenderDamagedHeader, RendersWhatTheFileHolds)
{
    const auto& row = GetParam();
    juce::MemoryBlock payload ((size_t) row.payloadBytes);
    juce::Random random (11);
    for (size_t i = 0; i < payload.getSize(); ++i)
        payload[i] = (char) random.nextInt (256);

    const auto input = writeFile ("in.wav", row.bytes (row, payload));
    const auto output = folder.getChildFile ("out.wav");
    const auto run = runRenderLimited ({ "-d", "16", "-b", "512", "-o", output.getFullPathName(), input.getFullPathName() });

    ASSERT_TRUE (run.exitedWith (row.exitCode)) << run.describe();

    if (juce::String (row.warning).isEmpty())
        EXPECT_EQ (run.standardError, juce::String());
    else
        EXPECT_EQ (run.standardError, "tamsel-render: in.wav: " + juce::String (row.warning) + "\n");

    // The frames it holds, rendered as from a file of the plainest layout.
    const auto frameBytes = row.channels * row.bits / 8;
    const juce::MemoryBlock held (payload.getData(), (size_t) (row.framesRendered * frameBytes));
    const auto reference = writeFile ("reference.wav", riffFile ({ formatOf (row), dataOf (held, -1) }));
    RenderSettings settings;
    settings.distanceMetres = 16.0;
    settings.blockSize = 512;
    settings.output = output;
    expectRenderOf (reference, settings, row.framesRendered);
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    RenderDamagedHeader,
    testing::Values (
        DamagedHeaderRow { "KilledRecorder", 2, 16, 48000, headerOnlySizes, 3,
                           "its header gives no length; rendered its 12000 samples to the end of the file", 12000 },
        // Whole frames only: a frame cut short at the end is not a sample.
        DamagedHeaderRow { "KilledRecorderInsideAFrame", 2, 24, 6 * 1000 + 4, headerOnlySizes, 3,
                           "its header gives no length; rendered its 1000 samples to the end of the file", 1000 },
        DamagedHeaderRow { "RiffSizeAllOnesDataSizeZero", 2, 16, 48000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), dataOf (payload, 0) }, 0xffffffff); },
                           3, "its header gives no length; rendered its 12000 samples to the end of the file", 12000 },
        DamagedHeaderRow { "RiffSizeZeroDataSizeZero", 2, 16, 48000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), dataOf (payload, 0) }, 0); },
                           3, "its header gives no length; rendered its 12000 samples to the end of the file", 12000 },
        // Both sizes at the usual "unknown" mark: rendered whole, not "cut short".
        DamagedHeaderRow { "Streamed", 1, 16, 24000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), dataOf (payload, 0xffffffff) }, 0xffffffff); },
                           3, "its header gives no length; rendered its 12000 samples to the end of the file", 12000 },
        DamagedHeaderRow { "Rf64WithADataSizeOfZero", 2, 16, 48000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return wavBytes ({ row.channels, { row.bits }, 48000, true }, 0, payload); },
                           3, "its header gives no length; rendered its 12000 samples to the end of the file", 12000 },
        // A data chunk that is empty indeed, followed by another chunk: nothing to warn of.
        DamagedHeaderRow { "EmptyDataBeforeAList", 1, 16, 64,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), dataOf ({}, -1), { "LIST", payload } }); },
                           0, "", 0 },
        DamagedHeaderRow { "UnpaddedOddJunkBeforeTheData", 2, 16, 4000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), { "JUNK", juce::MemoryBlock ("abc", 3), -1, false }, dataOf (payload, -1) }); },
                           0, "", 1000 },
        DamagedHeaderRow { "UnpaddedOddDataBeforeAList", 1, 8, 1001,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) {
                               juce::MemoryBlock list (64);
                               list.fillWith ('x');
                               return riffFile ({ formatOf (row), { "data", payload, -1, false }, { "LIST", list } });
                           },
                           0, "", 1001 },
        // Padded as it should be, an odd chunk followed by one whose name is odd too.
        DamagedHeaderRow { "PaddedOddJunkBeforeTheData", 2, 16, 4000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), { "JUNK", juce::MemoryBlock ("abc", 3) }, dataOf (payload, -1) }); },
                           0, "", 1000 },
        // A RIFF size that ends before the chunks the file holds is no end: they are walked.
        DamagedHeaderRow { "RiffSizeEndsInsideTheFmtChunk", 2, 16, 48000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), dataOf (payload, -1) }, 20); },
                           3, "its RIFF size (20 bytes) ends before its chunks do; read them to the end of the file", 12000 },
        DamagedHeaderRow { "RiffSizeEndsBeforeTheFirstChunk", 1, 24, 3000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), dataOf (payload, -1) }, 4); },
                           3, "its RIFF size (4 bytes) ends before its chunks do; read them to the end of the file", 1000 },
        DamagedHeaderRow { "RiffSizeEndsBeforeTheChunksAndDataSizeZero", 2, 16, 48000,
                           [] (const DamagedHeaderRow& row, const juce::MemoryBlock& payload) { return riffFile ({ formatOf (row), dataOf (payload, 0) }, 4); },
                           3, "its header gives no length; rendered its 12000 samples to the end of the file; its RIFF size (4 bytes) ends before its chunks do; read them to the end of the file", 12000 },
        // The samples are whole; what was cut is metadata after them, however much it claims.
        DamagedHeaderRow { "ListCut100BytesShortAfterTheSamples", 2, 16, 48000, chunkCutAfterTheSamples<'L', 'I', 'S', 'T', 4196>,
                           3, "its \"LIST\" chunk after the samples is cut short (4096 of 4196 bytes); the samples are whole", 12000 },
        DamagedHeaderRow { "CueAfterTheSamplesClaimsTwoGigabytes", 1, 16, 8000, chunkCutAfterTheSamples<'c', 'u', 'e', ' ', 0x7fffffff>,
                           3, "its \"cue \" chunk after the samples is cut short (4096 of 2147483647 bytes); the samples are whole", 4000 },
        DamagedHeaderRow { "CueAfterTheSamplesClaimsFourGigabytes", 1, 16, 800, chunkCutAfterTheSamples<'c', 'u', 'e', ' ', 0xffffffff>,
                           3, "its \"cue \" chunk after the samples is cut short (4096 of 4294967295 bytes); the samples are whole", 400 },
        DamagedHeaderRow { "InstAfterTheSamplesClaimsFourGigabytes", 1, 16, 800, chunkCutAfterTheSamples<'i', 'n', 's', 't', 0xffffffff>,
                           3, "its \"inst\" chunk after the samples is cut short (4096 of 4294967295 bytes); the samples are whole", 400 },
        DamagedHeaderRow { "SmplAfterTheSamplesClaimsFourGigabytes", 1, 16, 800, chunkCutAfterTheSamples<'s', 'm', 'p', 'l', 0xffffffff>,
                           3, "its \"smpl\" chunk after the samples is cut short (4096 of 4294967295 bytes); the samples are whole", 400 }),
    [] (const auto& row) { return std::string (row.param.name); });

// The built-in test signal at the nearest, the default and the farthest distance, kept in
// the test-output folder for a person to listen to.
TEST_F (RenderFiles, BuiltInTestSignalRendersForReview)
{
    for (const auto metres : { tamsel::distance::minimumMetres, tamsel::distance::defaultMetres, tamsel::distance::maximumMetres })
    {
        SCOPED_TRACE (juce::String (metres) + " m");
        RenderSettings settings;
        settings.distanceMetres = metres;
        settings.output = juce::File (TAMSEL_TEST_OUTPUT_DIR).getChildFile ("render-test-signal-" + juce::String (juce::roundToInt (metres)) + "m.wav");
        const auto result = render (settings);
        ASSERT_TRUE (result.succeeded) << result.error;

        const auto output = readWav (settings.output);
        ASSERT_NE (output, nullptr);
        EXPECT_EQ (output->getNumChannels(), 2);
        EXPECT_GT (output->getMagnitude (0, output->getNumSamples()), 0.01f);
    }
}

// Formats JUCE's reader opens but has no decoder for, or would decode as something else.
TEST_F (RenderFiles, UnsupportedFilesFailAndLeaveNothingBehind)
{
    struct Row
    {
        const char* name;
        int channels;
        SampleFormat format;
        const char* errorContains;
    };

    for (auto row : { Row { "float16.wav", 1, { 16, true }, "16-bit float is not supported" },
                      Row { "pcm12.wav", 1, { 12 }, "12-bit PCM is not supported" },
                      Row { "float64.wav", 2, { 64, true }, "64-bit float is not supported" },
                      Row { "three.wav", 3, { 16 }, "only mono and stereo" } })
    {
        SCOPED_TRACE (row.name);
        // Sample bytes of the right size whatever the format: a 12-bit frame is 1 byte here.
        const juce::MemoryBlock payload ((size_t) (1000 * row.channels * row.format.bytes()), true);
        const auto input = writeFile (row.name, wavBytes ({ row.channels, row.format }, payload.getSize(), payload));
        const auto before = fileNames();

        RenderSettings settings;
        settings.input = input;
        settings.output = folder.getChildFile ("never.wav");
        const auto result = render (settings);

        EXPECT_FALSE (result.succeeded);
        EXPECT_TRUE (result.error.contains (row.errorContains)) << result.error;
        EXPECT_EQ (fileNames().joinIntoString (" "), before.joinIntoString (" "));
    }
}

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
    const auto shortInput = writeFile ("short.wav", wavBytes ({}, 2 * 48000, encodeSamples (speechLikeInput (1, 239), { 16 })));
    const auto linkToShortInput = folder.getChildFile ("short-link.wav");
    ASSERT_EQ (symlink ("short.wav", linkToShortInput.getFullPathName().toRawUTF8()), 0);

    // The street's resonances lift a 440 Hz tone at -6 dBFS above full scale at 40 m.
    juce::AudioBuffer<float> tone (1, 48000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 48000.0));
    const auto loudInput = writeWav ("tone.wav", tone, { 32, true });

    const Row rows[] = {
        { "RendersAndSaysThePeak", { "-d", "16", "-o", out }, 0, " Hz, 16 m, peak -" },
        { "SaysWhenThePeakIsAboveFullScale", { "-d", "40", "-o", out, loudInput.getFullPathName() }, 0, "dBFS, above full scale" },
        // One status for an output that is the input, whatever leads to it.
        { "OutputIsTheInputByName", { "-d", "16", "-o", shortInput.getFullPathName(), shortInput.getFullPathName() }, 1, "would overwrite the input" },
        { "OutputIsTheInputThroughALink", { "-d", "16", "-o", linkToShortInput.getFullPathName(), shortInput.getFullPathName() }, 1, "would overwrite the input" },
        { "BadArguments", { "-d", "5", "-o", out }, 2, "from 8 to 80" },
        { "BadArgumentsPointToTheHelp", { "-d", "5", "-o", out }, 2, "from 8 to 80 m, not \"5\"\nTry 'tamsel-render --help'" },
        { "NameWithAnEscapeSequence", { "-d", "16", "-o", out, folder.getChildFile ("none\x1b[2J.wav").getFullPathName() }, 1, "none\\x1B[2J.wav: no such file" },
        { "MissingInput", { "-d", "16", "-o", out, folder.getChildFile ("none.wav").getFullPathName() }, 1, "no such file" },
        // Rendered, but a script must be able to tell that the input was cut short.
        { "InputEndsEarly", { "-d", "16", "-o", out, shortInput.getFullPathName() }, 3, "short.wav ends after 239 of 48000 samples; rendered what is there" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::File (out).deleteFile();
        juce::StringArray command (TAMSEL_RENDER_PROGRAM);
        command.addArray (row.arguments);

        juce::ChildProcess program;
        ASSERT_TRUE (program.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto text = program.readAllProcessOutput();
        ASSERT_TRUE (program.waitForProcessToFinish (30000));
        EXPECT_EQ ((int) program.getExitCode(), row.exitCode) << text;
        EXPECT_TRUE (text.contains (row.outputContains)) << text;
    }
}

namespace
{
// tamsel-render started as a shell starts it: default signal handling, standard output
// thrown away, standard error on a pipe or on a new pseudo-terminal (as in a terminal
// window), and the given variables added to the environment.
class StartedProgram
{
public:
    enum class StandardError
    {
        pipe,
        terminal
    };

    // Standard output goes to standardOutput when given, else it is thrown away.
    StartedProgram (const juce::StringArray& arguments, StandardError where, const juce::StringArray& environment = {},
                    int standardOutput = -1)
    {
        int childEnd = -1;

        if (where == StandardError::terminal)
        {
            errorEnd = posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
            char name[128] = {};

            if (errorEnd < 0 || grantpt (errorEnd) != 0 || unlockpt (errorEnd) != 0 || ptsname_r (errorEnd, name, sizeof (name)) != 0)
                return;

            childEnd = open (name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
        else
        {
            int ends[2];

            if (pipe2 (ends, O_CLOEXEC) != 0)
                return;

            errorEnd = ends[0];
            childEnd = ends[1];
        }

        if (childEnd < 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        if (standardOutput >= 0)
            posix_spawn_file_actions_adddup2 (&actions, standardOutput, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, childEnd, STDERR_FILENO);

        // The test runner ignores SIGPIPE, and a shell's background job SIGINT; a
        // program started from a terminal has neither ignored nor blocked.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t signals;
        sigemptyset (&signals);
        posix_spawnattr_setsigmask (&attributes, &signals);
        sigfillset (&signals);
        sigdelset (&signals, SIGKILL);
        sigdelset (&signals, SIGSTOP);
        posix_spawnattr_setsigdefault (&attributes, &signals);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<std::string> argumentStrings { TAMSEL_RENDER_PROGRAM }, environmentStrings;
        for (const auto& argument : arguments)
            argumentStrings.push_back (argument.toStdString());
        for (auto** variable = environ; *variable != nullptr; ++variable)
            environmentStrings.emplace_back (*variable);
        for (const auto& variable : environment)
            environmentStrings.push_back (variable.toStdString());

        const auto pointers = [] (std::vector<std::string>& strings) {
            std::vector<char*> result;
            for (auto& string : strings)
                result.push_back (string.data());
            result.push_back (nullptr);
            return result;
        };

        auto argv = pointers (argumentStrings);
        auto envp = pointers (environmentStrings);

        if (posix_spawn (&pid, TAMSEL_RENDER_PROGRAM, &actions, &attributes, argv.data(), envp.data()) != 0)
            pid = -1;

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
        close (childEnd); // the program holds the only writing end now, so reads end with it
    }

    ~StartedProgram()
    {
        if (pid > 0 && ! ended)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
        }

        if (errorEnd >= 0)
            close (errorEnd);
    }

    bool started() const { return pid > 0; }
    pid_t processId() const { return pid; }

    bool hasEnded()
    {
        if (! ended && waitpid (pid, &status, WNOHANG) == pid)
            ended = true;

        return ended;
    }

    void sendSignal (int signalNumber) { kill (pid, signalNumber); }

    // All the program writes on standard error, to its end; then waits for it to end.
    juce::String readStandardErrorToTheEnd()
    {
        juce::MemoryOutputStream text;
        char buffer[4096];

        for (;;)
        {
            const auto bytes = read (errorEnd, buffer, sizeof (buffer));

            if (bytes < 0 && errno == EINTR)
                continue;

            if (bytes <= 0) // the end of a pipe, or EIO once no one holds the terminal
                break;

            text.write (buffer, (size_t) bytes);
        }

        if (! ended)
            ended = waitpid (pid, &status, 0) == pid;

        return text.toString();
    }

    int status = 0; // as waitpid gives it, once ended

private:
    pid_t pid = -1;
    int errorEnd = -1;
    bool ended = false;
};

// Whether the process holds a file open in the folder: the render's output, which has
// no name there while it is written.
bool holdsAFileOpenIn (pid_t pid, const juce::File& folder, const juce::File& except)
{
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", std::filesystem::directory_options::skip_permission_denied))
    {
        std::error_code error;
        const juce::String target (std::filesystem::read_symlink (entry.path(), error).string());

        if (! error && target.startsWith (folder.getFullPathName() + "/") && ! target.startsWith (except.getFullPathName()))
            return true;
    }

    return false;
}

// Signals sent while the render writes its output. The render's own stop signals make it
// say so; any other way to end it, SIGKILL among them, must leave nothing either.
struct StopRow
{
    const char* name;
    int signalNumber;
    bool saysInterrupted;
};

class RenderStop : public RenderFiles, public testing::WithParamInterface<StopRow>
{
};
} // namespace

TEST_P (RenderStop, OnASignalLeavesNoFileAndEndsByIt)
{
    const auto input = writeLongInput();
    const auto output = folder.getChildFile ("out.wav");

    // A fault dumps no core here: the limit is the test's own, inherited by the program.
    rlimit coreBefore {};
    getrlimit (RLIMIT_CORE, &coreBefore);
    const rlimit noCore { 0, coreBefore.rlim_max };
    setrlimit (RLIMIT_CORE, &noCore);
    StartedProgram program ({ "-d", "16", "-o", output.getFullPathName(), input.getFullPathName() },
                            StartedProgram::StandardError::pipe);
    setrlimit (RLIMIT_CORE, &coreBefore);
    ASSERT_TRUE (program.started());

    // The signal matters once the render's unfinished output exists.
    const auto writing = [&] { return holdsAFileOpenIn (program.processId(), folder, input); };
    const auto giveUpMs = juce::Time::getMillisecondCounter() + 60000;

    while (! writing() && ! program.hasEnded() && juce::Time::getMillisecondCounter() < giveUpMs)
        juce::Thread::sleep (5);

    ASSERT_TRUE (writing()) << "the program never started writing: " << program.readStandardErrorToTheEnd();
    program.sendSignal (GetParam().signalNumber);
    const auto message = program.readStandardErrorToTheEnd();

    EXPECT_TRUE (WIFSIGNALED (program.status) && WTERMSIG (program.status) == GetParam().signalNumber)
        << "status " << program.status << ": " << message;
    EXPECT_EQ (message.contains ("interrupted; " + output.getFullPathName() + " not written"), GetParam().saysInterrupted) << message;
    EXPECT_EQ (fileNames().joinIntoString (" "), juce::String ("long.wav"));
}

INSTANTIATE_TEST_SUITE_P (RenderTool, RenderStop,
                          testing::Values (StopRow { "Interrupt", SIGINT, true }, StopRow { "Terminate", SIGTERM, true },
                                           StopRow { "HangUp", SIGHUP, true }, StopRow { "Quit", SIGQUIT, true },
                                           StopRow { "BrokenPipe", SIGPIPE, true }, StopRow { "Alarm", SIGALRM, true },
                                           StopRow { "CpuTimeLimit", SIGXCPU, true },
                                           StopRow { "Kill", SIGKILL, false }, StopRow { "User1", SIGUSR1, false },
                                           StopRow { "Abort", SIGABRT, false }, StopRow { "SegmentationFault", SIGSEGV, false }),
                          [] (const auto& row) { return std::string (row.param.name); });

// A stop signal that comes once the render is in place ends the tool by that signal, as
// one during the render does, and the output stays whole. Standard output is a full pipe,
// so the tool waits on its last line with the output in place until the signal comes.
TEST_F (RenderFiles, SignalAfterTheOutputIsInPlaceEndsTheToolAndLeavesItWhole)
{
    int ends[2];
    ASSERT_EQ (pipe2 (ends, O_CLOEXEC | O_NONBLOCK), 0);
    const std::vector<char> filler (65536, 'x');
    while (write (ends[1], filler.data(), filler.size()) > 0)
    {
    }
    ASSERT_EQ (fcntl (ends[1], F_SETFL, 0), 0); // the tool's write waits instead of failing

    const auto output = folder.getChildFile ("out.wav");
    {
        StartedProgram program ({ "-d", "16", "-o", output.getFullPathName() }, StartedProgram::StandardError::pipe, {}, ends[1]);
        close (ends[1]);
        ASSERT_TRUE (program.started());

        // Its main thread waits in write to standard output (file descriptor 1).
        const auto syscallFile = juce::File ("/proc/" + juce::String (program.processId()) + "/syscall");
        const auto waitingToWrite = [&] { return syscallFile.loadFileAsString().startsWith (juce::String (SYS_write) + " 0x1 "); };
        const auto giveUpMs = juce::Time::getMillisecondCounter() + 60000;
        while (! waitingToWrite() && ! program.hasEnded() && juce::Time::getMillisecondCounter() < giveUpMs)
            juce::Thread::sleep (5);

        ASSERT_FALSE (program.hasEnded()) << program.readStandardErrorToTheEnd();
        ASSERT_TRUE (waitingToWrite()) << syscallFile.loadFileAsString();
        ASSERT_TRUE (output.existsAsFile());
        program.sendSignal (SIGTERM);

        // A tool that went on waiting is freed by closing the pipe, and fails below.
        const auto waitUntilMs = juce::Time::getMillisecondCounter() + 20000;
        while (! program.hasEnded() && juce::Time::getMillisecondCounter() < waitUntilMs)
            juce::Thread::sleep (5);
        close (ends[0]);
        ends[0] = -1;

        const auto message = program.readStandardErrorToTheEnd();

        EXPECT_TRUE (WIFSIGNALED (program.status) && WTERMSIG (program.status) == SIGTERM) << "status " << program.status << ": " << message;
        EXPECT_FALSE (message.contains ("not written")) << message;
    }
    if (ends[0] >= 0)
        close (ends[0]);

    const auto rendered = readWav (output);
    ASSERT_NE (rendered, nullptr);
    EXPECT_EQ (rendered->getNumSamples(), 2 * 3 * 48000);
}

// The handlers the running program has, as the kernel reports them: the stop signals and
// the faults, nothing a profiler, a debugger's timer or a real-time library relies on.
TEST_F (RenderFiles, CatchesOnlyTheSignalsThatEndARender)
{
    const auto input = writeLongInput();
    StartedProgram program ({ "-d", "16", "-o", folder.getChildFile ("out.wav").getFullPathName(), input.getFullPathName() },
                            StartedProgram::StandardError::pipe);
    ASSERT_TRUE (program.started());

    const auto giveUpMs = juce::Time::getMillisecondCounter() + 60000;
    while (! holdsAFileOpenIn (program.processId(), folder, input) && ! program.hasEnded() && juce::Time::getMillisecondCounter() < giveUpMs)
        juce::Thread::sleep (5);

    juce::uint64 caught = 0;
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/" + juce::String (program.processId()) + "/status").loadFileAsString()))
        if (line.startsWith ("SigCgt:"))
            caught = (juce::uint64) line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();

    program.sendSignal (SIGKILL);
    ASSERT_NE (caught, 0u) << "no handler at all, or the program had ended";

    struct Row
    {
        const char* name;
        int signalNumber;
        bool isCaught;
    };

    // clang-format off
    std::vector<Row> rows { { "SIGINT", SIGINT, true },     { "SIGTERM", SIGTERM, true },     { "SIGHUP", SIGHUP, true },
                            { "SIGQUIT", SIGQUIT, true },   { "SIGPIPE", SIGPIPE, true },     { "SIGALRM", SIGALRM, true },
                            { "SIGXCPU", SIGXCPU, true },   { "SIGSEGV", SIGSEGV, true },     { "SIGBUS", SIGBUS, true },
                            { "SIGABRT", SIGABRT, true },   { "SIGXFSZ", SIGXFSZ, true },     { "SIGPROF", SIGPROF, false },
                            { "SIGVTALRM", SIGVTALRM, false }, { "SIGUSR1", SIGUSR1, false }, { "SIGUSR2", SIGUSR2, false },
                            { "SIGIO", SIGIO, false },      { "SIGCHLD", SIGCHLD, false } };
    // clang-format on

    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime)
        rows.push_back ({ "a real-time signal", realTime, false });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.name) + " (" + juce::String (row.signalNumber) + ")");
        EXPECT_EQ ((caught >> (row.signalNumber - 1)) & 1u, row.isCaught ? 1u : 0u);
    }
}

TEST_F (RenderFiles, ProgressShowsOnATerminalOnly)
{
    struct Row
    {
        const char* name;
        StartedProgram::StandardError where;
        bool showsProgress;
    };

    for (auto row : { Row { "terminal", StartedProgram::StandardError::terminal, true },
                      Row { "pipe", StartedProgram::StandardError::pipe, false } })
    {
        SCOPED_TRACE (row.name);
        // Shown from the start instead of after a few seconds, so a short render has it.
        StartedProgram program ({ "-d", "16", "-o", folder.getChildFile ("progress.wav").getFullPathName() }, row.where,
                                { "TAMSEL_RENDER_PROGRESS_AFTER=0" });
        ASSERT_TRUE (program.started());
        const auto text = program.readStandardErrorToTheEnd();

        EXPECT_TRUE (WIFEXITED (program.status) && WEXITSTATUS (program.status) == 0) << text;

        if (row.showsProgress)
            EXPECT_TRUE (text.contains ("100% (test signal at 0:03.0 of 0:03.0)")) << text;
        else
            EXPECT_EQ (text, juce::String()) << text;
    }
}

namespace
{
std::vector<WavChunk> plainChunks (int channels = 1, std::uint32_t rateHz = 8000, int frames = 400)
{
    return { formatChunk (1, channels, rateHz, 16), { "data", juce::MemoryBlock ((size_t) (frames * channels * 2), true) } };
}

juce::MemoryBlock withChunkSized (const char* id, std::uint32_t declaredBytes, bool beforeData)
{
    auto chunks = plainChunks();
    chunks.insert (chunks.begin() + (beforeData ? 1 : 2), WavChunk { id, juce::MemoryBlock (4096, true), declaredBytes });
    return riffFile (chunks);
}

// A file whose header contradicts itself or the file, or that the street cannot run:
// each is refused in one line naming it, and nothing is written.
struct RefusalRow
{
    const char* name;
    juce::MemoryBlock (*bytes)();
    const char* errorContains;
};

class RenderRefusal : public RenderFiles, public testing::WithParamInterface<RefusalRow>
{
};
} // namespace

TEST_P (RenderRefusal, NamesTheFileAndWritesNothing)
{
    const auto input = writeFile ("hostile.wav", GetParam().bytes());
    const auto before = fileNames();
    const auto run = runRenderLimited ({ "-d", "16", "-o", folder.getChildFile ("out.wav").getFullPathName(), input.getFullPathName() });

    EXPECT_TRUE (run.exitedWith (1)) << run.describe();
    EXPECT_TRUE (run.standardError.startsWith ("tamsel-render: hostile.wav: ")) << run.standardError;
    EXPECT_TRUE (run.standardError.contains (GetParam().errorContains)) << run.standardError;
    EXPECT_EQ (run.standardError.trimEnd().indexOfChar ('\n'), -1) << run.standardError;
    EXPECT_EQ (fileNames().joinIntoString (" "), before.joinIntoString (" "));
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    RenderRefusal,
    testing::Values (
        RefusalRow { "CutBeforeTheDataChunk",
                     [] { return riffFile ({ formatChunk (1, 1, 48000, 16) }, 4 + 24 + 8 + 96000); },
                     "ends before its data chunk" },
        RefusalRow { "DataBeforeFmt",
                     [] { return riffFile ({ { "data", juce::MemoryBlock (800, true) }, formatChunk (1, 1, 8000, 16) }); },
                     "data chunk comes before its fmt chunk" },
        RefusalRow { "TwoDataChunks",
                     [] {
                         auto chunks = plainChunks();
                         chunks.push_back (chunks.back());
                         return riffFile (chunks);
                     },
                     "more than one data chunk" },
        RefusalRow { "FmtClaimsNearlyFourGigabytes",
                     [] {
                         auto chunks = plainChunks();
                         chunks.front().declaredBytes = 0xfffffff0;
                         return riffFile (chunks);
                     },
                     "\"fmt \" chunk claims 4294967280 bytes" },
        // The RIFF size says the file is whole, so the data cannot run on past its end.
        RefusalRow { "DataClaimsMoreThanTheFileBeforeAList",
                     [] {
                         auto chunks = plainChunks();
                         chunks.back().declaredBytes = 0xffffffff;
                         chunks.push_back ({ "LIST", juce::MemoryBlock (64, true) });
                         return riffFile (chunks);
                     },
                     "data chunk claims 4294967295 bytes, more than its RIFF chunk holds" },
        // Neither where the pad byte should end nor where it would without it is a chunk.
        RefusalRow { "NoChunkAfterAnOddOne",
                     [] {
                         auto chunks = plainChunks();
                         const char garbage[] = "\xff\xff\xff\xff\xff\xff\xff\xff";
                         chunks.insert (chunks.begin() + 1, { { "JUNK", juce::MemoryBlock ("abc", 3), -1, false },
                                                              { "\x01\x02\x03\x04", juce::MemoryBlock (garbage, 8) } });
                         return riffFile (chunks);
                     },
                     "byte 48 holds no chunk, where the \"JUNK\" chunk of 3 bytes before it ends" },
        RefusalRow { "Rf64NegativeDataSize",
                     [] {
                         auto bytes = wavBytes ({ 1, { 16 }, 48000, true }, 800, juce::MemoryBlock (800, true));
                         juce::int64 negative = -800;
                         bytes.copyFrom (&negative, 12 + 8 + 8, sizeof (negative)); // the ds64 chunk's data size
                         return bytes;
                     },
                     "impossible size" },
        // Metadata is never parsed: a huge size before the samples is refused before
        // anything reads it.
        RefusalRow { "CueClaimsTwoGigabytes", [] { return withChunkSized ("cue ", 0x7fffffff, true); }, "\"cue \" chunk claims 2147483647 bytes" },
        RefusalRow { "SmplClaimsTwoGigabytes", [] { return withChunkSized ("smpl", 0x7fffffff, true); }, "\"smpl\" chunk claims" },
        RefusalRow { "BextClaimsFourGigabytes", [] { return withChunkSized ("bext", 0xffffffff, true); }, "\"bext\" chunk claims" },
        // Rates the street does not run at, and counts as the file gives them.
        RefusalRow { "RateOfNearlyAGigahertz", [] { return riffFile (plainChunks (1, 999999999)); }, "999999999 Hz is outside the rates Tamsel runs at (1000 to 768000 Hz)" },
        RefusalRow { "RateOfTenMegahertz", [] { return riffFile (plainChunks (1, 10000000)); }, "10000000 Hz is outside" },
        RefusalRow { "RateBelowOneKilohertz", [] { return riffFile (plainChunks (1, 999)); }, "999 Hz is outside" },
        RefusalRow { "RateOfAllOnes", [] { return riffFile (plainChunks (1, 0xffffffff)); }, "4294967295 Hz is outside" },
        // 24-bit stereo in frames of 8 bytes would be read as noise.
        RefusalRow { "BlockAlignThatDoesNotFit",
                     [] {
                         auto format = formatChunk (1, 2, 48000, 24);
                         static_cast<char*> (format.body.getData())[12] = 8;
                         return riffFile ({ format, { "data", juce::MemoryBlock (8 * 400, true) } });
                     },
                     "its fmt chunk gives a blockAlign of 8, but 2 channels of 24 bits take 6 bytes a frame" },
        RefusalRow { "SixtyFiveThousandChannels",
                     [] { return riffFile ({ formatChunk (1, 65535, 8000, 16), { "data", juce::MemoryBlock (65535 * 2, true) } }); },
                     "65535 channels; only mono and stereo" }),
    [] (const auto& row) { return std::string (row.param.name); });

// A FIFO with no writer, a folder: refused at once, without waiting for data that may never come.
TEST_F (RenderFiles, InputThatIsNotARegularFileIsRefusedWithoutWaiting)
{
    const auto fifo = folder.getChildFile ("fifo.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto subfolder = folder.getChildFile ("folder.wav");
    ASSERT_TRUE (subfolder.createDirectory());

    for (const auto& input : { fifo, subfolder })
    {
        SCOPED_TRACE (input.getFileName());
        const auto before = fileNames();
        const auto run = runRenderLimited ({ "-d", "16", "-o", folder.getChildFile ("out.wav").getFullPathName(), input.getFullPathName() }, 10);

        EXPECT_TRUE (run.exitedWith (1)) << run.describe();
        EXPECT_TRUE (run.standardError.contains ("cannot read " + input.getFullPathName() + ": ")) << run.standardError;
        EXPECT_EQ (fileNames().joinIntoString (" "), before.joinIntoString (" "));
    }
}

namespace
{
// An output that must not be written: the input under another name, or something that
// is not a regular file. Each row makes it and returns the input and the output to name.
struct DestinationRow
{
    const char* name;
    std::pair<juce::File, juce::File> (*make) (const juce::File& folder, const juce::File& wav);
    const char* errorContains;
};

// "link.wav", a symbolic link to "in.wav" beside it.
juce::File linkToInput (const juce::File& folder)
{
    const auto link = folder.getChildFile ("link.wav");
    EXPECT_EQ (symlink ("in.wav", link.getFullPathName().toRawUTF8()), 0);
    return link;
}

class RenderDestination : public RenderFiles, public testing::WithParamInterface<DestinationRow>
{
};

struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    juce::int64 bytes = -1;

    static FileIdentity of (const juce::File& file)
    {
        struct stat status {};
        if (lstat (file.getFullPathName().toRawUTF8(), &status) != 0)
            return {};
        return { status.st_dev, status.st_ino, status.st_mode, (juce::int64) status.st_size };
    }

    bool operator== (const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && mode == other.mode && bytes == other.bytes;
    }
};
} // namespace

TEST_P (RenderDestination, IsRefusedAndLeftAsItWas)
{
    const auto wav = writeWav ("in.wav", speechLikeInput (1, 1000), { 16 });
    const auto wavBytesBefore = wav.loadFileAsString();
    const auto [input, output] = GetParam().make (folder, wav);

    if (output == juce::File())
        GTEST_SKIP() << "cannot make what this row needs here";

    const auto outputBefore = FileIdentity::of (output);
    const auto namesBefore = fileNames();

    RenderSettings settings;
    settings.input = input;
    settings.output = output;
    const auto result = render (settings);

    EXPECT_FALSE (result.succeeded);
    EXPECT_TRUE (result.error.contains (GetParam().errorContains)) << result.error;
    EXPECT_TRUE (FileIdentity::of (output) == outputBefore);
    EXPECT_EQ (wav.loadFileAsString(), wavBytesBefore);
    EXPECT_EQ (fileNames().joinIntoString (" "), namesBefore.joinIntoString (" "));
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    RenderDestination,
    testing::Values (
        DestinationRow { "InputIsALinkToTheOutput",
                         [] (const juce::File& folder, const juce::File& wav) { return std::make_pair (linkToInput (folder), wav); },
                         "would overwrite the input" },
        DestinationRow { "OutputIsALinkToTheInput",
                         [] (const juce::File& folder, const juce::File& wav) { return std::make_pair (wav, linkToInput (folder)); },
                         "would overwrite the input" },
        DestinationRow { "OutputIsASecondNameOfTheInput",
                         [] (const juce::File& folder, const juce::File& wav) {
                             const auto second = folder.getChildFile ("second.wav");
                             EXPECT_EQ (link (wav.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);
                             return std::make_pair (wav, second);
                         },
                         "would overwrite the input" },
        DestinationRow { "OutputIsAnEmptyFolder",
                         [] (const juce::File& folder, const juce::File& wav) {
                             const auto empty = folder.getChildFile ("empty");
                             EXPECT_TRUE (empty.createDirectory());
                             return std::make_pair (wav, empty);
                         },
                         "it is a folder" },
        DestinationRow { "OutputIsAFifo",
                         [] (const juce::File& folder, const juce::File& wav) {
                             const auto fifo = folder.getChildFile ("fifo.wav");
                             EXPECT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
                             return std::make_pair (wav, fifo);
                         },
                         "not a regular file" },
        // Written through, as a shell's redirection would, a link must lead to something.
        DestinationRow { "OutputIsALinkToNothing",
                         [] (const juce::File& folder, const juce::File& wav) {
                             const auto link = folder.getChildFile ("dangling.wav");
                             EXPECT_EQ (symlink ("missing.wav", link.getFullPathName().toRawUTF8()), 0);
                             return std::make_pair (wav, link);
                         },
                         "it is a symbolic link to nothing" },
        // A node of its own for /dev/null's device: the test must never risk the real one.
        // Only root may make one; elsewhere the row is skipped.
        DestinationRow { "OutputIsADevice",
                         [] (const juce::File& folder, const juce::File& wav) {
                             const auto device = folder.getChildFile ("null.wav");
                             const auto made = mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;
                             return std::make_pair (wav, made ? device : juce::File());
                         },
                         "not a regular file" }),
    [] (const auto& row) { return std::string (row.param.name); });

// Owner and group as root may give them; others keep the permission bits alone.
TEST_F (RenderFiles, ReplacedOutputKeepsItsOwnerGroupAndPermissions)
{
    const auto output = folder.getChildFile ("kept.wav");
    ASSERT_TRUE (output.replaceWithText ("an earlier render"));
    ASSERT_EQ (chmod (output.getFullPathName().toRawUTF8(), 0604), 0);

    const auto asRoot = geteuid() == 0;
    const uid_t nobody = 65534;
    if (asRoot)
    {
        ASSERT_EQ (chown (output.getFullPathName().toRawUTF8(), nobody, nobody), 0);
    }

    struct stat before {};
    ASSERT_EQ (stat (output.getFullPathName().toRawUTF8(), &before), 0);

    RenderSettings settings;
    settings.input = writeWav ("in.wav", speechLikeInput (1, 1000), { 16 });
    settings.output = output;
    const auto result = render (settings);
    ASSERT_TRUE (result.succeeded) << result.error;

    struct stat after {};
    ASSERT_EQ (stat (output.getFullPathName().toRawUTF8(), &after), 0);
    EXPECT_EQ (after.st_mode & 07777, 0604u);
    EXPECT_NE (after.st_ino, before.st_ino);
    EXPECT_NE (output.loadFileAsString(), juce::String ("an earlier render"));

    if (asRoot)
    {
        EXPECT_EQ (after.st_uid, nobody);
        EXPECT_EQ (after.st_gid, (gid_t) nobody);
    }
}

// An output that is a symbolic link: its target gets the render, and the link stays.
TEST_F (RenderFiles, OutputThatIsALinkIsWrittenThrough)
{
    const auto target = folder.getChildFile ("target.wav");
    ASSERT_TRUE (target.replaceWithText ("an earlier render"));
    const auto link = folder.getChildFile ("link.wav");
    ASSERT_EQ (symlink ("target.wav", link.getFullPathName().toRawUTF8()), 0);

    RenderSettings settings;
    settings.output = link;
    const auto result = render (settings);
    ASSERT_TRUE (result.succeeded) << result.error;

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), target);
    EXPECT_NE (readWav (target), nullptr);
    EXPECT_EQ (fileNames().joinIntoString (" "), juce::String ("link.wav target.wav"));
}

// An output that cannot be put in place, found out before the render, which for this
// input would run far past the time limit: another user's file in a sticky folder (a
// file anyone may write, still not theirs to replace), a folder the user cannot write.
TEST_F (RenderFiles, OutputThatCannotBePutInPlaceIsRefusedBeforeRendering)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the render as another user";

    if (programOtherUsersCanRun().empty())
        GTEST_SKIP() << "could not copy the render tool to a folder under /tmp that another user can enter";

    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    const auto input = writeLongInput();
    ASSERT_EQ (chmod (input.getFullPathName().toRawUTF8(), 0644), 0);

    struct Row
    {
        const char* name;
        mode_t folderMode;
        bool outputExists;
        const char* errorContains;
    };

    for (const auto& row : { Row { "sticky", 01777, true, "cannot replace OUT: another user owns it" },
                             Row { "readOnly", 0755, false, "cannot write in FOLDER: Permission denied" } })
    {
        SCOPED_TRACE (row.name);
        const auto subfolder = folder.getChildFile (row.name);
        ASSERT_TRUE (subfolder.createDirectory());
        ASSERT_EQ (chmod (subfolder.getFullPathName().toRawUTF8(), row.folderMode), 0);
        const auto output = subfolder.getChildFile ("out.wav");

        if (row.outputExists)
        {
            ASSERT_TRUE (output.replaceWithText ("root's render"));
            ASSERT_EQ (chmod (output.getFullPathName().toRawUTF8(), 0666), 0);
        }

        const auto run = runRenderLimited ({ "-d", "16", "-o", output.getFullPathName(), input.getFullPathName() }, 20,
                                           std::uint64_t (1) << 30, uid_t (65534));
        const auto expected = juce::String (row.errorContains).replace ("OUT", output.getFullPathName()).replace ("FOLDER", subfolder.getFullPathName());

        EXPECT_TRUE (run.exitedWith (1)) << run.describe();
        EXPECT_TRUE (run.standardError.contains (expected)) << run.standardError;
        EXPECT_EQ (subfolder.findChildFiles (juce::File::findFiles, false, "*").size(), row.outputExists ? 1 : 0);
        if (row.outputExists)
        {
            EXPECT_EQ (output.loadFileAsString(), juce::String ("root's render"));
        }
    }
}

// A stop asked for at any of the render's checks, the last one just before the output
// is put in place among them, leaves the old output as it was and nothing beside it.
TEST_F (RenderFiles, StopAtAnyCheckLeavesTheOldOutput)
{
    const auto output = folder.getChildFile ("kept.wav");
    RenderSettings settings;
    settings.blockSize = 8192;
    settings.output = output;

    int checks = 0;
    RenderCallbacks counting;
    counting.shouldStop = [&checks] { return ++checks < 0; };
    ASSERT_TRUE (render (settings, counting).succeeded);
    ASSERT_GT (checks, 3);

    for (const auto stopAt : { 1, 2, checks / 2, checks - 1, checks })
    {
        SCOPED_TRACE ("stop at check " + juce::String (stopAt) + " of " + juce::String (checks));
        ASSERT_TRUE (output.replaceWithText ("an earlier render"));

        int asked = 0;
        RenderCallbacks callbacks;
        callbacks.shouldStop = [&asked, stopAt] { return ++asked >= stopAt; };
        const auto result = render (settings, callbacks);

        EXPECT_TRUE (result.stopped);
        EXPECT_FALSE (result.succeeded);
        EXPECT_EQ (output.loadFileAsString(), juce::String ("an earlier render"));
        EXPECT_EQ (fileNames().joinIntoString (" "), juce::String ("kept.wav"));
    }
}

// The 32-bit float header other readers expect: an 18-byte fmt chunk with its extension
// size, and a fact chunk with the frame count; the data as the processor gave it.
TEST_F (RenderFiles, FloatOutputHasTheHeaderFloatReadersExpect)
{
    RenderSettings settings;
    settings.output = folder.getChildFile ("float.wav");
    const auto result = render (settings);
    ASSERT_TRUE (result.succeeded) << result.error;

    juce::MemoryBlock file;
    ASSERT_TRUE (settings.output.loadFileAsData (file));
    const auto* bytes = static_cast<const unsigned char*> (file.getData());
    const auto u16 = [bytes] (size_t at) { return (juce::uint32) bytes[at] | ((juce::uint32) bytes[at + 1] << 8); };
    const auto u32 = [u16] (size_t at) { return u16 (at) | (u16 (at + 2) << 16); };

    ASSERT_GT (file.getSize(), 12u);
    EXPECT_EQ (juce::String ((const char*) bytes, 4), "RIFF");
    EXPECT_EQ (u32 (4), file.getSize() - 8);

    std::map<std::string, size_t> chunkAt;
    for (size_t at = 12; at + 8 <= file.getSize(); at += 8 + u32 (at + 4) + (u32 (at + 4) & 1))
        chunkAt[std::string ((const char*) bytes + at, 4)] = at;

    ASSERT_EQ (chunkAt.count ("fmt "), 1u);
    ASSERT_EQ (chunkAt.count ("fact"), 1u);
    ASSERT_EQ (chunkAt.count ("data"), 1u);
    const auto fmt = chunkAt["fmt "] + 8, fact = chunkAt["fact"] + 8, data = chunkAt["data"] + 8;

    EXPECT_EQ (u32 (fmt - 4), 18u);
    EXPECT_EQ (u16 (fmt), 3u);          // IEEE float
    EXPECT_EQ (u16 (fmt + 2), 2u);      // channels
    EXPECT_EQ (u32 (fmt + 4), 48000u);  // rate
    EXPECT_EQ (u32 (fmt + 8), 48000u * 8); // bytes a second
    EXPECT_EQ (u16 (fmt + 12), 8u);     // bytes a frame
    EXPECT_EQ (u16 (fmt + 14), 32u);    // bits
    EXPECT_EQ (u16 (fmt + 16), 0u);     // no more of the extension
    EXPECT_EQ (u32 (fact - 4), 4u);
    EXPECT_EQ (u32 (fact), (juce::uint32) result.samplesWritten);
    EXPECT_EQ (u32 (data - 4), (juce::uint32) result.samplesWritten * 8);
    EXPECT_EQ (data + u32 (data - 4), file.getSize());

    // The samples as they are: the peak the render reports is the file's.
    const auto output = readWav (settings.output);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (result.outputPeak, output->getMagnitude (0, output->getNumSamples()));
}

namespace
{
struct HeaderSizeRow
{
    const char* name;
    std::uint64_t frames;
    bool rf64;
};

class FloatWavHeaderSize : public testing::TestWithParam<HeaderSizeRow>
{
};
} // namespace

// A render whose sizes do not fit 32 bits is written as RF64, in the same header bytes.
TEST_P (FloatWavHeaderSize, FitsTheSizesOrBecomesRf64)
{
    const auto& row = GetParam();
    const auto header = floatWavHeader (44100, row.frames);
    const auto read = [&header] (size_t at, int bytes) {
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | header[at + (size_t) i];
        return value;
    };
    const auto dataBytes = row.frames * 8;
    const auto riffBody = header.size() - 8 + dataBytes;

    EXPECT_EQ (std::string ((const char*) header.data(), 4), row.rf64 ? "RF64" : "RIFF");
    EXPECT_EQ (std::string ((const char*) header.data() + 12, 4), row.rf64 ? "ds64" : "JUNK");
    EXPECT_EQ (read (16, 4), 28u);
    EXPECT_EQ (std::string ((const char*) header.data() + header.size() - 8, 4), "data");

    if (row.rf64)
    {
        EXPECT_EQ (read (4, 4), 0xffffffffu);
        EXPECT_EQ (read (20, 8), riffBody);
        EXPECT_EQ (read (28, 8), dataBytes);
        EXPECT_EQ (read (36, 8), row.frames);
        EXPECT_EQ (read (header.size() - 4, 4), 0xffffffffu);
    }
    else
    {
        EXPECT_EQ (read (4, 4), riffBody);
        EXPECT_EQ (read (header.size() - 4, 4), dataBytes);
    }
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    FloatWavHeaderSize,
    testing::Values (HeaderSizeRow { "Empty", 0, false }, HeaderSizeRow { "OneFrame", 1, false },
                     // The largest RIFF body 32 bits hold, and one frame past it.
                     HeaderSizeRow { "LargestPlainFile", (0xffffffffu - (floatWavHeaderBytes - 8)) / 8, false },
                     HeaderSizeRow { "OneFrameMore", (0xffffffffu - (floatWavHeaderBytes - 8)) / 8 + 1, true },
                     HeaderSizeRow { "Hours", std::uint64_t (768000) * 3600 * 4, true }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST_F (RenderFiles, OutputNameAsLongAsTheFileSystemAllows)
{
    const auto name = juce::String::repeatedString ("n", NAME_MAX - 4) + ".wav";
    RenderSettings settings;
    settings.output = folder.getChildFile (name);
    const auto result = render (settings);

    ASSERT_TRUE (result.succeeded) << result.error;
    EXPECT_EQ (fileNames().joinIntoString (" "), name);
}
