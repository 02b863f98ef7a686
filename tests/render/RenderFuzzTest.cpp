// tamsel-render over WAV files mutated by class: sizes, order, empty and odd chunks,
// metadata chunks with huge sizes, extreme rates, bit depths, channel counts and frame
// sizes, RIFF sizes that end before the chunks. Every file goes through what the tool's
// main does (its arguments, the render and the report of how it ended) in this process,
// on a 1 MB stack under a memory and a time limit; each class has the exit status and
// message it must give, and a refused file leaves nothing written.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include "RenderReport.h"
#include "RenderTestSupport.h"
#include "StateBlockSupport.h"
#include <cmath>
#include <random>

using namespace tamsel::test;

namespace
{
// A fixed seed makes every run produce the same files, and the trace prints the seed so a failing
// case can be found again.
constexpr std::uint32_t fuzzSeed = 20261217;
// With 18 classes this gives 360 mutated files in total.
constexpr int casesPerClass = 20;

// Each ID is four characters, with a trailing space where the name is shorter.
const char* const metadataIds[] = { "cue ", "smpl", "inst", "bext", "LIST", "acid", "iXML", "JUNK", "fact", "PAD ", "id3 " };

// count is the number of classes and bounds the test's loop. The order here must match the order
// of the names table in mutationName.
enum class Mutation
{
    emptyChunk,
    oddChunk,
    hugeMetadataChunk,
    hugeFormatChunk,
    dataBeforeFormat,
    twoDataChunks,
    cutBeforeSamples,
    cutInsideSamples,
    rateOutsideRange,
    rateInsideRange,
    channelCount,
    bitDepth,
    chunkSizeNoise,
    headerByteNoise,
    unpaddedOddChunk,
    lengthNeverWritten,
    blockAlign,
    riffSizeEndsEarly,
    count
};

const char* mutationName (Mutation mutation)
{
    const char* const names[] = { "empty chunk", "odd chunk", "huge metadata chunk", "huge fmt chunk", "data before fmt",
                                  "two data", "cut before samples", "cut inside samples", "rate outside range",
                                  "rate inside range", "channel count", "bit depth", "chunk size noise", "header byte noise",
                                  "unpadded odd chunk", "length never written", "block align", "riff size ends early" };
    // The cast indexes the table by enumerator, so the names must stay in the enum's order.
    return names[(int) mutation];
}

// What a run must end with: an exit status (-1: 0, 1 or 3, any of them) and, for a
// refusal, one of the messages that say why.
struct Expectation
{
    // -1 means any of 0, 1 or 3 will do, for classes whose damage is random.
    int exitCode = 0;
    juce::StringArray messages;
    // -1 leaves the output length unchecked.
    juce::int64 framesRendered = -1; // for 0 and 3, when known
};

// A refusal always means exit status 1. Any one of the messages is enough.
void refuse (Expectation& expected, juce::StringArray messages)
{
    expected.exitCode = 1;
    expected.messages = std::move (messages);
}

class Fuzzer
{
public:
    explicit Fuzzer (std::uint32_t seed)
        : random (seed) {}

    // This draws uniformly from 0 to limit - 1, so limit has to be at least 1.
    std::uint32_t below (std::uint32_t limit) { return std::uniform_int_distribution<std::uint32_t> (0, limit - 1) (random); }
    std::uint32_t any() { return (std::uint32_t) random(); }

    // A valid file to start from: a few frames of random samples, some metadata around.
    void makeBase()
    {
        // 32 is listed twice: choice 3 gives 32-bit PCM (tag 1) and choice 4 gives 32-bit float
        // (tag 3).
        const int bitChoices[] = { 8, 16, 24, 32, 32 };
        const auto choice = below (5);
        bits = bitChoices[choice];
        formatTag = choice == 4 ? 3 : 1;
        channels = 1 + (int) below (2);
        // The rate falls between 1000 and 8000 Hz, and the frame count between 1 and 600.
        rateHz = 1000 + below (7001);
        frames = 1 + (int) below (600);

        // For example, 100 stereo 24-bit frames give 600 bytes of random samples.
        juce::MemoryBlock samples ((size_t) (frames * channels * bits / 8));
        for (size_t i = 0; i < samples.getSize(); ++i)
            samples[i] = (char) below (256);

        // The file starts as fmt followed by data. Up to two metadata chunks then land in random
        // places, which can be before fmt, between fmt and data, or after data.
        chunks = { formatChunk (formatTag, channels, rateHz, bits), { "data", samples } };

        for (auto metadata = below (3); metadata > 0; --metadata)
            insertAnywhere (metadataChunk (below (40)));
    }

