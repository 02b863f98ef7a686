// The render tool reading files too large to write in a test (made sparse: holes read as
// zeros and take no disk space), and files whose reads fail as a failing disk's do.
#include <gtest/gtest.h>
#include "RenderTestSupport.h"
#include "WavInput.h"
#include <cstddef>
#include <cstring>
#include <linux/audit.h>
#include <sys/syscall.h>

using namespace tamsel::render;
using namespace tamsel::test;

namespace
{
constexpr std::uint64_t fourGiB = std::uint64_t (1) << 32;

class WavInputFiles : public testing::Test
{
protected:
    juce::File folder = juce::File::createTempFile ("tamsel-wav-input-test");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

// A plain RIFF file of a mono PCM recording longer than a 32-bit size can say, as a
// recorder that does not switch to RF64 leaves it: its RIFF and data sizes are the true
// ones modulo 4 GiB.
struct WrappedRow
{
    const char* name;
    int bits;
    std::uint64_t samplesBytes;       // the data chunk's true size
    std::uint64_t samplesBytesInFile; // what the file holds of it
    bool riffSizeUnknown = false;     // 0xFFFFFFFF instead of the wrapped size
    bool listBefore = false;          // a LIST chunk of 26 bytes before the data
    bool listAfter = false;           // one of 100 bytes after it, inside the RIFF size
    std::uint64_t bytesAfterRiff = 0; // more that no chunk accounts for
    juce::int64 frames, framesAnnounced;
    const char* damage; // the warning, empty for none
};

class WrappedSizes : public WavInputFiles, public testing::WithParamInterface<WrappedRow>
{
};

void putLe32 (juce::MemoryOutputStream& out, std::uint64_t value)
{
    out.writeInt ((int) (std::uint32_t) (value & 0xffffffff));
}

// Writes the file: its chunk headers, holes for the samples, and the bytes of the last
// frame the render is to read set to a value that is no silence, so that reading it back
// shows where the samples were read to.
juce::File writeSparse (const juce::File& file, const WrappedRow& row)
{
    const auto padBytes = row.samplesBytes & 1;
    const auto listBeforeBytes = row.listBefore ? 8 + 26 : 0;
    const auto dataStart = (std::uint64_t) (12 + 24 + listBeforeBytes + 8);
    const auto wholeSize = dataStart + row.samplesBytes + padBytes + (row.listAfter ? 8 + 100 : 0);

    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    putLe32 (header, row.riffSizeUnknown ? 0xffffffff : wholeSize - 8);
    header.write ("WAVE", 4);
    header.write ("fmt ", 4);
    header.writeInt (16);
    header << formatChunk (1, 1, 48000, row.bits).body;

    if (row.listBefore)
    {
        header.write ("LIST", 4);
        header.writeInt (26);
        header.writeRepeatedByte ('x', 26);
    }

    header.write ("data", 4);
    putLe32 (header, row.samplesBytes);

    const auto path = file.getFullPathName().toStdString();
    const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE (fd, 0);
    const auto fileSize = row.samplesBytesInFile == row.samplesBytes ? wholeSize + row.bytesAfterRiff : dataStart + row.samplesBytesInFile;
    EXPECT_EQ (::pwrite (fd, header.getData(), header.getDataSize(), 0), (ssize_t) header.getDataSize());
    EXPECT_EQ (::ftruncate (fd, (off_t) fileSize), 0);

    if (row.listAfter)
        EXPECT_EQ (::pwrite (fd, "LIST\x64\0\0\0", 8, (off_t) (dataStart + row.samplesBytes + padBytes)), 8);

    const auto frameBytes = (std::uint64_t) row.bits / 8;
    const unsigned char loud[] = { 0x7f, 0x7f };
    EXPECT_EQ (::pwrite (fd, loud, frameBytes, (off_t) (dataStart + (std::uint64_t) (row.frames - 1) * frameBytes)), (ssize_t) frameBytes);
    ::close (fd);
    return file;
}
} // namespace

TEST_P (WrappedSizes, AreReadToTheEndOrSaySoWithoutReadingTheSamples)
{
    const auto& row = GetParam();
    WavInput input;
    ASSERT_EQ (input.open (writeSparse (folder.getChildFile ("long.wav"), row)), juce::String());

    EXPECT_EQ (input.length(), row.frames);
    EXPECT_EQ (input.announcedLength(), row.framesAnnounced);
    EXPECT_FALSE (input.lengthUnknown());
    EXPECT_EQ (input.damage(), juce::String (row.damage));

    // The last frame is the one written, the one before it a hole's zeros.
    juce::AudioBuffer<float> block (2, 2);
    ASSERT_TRUE (input.read (block, row.frames - 2, 2)) << input.readFailure();
    EXPECT_NE (block.getSample (0, 0), block.getSample (0, 1));
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    WrappedSizes,
    testing::Values (
        WrappedRow { "BothSizesWrappedThreeTimes", 16, 3 * fourGiB + 96000, 3 * fourGiB + 96000, false, false, false, 0,
                     (juce::int64) (3 * fourGiB + 96000) / 2, (juce::int64) (3 * fourGiB + 96000) / 2,
                     "its data size (96000 bytes) wrapped past 4 GiB; read its samples to the end of the file" },
        WrappedRow { "DataSizeWrappedRiffSizeUnknown", 16, fourGiB + 96000, fourGiB + 96000, true, false, false, 0,
                     (juce::int64) (fourGiB + 96000) / 2, (juce::int64) (fourGiB + 96000) / 2,
                     "its data size (96000 bytes) wrapped past 4 GiB; read its samples to the end of the file" },
        WrappedRow { "WrappedAfterAList", 16, fourGiB + 96000, fourGiB + 96000, false, true, false, 0,
                     (juce::int64) (fourGiB + 96000) / 2, (juce::int64) (fourGiB + 96000) / 2,
                     "its data size (96000 bytes) wrapped past 4 GiB; read its samples to the end of the file" },
        // The pad byte after samples of odd size ends the file; it is no sample.
        WrappedRow { "WrappedOddSizeWithItsPadByte", 8, fourGiB + 4001, fourGiB + 4001, false, false, false, 0,
                     (juce::int64) (fourGiB + 4001), (juce::int64) (fourGiB + 4001),
                     "its data size (4001 bytes) wrapped past 4 GiB; read its samples to the end of the file" },
        // No whole number of 4 GiB reaches the end: what the header gives is read, and the
        // gigabytes no chunk accounts for are named.
        WrappedRow { "WrappedThenCut", 16, fourGiB + 96000, fourGiB + 50000, false, false, false, 0, 48000, 48000,
                     "its last 4294921296 bytes are in no chunk (a size that wrapped past 4 GiB?); read the samples its header gives" },
        WrappedRow { "WrappedWithAChunkAfter", 16, fourGiB + 96000, fourGiB + 96000, false, false, true, 0, 48000, 48000,
                     "its last 4294967296 bytes are in no chunk (a size that wrapped past 4 GiB?); read the samples its header gives" },
        // Below 4 GiB, bytes after the RIFF chunk are left alone as they always were.
        WrappedRow { "SmallFileWithBytesAfterItsRiff", 16, 96000, 96000, false, false, false, 1 << 20, 48000, 48000, "" }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
#if defined(__x86_64__)
constexpr std::uint32_t thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t thisArchitecture = 0;
#endif

// A read that fails with the given error: a pread64 of exactly `bytes` bytes at `offset`,
// which nothing but the tool's own reads of the input asks for.
struct ReadFailureRow
{
    const char* name;
    std::uint32_t offset, bytes;
    int error;
    const char* message;
};

class ReadFailure : public WavInputFiles, public testing::WithParamInterface<ReadFailureRow>
{
};

constexpr std::uint32_t argumentLow (int index)
{
    return (std::uint32_t) (offsetof (seccomp_data, args) + 8 * (std::size_t) index);
}
} // namespace

TEST_P (ReadFailure, SaysTheSystemsReasonAndWritesNothing)
{
    const auto& row = GetParam();

    if (thisArchitecture == 0)
        GTEST_SKIP() << "no seccomp architecture number for this machine";

    // 20000 mono 16-bit frames: a 40044-byte file, whose chunks are read in one pread of
    // all of it and whose samples in one of 40000 bytes at byte 44.
    juce::MemoryBlock samples (40000);
    samples.fillWith (0x21);
    const auto bytes = riffFile ({ formatChunk (1, 1, 48000, 16), { "data", samples } });
    const auto input = folder.getChildFile ("in.wav");
    ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

    sock_filter code[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, (std::uint32_t) offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 0, 7),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, (std::uint32_t) offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_pread64, 0, 5),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, argumentLow (2)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, row.bytes, 0, 3),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, argumentLow (3)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, row.offset, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (std::uint32_t) row.error),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter { (unsigned short) std::size (code), code };

    const auto output = folder.getChildFile ("out.wav");
    const auto run = runRenderLimited ({ "-d", "16", "-o", output.getFullPathName(), input.getFullPathName() }, 20,
                                       std::uint64_t (1) << 30, std::nullopt, &filter);

    EXPECT_TRUE (run.exitedWith (1)) << run.describe();
    EXPECT_EQ (run.standardError, "tamsel-render: " + juce::String (row.message) + juce::String (std::strerror (row.error)) + "\n");
    EXPECT_FALSE (output.exists());
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    ReadFailure,
    testing::Values (
        // Not "too short": the file is long enough, the disk failed.
        ReadFailureRow { "InTheChunks", 0, 40044, EIO, "in.wav: cannot read it at byte 0: " },
        ReadFailureRow { "InTheSamples", 44, 40000, EIO, "reading in.wav failed at sample 0: " },
        ReadFailureRow { "InTheSamplesOnAStaleMount", 44, 40000, ESTALE, "reading in.wav failed at sample 0: " }),
    [] (const auto& row) { return std::string (row.param.name); });
