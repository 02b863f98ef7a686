// The motion's arithmetic: glides, frame times and the level the card rocks to.
#include "face/FaceMotion.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
using namespace tamsel::face;

TEST (FaceMotionArithmetic, SmoothTowardsAttackAndReleaseAfterOneFrame)
{
    EXPECT_NEAR (smoothTowards (0.0f, 1.0f, 1.0f / 30.0f, 0.04f), 0.5654f, 1.0e-4f);
    EXPECT_NEAR (smoothTowards (1.0f, 0.0f, 1.0f / 30.0f, 0.18f), 0.8310f, 1.0e-4f);
}

TEST (FaceMotionArithmetic, SmoothTowardsLandsExactlyOnTheTarget)
{
    // With dt/time = 0.0001, a plain step would leave 0.9995 at about 0.99950005. The results show
    // gaps of 0.0005 and 0.0009 snapping to the target, while a gap of 0.01 does not.
    EXPECT_EQ (smoothTowards (0.9995f, 1.0f, 0.001f, 10.0f), 1.0f);
    EXPECT_EQ (smoothTowards (-0.0009f, 0.0f, 0.001f, 10.0f), 0.0f);
    EXPECT_NE (smoothTowards (0.99f, 1.0f, 0.001f, 10.0f), 1.0f);
}

TEST (FaceMotionArithmetic, SmoothTowardsNeverHoldsANaN)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        float current, target, result;
    };
    // A non-finite target keeps the current value, and a non-finite current value jumps to the
    // target. When neither is finite the result is 0.
    const Case cases[] = {
        { "nanTargetIsPassedOver", 0.3f, nan, 0.3f },
        { "infiniteTargetIsPassedOver", 0.3f, inf, 0.3f },
        { "nanValueLandsOnTheTarget", nan, 0.6f, 0.6f },
        { "infiniteValueLandsOnTheTarget", -inf, 0.6f, 0.6f },
        { "nothingFiniteGivesZero", nan, nan, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (smoothTowards (c.current, c.target, 1.0f / 30.0f, 0.15f), c.result);
    }

    // One frame with a NaN target, then the glide goes on to the real one.
    float value = smoothTowards (0.2f, nan, 1.0f / 30.0f, 0.15f);
    // Stops once the value is exactly 1 or after 100 frames, so a glide that never lands fails
    // instead of looping.
    for (int frame = 0; frame < 100 && value != 1.0f; ++frame)
        value = smoothTowards (value, 1.0f, 1.0f / 30.0f, 0.15f);
    EXPECT_EQ (value, 1.0f);
}

TEST (FaceMotionArithmetic, DistanceGlideFrom8To80mEndsAtFrame32)
{
    float value = 0.0f;
    // First frame: 1 − e^(−(1/30)/0.15) = 1 − 0.8007 = 0.1993.
    value = smoothTowards (value, 1.0f, 1.0f / 30.0f, 0.15f);
    EXPECT_NEAR (value, 0.1993f, 1.0e-4f);

    int frames = 1;
    while (value != 1.0f && frames < 100)
    {
        value = smoothTowards (value, 1.0f, 1.0f / 30.0f, 0.15f);
        ++frames;
    }
    // The count includes the first call, so the value becomes exactly 1.0 on the 32nd call in all.
    EXPECT_EQ (frames, 32);
}

TEST (FaceMotionArithmetic, FrameSeconds)
{
    struct Case
    {
        const char* name;
        double nowMs, lastFrameMs;
        float seconds;
    };
    // A lastFrameMs of 0 means no earlier frame and gives 1/30 s. Otherwise the gap in ms is
    // divided by 1000 and held between 0.001 and 0.1 s, which also covers a clock that went
    // backwards.
    const Case cases[] = {
        { "firstFrame", 123456.0, 0.0, 1.0f / 30.0f },
        { "regularFrame", 1033.0, 1000.0, 0.033f },
        { "stalledFrame", 1250.0, 1000.0, 0.1f },
        { "framesTooClose", 1000.2, 1000.0, 0.001f },
        { "clockWentBack", 900.0, 1000.0, 0.001f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FLOAT_EQ (getFrameSeconds (c.nowMs, c.lastFrameMs), c.seconds);
    }
    // Exact float equality: a first frame gives 1/30 however close nowMs is to zero.
    EXPECT_EQ (getFrameSeconds (5.0, 0.0), 0.033333335f);
}

TEST (FaceMotionArithmetic, TargetLevel)
{
    struct Case
    {
        const char* name;
        float peak;
        float target;
    };
    // The rows follow a straight line in decibels from −42 dB (0) to −12 dB (1), clamped at both
    // ends. For example, −30 dB gives 12/30 = 0.4. A negative or NaN peak counts as silence.
    const Case cases[] = {
        { "silence", 0.0f, 0.0f },
        { "negativePeak", -1.0f, 0.0f },
        { "nanPeak", std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { "minus60dB", 0.001f, 0.0f },
        { "minus42dB", 0.0079433f, 0.0f },
        { "minus30dB", 0.0316f, 0.4f },
        { "minus12dB", 0.26f, 1.0f },
        { "fullScale", 1.0f, 1.0f },
        { "overFullScale", 4.0f, 1.0f },
        { "infinitePeak", std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (getTargetLevel (c.peak), c.target, 2.0e-3f);
    }
}

// Frames without a new block: a host between two blocks, or one that has stopped. It has
// stopped once seven frames have passed and the longest it waits between blocks, with the
// lateness allowed to the audio thread (0.05 s).
struct StaleCase
{
    // The rows agree with: stopped when framesWithoutBlock ≥ 7 and secondsWithoutBlock >
    // longestWaitSeconds + 0.05. For a 0.512 s block the limit is 0.562 s, so 0.533 holds and
    // 0.566 stops.
    const char* name;
    int framesWithoutBlock;
    float secondsWithoutBlock;
    float longestWaitSeconds;
    bool stopped;
};

// Lets gtest print the case's name instead of its raw bytes in failure messages.
void PrintTo (const StaleCase& c, std::ostream* os) { *os << c.name; }

const StaleCase staleCases[] = {
    { "shortBlocksSixFramesHold", 6, 0.2f, 0.01f, false },
    { "shortBlocksSevenFramesStop", 7, 0.233f, 0.01f, true },
    { "noAudioTimeSevenFramesStop", 7, 0.233f, 0.0f, true },
    { "halfSecondBlockPlaying", 16, 0.533f, 0.512f, false },
    { "halfSecondBlockPlayedNextOneLate", 17, 0.566f, 0.512f, true },
    { "secondLongBlockPlaying", 32, 1.066f, 1.024f, false },
    { "secondLongBlockPlayedNextOneLate", 33, 1.1f, 1.024f, true },
    { "fewFramesOfALongTimeHold", 6, 5.0f, 0.01f, false },
    { "atTheStartNoBlockHasCome", 1000, 1000.0f, 0.0f, true },
};

class StaleBlocks : public ::testing::TestWithParam<StaleCase>
{
};

TEST_P (StaleBlocks, AudioHasStoppedOnceItsBlocksHavePlayed)
{
    const auto& c = GetParam();
    EXPECT_EQ (hasAudioStopped (c.framesWithoutBlock, c.secondsWithoutBlock, c.longestWaitSeconds), c.stopped);
}

INSTANTIATE_TEST_SUITE_P (FaceMotion, StaleBlocks, ::testing::ValuesIn (staleCases),
                          [] (const auto& row) { return std::string (row.param.name); });
} // namespace