    // Each class changes the chunks, the file's bytes or both.
    Expectation mutate (Mutation mutation, juce::MemoryBlock& file)
    {
        // Classes that change nothing here expect every base frame, exit 0 and no message.
        Expectation expected;
        expected.framesRendered = frames;

        // Metadata goes in before the rearranging, so chunk positions and the data offset already
        // count it. Byte damage comes last because it works on the assembled file.
        insertMetadata (mutation, expected);
        rearrangeChunks (mutation, expected);
        rewriteFormat (mutation, expected);

        file = riffFile (chunks, riffBytes);
        // The RIFF size is cleared after each file so that a size chosen by one class never
        // carries into the next case.
        riffBytes = -1;
        damageBytes (mutation, file, expected);
        return expected;
    }

    // This is public because the test works out the expected output length from the input rate.
    std::uint32_t rateHz = 0;

private:
    std::mt19937 random;
    std::vector<WavChunk> chunks;
    std::int64_t riffBytes = -1; // the body's size
    int formatTag = 1, channels = 1, bits = 16, frames = 0;

    // Metadata chunks of every size around the samples.
    void insertMetadata (Mutation mutation, Expectation& expected)
    {
        switch (mutation)
        {
            case Mutation::emptyChunk:
                insertAnywhere (metadataChunk (0));
                break;
            case Mutation::oddChunk:
                // This gives an odd body size from 1 to 119 bytes.
                insertAnywhere (metadataChunk (1 + 2 * below (60)));
                break;

            case Mutation::hugeMetadataChunk:
            {
                // Every size is far beyond any body made here, which stays under 64 bytes. The
                // list mixes the 32-bit extremes with sizes in the hundreds of thousands.
                const std::uint32_t sizes[] = { 0x7fffffff, 0xffffffff, 0xfffffff0, 0x80000000, 100000 + below (1000000) };
                auto chunk = metadataChunk (below (64));
                // The declared size now differs from the bytes actually written, so the header
                // claims more than the file holds.
                chunk.declaredBytes = sizes[below (5)];

            // After whole samples, a chunk that claims more than the file holds is cut
            // metadata: the samples render, with a warning that names it.
                if (const auto at = insertAnywhere (chunk); at < dataIndex())
                    refuse (expected, { "chunk claims" });
                else
                {
                    // This is a warning rather than a refusal: exit 3, with the message quoting
                    // the chunk's four-character ID.
                    expected.exitCode = 3;
                    expected.messages = { "\"" + juce::String (chunk.id) + "\" chunk after the samples is cut short" };
                }
                break;
            }

            case Mutation::unpaddedOddChunk:
            {
                auto chunk = metadataChunk (1 + 2 * below (60));
                // It is marked unpadded. This class, like the empty and odd chunk classes, leaves
                // the expectation alone, so the file must render in full with exit 0.
                chunk.padded = false;
                insertAnywhere (chunk);
                break;
            }

            default:
                break;
        }
    }

