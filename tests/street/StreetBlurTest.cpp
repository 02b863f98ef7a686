// The Gaussian blurs as the signal path applies them, against their design: an impulse of
// height 1 through a blur leaves the blur's kernel itself in the ring behind it, tap for tap,
// since every other term of the sum is an exact zero. So the ring shows how many taps the
// path applied, their sum and their symmetry, on every signal path.
#include "StreetInstructionSet.h"
#include "StreetTestSupport.h"

#include <numeric>

using street::InstructionSet;

namespace
{
// The rings behind the pavement blur (left, right) and the wall echoes' blur, and the only
// place where these tests reach the model's private state.
struct BlurredRings
{
    const std::vector<float>& pavementLeft;
    const std::vector<float>& pavementRight;
    const std::vector<float>& echo;
};

BlurredRings blurredRings (const StreetModel& model)
{
    return { streetfields::signal (model).groundRing[0], streetfields::signal (model).groundRing[1], streetfields::signal (model).echoBlurRing };
}

struct BlurRow
{
    double sampleRate;
    int impulseAt; // the impulse's sample in the block: 30 puts it across the first control tick
};

void PrintTo (const BlurRow& row, std::ostream* out)
{
    *out << row.sampleRate << " Hz, impulse at " << row.impulseAt;
}

// The designed kernel: -3 dB at cutoffHz, half as long as `halfLengthSeconds` of the rate
// (at least one sample).
std::vector<float> designedKernel (double cutoffHz, double halfLengthSeconds, double sampleRate)
{
    std::vector<float> kernel;
    StreetModel::makeGaussianKernel (kernel, cutoffHz, std::max (1, (int) std::floor (sampleRate * halfLengthSeconds)), sampleRate);
    return kernel;
}

// The ring's slots from the impulse's on, as long as the kernel and a few slots more: the
// kernel, then silence.
void expectTheKernelInTheRing (const std::vector<float>& ring, int impulseAt, const std::vector<float>& kernel)
{
    const size_t taps = kernel.size();
    ASSERT_GE (ring.size(), (size_t) impulseAt + taps + 8);
    std::vector<float> applied (ring.begin() + impulseAt, ring.begin() + impulseAt + (long) taps + 8);

    EXPECT_EQ ((size_t) std::count_if (applied.begin(), applied.end(), [] (float x) { return x != 0.0f; }), taps) << "taps applied";
    for (size_t j = 0; j < taps; ++j)
        EXPECT_EQ (applied[j], applied[taps - 1 - j]) << "symmetry at tap " << j;
    EXPECT_NEAR (std::accumulate (applied.begin(), applied.end(), 0.0), 1.0, 1e-6) << "sum of the taps";
    for (size_t j = 0; j < taps; ++j)
        EXPECT_EQ (applied[j], kernel[j]) << "tap " << j << " against the design";
}
} // namespace

class StreetBlur : public ::testing::TestWithParam<std::tuple<BlurRow, InstructionSet>>
{
};

TEST_P (StreetBlur, AppliesEveryTapOfTheDesignedKernel)
{
    const auto& [row, set] = GetParam();
    if (! street::canRun (set))
        GTEST_SKIP() << street::nameOf (set) << " is not available on this processor";

    StreetModel model = streettest::preparedModel (row.sampleRate, 50.0, set);
    const auto pavementKernel = designedKernel (4000.0, 0.0001, row.sampleRate);
    const auto echoKernel = designedKernel (2000.0, 0.0002, row.sampleRate);

    // A mono impulse: the mid and both sides of the image are 1 at the impulse, 0 elsewhere.
    streettest::StereoBuffer block ((size_t) row.impulseAt + echoKernel.size() + 8);
    block.left[(size_t) row.impulseAt] = block.right[(size_t) row.impulseAt] = 1.0f;
    model.process (block.channels(), 2, (int) block.left.size());

    const BlurredRings rings = blurredRings (model);
    {
        SCOPED_TRACE ("pavement, left");
        expectTheKernelInTheRing (rings.pavementLeft, row.impulseAt, pavementKernel);
    }
    {
        SCOPED_TRACE ("pavement, right");
        expectTheKernelInTheRing (rings.pavementRight, row.impulseAt, pavementKernel);
    }
    {
        SCOPED_TRACE ("wall echoes");
        expectTheKernelInTheRing (rings.echo, row.impulseAt, echoKernel);
    }
}

INSTANTIATE_TEST_SUITE_P (Rows,
                          StreetBlur,
                          ::testing::Combine (::testing::Values (BlurRow { 8000.0, 0 }, BlurRow { 44100.0, 0 }, BlurRow { 48000.0, 0 }, BlurRow { 48000.0, 30 }, BlurRow { 96000.0, 30 },
                                                                 BlurRow { 192000.0, 5 }),
                                              ::testing::Values (InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2)),
                          [] (const auto& info) {
                              const auto& row = std::get<0> (info.param);
                              return "r" + streettest::nameFor (row.sampleRate) + "_impulse_at_" + std::to_string (row.impulseAt) + "_" + street::nameOf (std::get<1> (info.param));
                          });
