// The street model's output for a fixed input, held to recorded bits. The model's float
// rounding and the order of every sum are fixed; a fused multiply-add, fast-math or a
// reordered sum changes these samples, while the optimisation level must not. The
// recording was made with glibc's libm on x86-64; another libm may round a design value
// differently and then needs its own recording. Each recording is held by the scalar model,
// which defines the output and runs on every machine, and by each span kernel this
// processor has.
#include "StreetInstructionSet.h"
#include "StreetTestSupport.h"

#include <cstring>

namespace
{
struct RecordedRow
{
    const char* name;
    double sampleRate, fromDistance, toDistance;
    int numInputChannels, blockSize;
    uint64_t outputHash;
};

void PrintTo (const RecordedRow& row, std::ostream* out)
{
    *out << row.name;
}

const RecordedRow recordedRows[] = {
    { "stereo_48k_gliding_12_to_70m", 48000.0, 12.0, 70.0, 2, 512, 0x0c7a083e01d0bce8ull },
    { "mono_44k1_at_80m", 44100.0, 80.0, 80.0, 1, 100, 0x2e37788240ca456cull },
    { "stereo_96k_gliding_30_to_8m", 96000.0, 30.0, 8.0, 2, 4096, 0xe2fde28e216bad5dull },
    // The lowest rate whose designs are the closed-form rules, and another below 44.1 kHz.
    { "stereo_16k_gliding_8_to_80m", 16000.0, 8.0, 80.0, 2, 333, 0xffc8b0b804b48c06ull },
    { "mono_22k05_gliding_80_to_16m", 22050.0, 80.0, 16.0, 1, 64, 0x4b7a247a1f56f59cull },
};

// FNV-1a over the bits of every output sample, left then right.
uint64_t hashOf (const streettest::StereoBuffer& buffer)
{
    uint64_t hash = 1469598103934665603ull;
    auto add = [&hash] (float x) {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        hash = (hash ^ bits) * 1099511628211ull;
    };
    for (size_t i = 0; i < buffer.left.size(); ++i)
    {
        add (buffer.left[i]);
        add (buffer.right[i]);
    }
    return hash;
}
} // namespace

class StreetModelOutput : public ::testing::TestWithParam<std::tuple<RecordedRow, street::InstructionSet>>
{
};

TEST_P (StreetModelOutput, MatchesTheRecordedSamples)
{
    const auto& [row, set] = GetParam();
    if (! street::canRun (set))
        GTEST_SKIP() << street::nameOf (set) << " is not available on this processor";
    StreetModel model;
    ASSERT_TRUE (model.useInstructionSet (set));
    model.setTargetDistanceMetres (row.fromDistance);
    model.prepare (row.sampleRate);
    model.setTargetDistanceMetres (row.toDistance);

    // One second of noise from a linear congruential generator (seed 1), exact in float.
    streettest::StereoBuffer buffer ((size_t) row.sampleRate);
    uint32_t state = 1;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) * 0x1p-24f - 0.5f;
    };
    for (size_t i = 0; i < buffer.left.size(); ++i)
    {
        buffer.left[i] = next();
        buffer.right[i] = next();
    }

    streettest::processInBlocks (model, buffer, row.blockSize, row.numInputChannels);
    EXPECT_EQ (hashOf (buffer), row.outputHash) << std::hex << "0x" << hashOf (buffer);
}

INSTANTIATE_TEST_SUITE_P (Recordings,
                          StreetModelOutput,
                          ::testing::Combine (::testing::ValuesIn (recordedRows), ::testing::Values (street::InstructionSet::scalar, street::InstructionSet::sse2, street::InstructionSet::avx2)),
                          [] (const auto& info) { return std::string (std::get<0> (info.param).name) + "_" + street::nameOf (std::get<1> (info.param)); });