    // Chunks out of order, twice, or with sizes that do not hold: in the chunk or the RIFF header.
    void rearrangeChunks (Mutation mutation, Expectation& expected)
    {
        switch (mutation)
        {
            case Mutation::hugeFormatChunk:
                // The result runs from 0x10000 to 0xffffffff, far past the fmt chunk's real body.
                chunks[formatIndex()].declaredBytes = 0x10000 + (std::int64_t) below (0xffff0000u);
                refuse (expected, { "\"fmt \" chunk claims" });
                break;

            case Mutation::dataBeforeFormat:
                // Swapping puts the data chunk ahead of its fmt chunk.
                std::swap (chunks[formatIndex()], chunks[dataIndex()]);
                refuse (expected, { "data chunk comes before its fmt chunk" });
                break;

            case Mutation::twoDataChunks:
                // The copy goes into any slot from just after the original data chunk to the very
                // end.
                chunks.insert (chunks.begin() + (std::ptrdiff_t) (dataIndex() + 1 + below ((std::uint32_t) (chunks.size() - dataIndex()))), chunks[dataIndex()]);
                refuse (expected, { "more than one data chunk" });
                break;

            case Mutation::chunkSizeNoise:
                // One random chunk gets an arbitrary 32-bit size. The outcome can't be predicted,
                // so any of the three statuses is accepted.
                chunks[below ((std::uint32_t) chunks.size())].declaredBytes = any();
                expected.exitCode = -1;
                break;

            case Mutation::lengthNeverWritten:
                leaveLengthUnwritten (expected);
                break;

            case Mutation::riffSizeEndsEarly:
            // Anywhere from inside "WAVE" to before the data chunk's header ends; 0 means "unknown".
                riffBytes = 1 + (std::int64_t) below ((std::uint32_t) offsetOfData() - 1);
                expected.exitCode = 3;
                // The message must quote the exact RIFF size that was chosen.
                expected.messages = { "its RIFF size (" + juce::String (riffBytes) + " bytes) ends before its chunks do; read them to the end of the file" };
                break;

            default:
                break;
        }
    }

    // What a recorder killed before it came back to its header leaves: the data
    // runs to the end of the file, with sizes that do not say so.
    void leaveLengthUnwritten (Expectation& expected)
    {
        // Every chunk after the data is dropped, so the samples really do run to the end of the
        // file.
        chunks.resize (dataIndex() + 1);
        const std::uint32_t dataSizes[] = { 0, 0xffffffff };
        // The data size is either 0 or 0xffffffff.
        chunks.back().declaredBytes = dataSizes[below (2)];
        const std::int64_t riffSizes[] = { 0, 0xffffffff, (std::int64_t) offsetOfData() };
        // The RIFF size is 0, 0xffffffff, or the data chunk's file offset.
        riffBytes = riffSizes[below (3)];

        // The pad byte after odd sample data is read as a sample too.
        const auto bytesAfterHeader = chunks.back().body.getSize() + (chunks.back().body.getSize() & 1);
        const auto frameBytes = (size_t) (channels * bits / 8);
        expected.exitCode = 3;
        expected.framesRendered = (juce::int64) (bytesAfterHeader / frameBytes);
        expected.messages = { "its header gives no length; rendered its " + juce::String (expected.framesRendered) + " samples to the end of the file" };
    }

    // Rates, channel counts, bit depths and block aligns the fmt chunk may claim.
    void rewriteFormat (Mutation mutation, Expectation& expected)
    {
        switch (mutation)
        {
            case Mutation::rateOutsideRange:
            {
                // Every choice lies below 1000 or above 768000 Hz: 0, up to 999, 768001 up to
                // 0xfffffffe, or 0xffffffff.
                const std::uint32_t rates[] = { 0, below (1000), 768001 + below (0xffffffffu - 768001), 0xffffffff };
                rateHz = rates[below (4)];
                chunks[formatIndex()] = formatChunk (formatTag, channels, rateHz, bits);
                refuse (expected, { juce::String (rateHz) + " Hz is outside the rates Tamsel runs at" });
                break;
            }

            case Mutation::rateInsideRange:
                // Unlike the base rates of 1000–8000, these reach up to 16000 Hz. Nothing else
                // changes, so a full render with exit 0 is expected.
                rateHz = 1000 + below (15001);
                chunks[formatIndex()] = formatChunk (formatTag, channels, rateHz, bits);
                break;

            case Mutation::channelCount:
            {
                // The channel count is 0 or anything from 3 to 65535. Offset 2 of a WAV fmt body
                // is the 16-bit channel count.
                const auto count = below (2) == 0 ? 0 : 3 + below (65533);
                setFormatField (2, count);
                refuse (expected, { juce::String (count) + " channels; only mono and stereo" });
                break;
            }

            case Mutation::bitDepth:
            {
                auto depth = below (65536);
                // Depths are redrawn until they are none of 8, 16, 24 or 32; 0 can still come up.
                // Offset 14 is bits per sample.
                while (depth == 8 || depth == 16 || depth == 24 || depth == 32)
                    depth = below (65536);
                setFormatField (14, depth);
                // Tag 3 files are described as float and all others as PCM.
                refuse (expected, { juce::String (depth) + "-bit " + (formatTag == 3 ? "float" : "PCM") + " is not supported" });
                break;
            }

            case Mutation::blockAlign:
            {
                // blockAlign, at offset 12, is redrawn until it differs from the true frame size,
                // which is 6 for stereo 24-bit.
                const auto frameBytes = (std::uint32_t) (channels * bits / 8);
                auto align = below (65536);
                while (align == frameBytes)
                    align = below (65536);
                setFormatField (12, align);
                // Only the start of the message is checked.
                refuse (expected, { "its fmt chunk gives a blockAlign of " + juce::String (align) + ", but " });
                break;
            }

            default:
                break;
        }
    }

