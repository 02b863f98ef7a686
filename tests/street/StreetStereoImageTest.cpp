// Where the street puts the wall echoes in the stereo image: wall 1, whose image lies 12 m
// across, is heard first and to the left; wall 2, 16 m across on the other side, later and to
// the right. A mono impulse leaves left and right equal until the first wall echo arrives, so
// the difference of the two channels holds the wall echoes alone.
#include "StreetInstructionSet.h"
#include "StreetTestSupport.h"

using street::InstructionSet;

namespace
{
struct ImageRow
{
    double sampleRate, distance;
};

void PrintTo (const ImageRow& row, std::ostream* out)
{
    *out << row.sampleRate << " Hz, " << row.distance << " m";
}

// Left minus right of a model's response to an impulse of height 1 on both inputs.
std::vector<double> sideOfImpulseResponse (const ImageRow& row, InstructionSet set, size_t length, long& firstDifference)
{
    StreetModel model = streettest::preparedModel (row.sampleRate, row.distance, set);
    streettest::StereoBuffer response (length);
    response.left[0] = response.right[0] = 1.0f;
    streettest::processInBlocks (model, response, 256);

    firstDifference = streettest::firstDifference (response.left, response.right);
    std::vector<double> side (length);
    for (size_t i = 0; i < length; ++i)
        side[i] = (double) response.left[i] - (double) response.right[i];
    return side;
}
} // namespace

class StreetStereoImage : public ::testing::TestWithParam<std::tuple<ImageRow, InstructionSet>>
{
protected:
    void SetUp() override
    {
        if (! street::canRun (std::get<1> (GetParam())))
            GTEST_SKIP() << street::nameOf (std::get<1> (GetParam())) << " is not available on this processor";
    }
};

TEST_P (StreetStereoImage, TheNearerWallIsHeardFirstOnTheLeftTheOtherLaterOnTheRight)
{
    const auto& [row, set] = GetParam();
    const StreetTargets t = streettest::preparedModel (row.sampleRate, row.distance).computeTargets (row.distance);
    const double blurReach = 0.0002 * row.sampleRate + 2.0; // the echo blur's half length, and the cubic read's reach
    long firstDifference = -1;
    const auto side = sideOfImpulseResponse (row, set, (size_t) (t.wallDelay[1] + 0.01 * row.sampleRate), firstDifference);

    // Nothing but the wall echoes tells left from right, and wall 1 arrives first.
    EXPECT_GE ((double) firstDifference, t.wallDelay[0] - blurReach);
    EXPECT_LE ((double) firstDifference, t.wallDelay[0] + 1.0);

    // Around each echo's arrival the side signal leans to the echo's side, wall 1 to the left
    // and wall 2 to the right, each by its gain and pan: the two leans stand as the two
    // echoes' gains times the differences of their pans (the output's shelves and gain, the
    // same for both, fall out).
    double lean[2] = {}, expected[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        const auto from = (size_t) (t.wallDelay[k] - blurReach);
        const auto to = (size_t) (t.wallDelay[k] + 0.001 * row.sampleRate);
        for (size_t i = from; i < to; ++i)
            lean[k] += side[i];
        expected[k] = (double) t.wallGain[k] * ((double) t.wallLeft[k] - (double) t.wallRight[k]);
    }
    EXPECT_GT (lean[0], 0.0) << "wall 1 leans left";
    EXPECT_LT (lean[1], 0.0) << "wall 2 leans right";
    EXPECT_NEAR ((lean[0] / lean[1]) / (expected[0] / expected[1]), 1.0, 0.1) << "leans " << lean[0] << " and " << lean[1];
}

INSTANTIATE_TEST_SUITE_P (Rows,
                          StreetStereoImage,
                          ::testing::Combine (::testing::Values (ImageRow { 48000.0, 8.0 }, ImageRow { 48000.0, 16.0 }, ImageRow { 48000.0, 25.0 }, ImageRow { 48000.0, 35.36 },
                                                                 ImageRow { 48000.0, 50.0 }, ImageRow { 48000.0, 80.0 }, ImageRow { 44100.0, 12.0 }, ImageRow { 96000.0, 60.0 }),
                                              ::testing::Values (InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2)),
                          [] (const auto& info) {
                              const auto& row = std::get<0> (info.param);
                              return "r" + streettest::nameFor (row.sampleRate) + "_" + streettest::nameFor (row.distance) + "m_" + street::nameOf (std::get<1> (info.param));
                          });