    // Files cut short, and header bytes overwritten.
    void damageBytes (Mutation mutation, juce::MemoryBlock& file, Expectation& expected)
    {
        // The samples begin after the data chunk's 8-byte header.
        const auto samplesStart = offsetOfData() + 8;

        if (mutation == Mutation::cutBeforeSamples)
        {
            // The file is cut somewhere before the first sample byte. Where the cut falls decides
            // which check trips, so any of three messages is accepted.
            file.setSize (below ((std::uint32_t) samplesStart));
            refuse (expected, { "not a WAV file", "chunk claims", "ends before its" });
        }
        else if (mutation == Mutation::cutInsideSamples)
        {
            const auto frameBytes = channels * bits / 8;
            const auto framesLeft = (int) below ((std::uint32_t) frames);
            // The file keeps framesLeft whole frames and part of the next. With 10 frames left and
            // 4-byte frames, 40 to 43 sample bytes remain, and 10 frames are expected.
            file.setSize (samplesStart + (size_t) (framesLeft * frameBytes) + below ((std::uint32_t) frameBytes));
            expected.exitCode = 3;
            expected.messages = { "ends after " + juce::String (framesLeft) + " of " + juce::String (frames) + " samples" };
            expected.framesRendered = framesLeft;
        }
        else if (mutation == Mutation::headerByteNoise)
        {
            // One to four random bytes before the samples are overwritten. This can hit anything,
            // so any status is accepted.
            for (auto changes = 1 + below (4); changes > 0; --changes)
                file[below ((std::uint32_t) samplesStart)] = (char) below (256);

            expected.exitCode = -1;
        }
    }

    WavChunk metadataChunk (std::uint32_t bytes)
    {
        juce::MemoryBlock body (bytes);
        for (size_t i = 0; i < body.getSize(); ++i)
            body[i] = (char) below (256);
        // Each call picks a random ID from the list and fills the body with random bytes.
        return { metadataIds[below (std::size (metadataIds))], body };
    }

    size_t indexOf (const char* id) const
    {
        for (size_t i = 0; i < chunks.size(); ++i)
            if (chunks[i].id == id)
                return i;
        // If no chunk has the ID, the answer falls back to 0.
        return 0;
    }

    size_t formatIndex() const { return indexOf ("fmt "); }
    size_t dataIndex() const { return indexOf ("data"); }

    // Where it went.
    size_t insertAnywhere (const WavChunk& chunk)
    {
        // The index runs from 0 to size, so the chunk can go before the first chunk or after the
        // last.
        const auto index = below ((std::uint32_t) chunks.size() + 1);
        chunks.insert (chunks.begin() + (std::ptrdiff_t) index, chunk);
        return index;
    }

    // This writes a 16-bit little-endian field, low byte first. The upper 16 bits of value are
    // dropped.
    void setFormatField (size_t offset, std::uint32_t value)
    {
        auto& body = chunks[formatIndex()].body;
        body[offset] = (char) (value & 0xff);
        body[offset + 1] = (char) (value >> 8);
    }

    // The offset starts after the 12-byte RIFF header ("RIFF", size, "WAVE"). Each earlier chunk
    // then adds its 8-byte header, its real body size and a pad byte if odd; a 16-byte fmt body
    // before data gives 36.
    size_t offsetOfData() const
    {
        size_t offset = 12;
        for (size_t i = 0; i < dataIndex(); ++i)
            offset += 8 + chunks[i].body.getSize() + (chunks[i].body.getSize() & 1);
        return offset;
    }
};

// This lists files and folders at the top level only, sorted, so the test can confirm nothing else
// was written.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::findDirectories, false, "*"))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (RenderFuzz, EveryMutatedFileEndsAsItsClassSays)
{
    // The temporary file's unused name is used as a folder.
    const auto folder = juce::File::createTempFile ("tamsel-render-fuzz");
    ASSERT_TRUE (folder.createDirectory());
    const auto input = folder.getChildFile ("mutated.wav"), output = folder.getChildFile ("out.wav");
    Fuzzer fuzzer (fuzzSeed);

    for (int classIndex = 0; classIndex < (int) Mutation::count; ++classIndex)
    {
        for (int i = 0; i < casesPerClass; ++i)
        {
            const auto mutation = (Mutation) classIndex;
            SCOPED_TRACE (juce::String ("seed ") + juce::String (fuzzSeed) + ", class \"" + mutationName (mutation) + "\", case " + juce::String (i));

            fuzzer.makeBase();
            juce::MemoryBlock bytes;
            const auto expected = fuzzer.mutate (mutation, bytes);
            output.deleteFile();
            ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

            tamsel::render::ToolReport report;
            runHostileInput (std::string (mutationName (mutation)) + " case " + std::to_string (i), [&] {
                // The arguments are the same ones the tool would get: distance 16, block 1024, the
                // output file and the mutated input.
                const auto parsed = tamsel::render::parseArguments ({ "-d", "16", "-b", "1024", "-o", output.getFullPathName(), input.getFullPathName() });
                // A failed parse is reported just as the tool reports bad arguments.
                report = parsed.settings ? tamsel::render::reportRender (*parsed.settings, tamsel::render::render (*parsed.settings), 0)
                                         : tamsel::render::reportArguments (parsed);
            });

            const auto code = report.exitStatus;
            const auto message = report.standardError.trimEnd();
            const auto described = "exit " + juce::String (code) + ": " + message;

            if (expected.exitCode >= 0)
                EXPECT_EQ (code, expected.exitCode) << described;
            else
                EXPECT_TRUE (code == 0 || code == 1 || code == 3) << described;

            // Whatever happens, the report must fit on a single line.
            EXPECT_EQ (message.indexOfChar ('\n'), -1) << "one line at most: " << message;

            if (! expected.messages.isEmpty())
            {
                bool said = false;
                for (const auto& text : expected.messages)
                    said = said || message.contains (text);
                EXPECT_TRUE (said) << message << "\nexpected one of: " << expected.messages.joinIntoString (" | ");
            }

            if (code == 1)
            {
                // A refusal names the tool and the input's file name, not its full path. Only the
                // input may remain in the folder.
                EXPECT_TRUE (message.startsWith ("tamsel-render: mutated.wav: ")) << message;
                EXPECT_EQ (namesIn (folder).joinIntoString (" "), juce::String ("mutated.wav"));
                continue;
            }

            // Every other outcome must leave an output file behind.
            EXPECT_EQ (namesIn (folder).joinIntoString (" "), juce::String ("mutated.wav out.wav"));

            if (code == 0)
            {
                EXPECT_TRUE (message.isEmpty()) << message;
            }

            // Passing true hands the stream to the reader, which deletes it.
            std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (output.createInputStream().release(), true));
            ASSERT_NE (reader, nullptr);
            // The output is always stereo, whether the input had one channel or two.
            EXPECT_EQ (reader->numChannels, 2u);

            if (expected.exitCode >= 0 && expected.framesRendered >= 0)
            {
                // The output holds the rendered frames plus three seconds at the input rate,
                // rounded up. For example, 100 frames at 8000 Hz should give 24100.
                EXPECT_EQ (reader->lengthInSamples, expected.framesRendered + (juce::int64) std::ceil (3.0 * fuzzer.rateHz));
            }
        }
    }

    // The folder is removed only when the loop finishes, since a failed ASSERT returns from the
    // test early.
    folder.deleteRecursively();
}
