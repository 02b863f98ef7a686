// The card's motion as a plain record, stepped frame by frame without a window: the level
// and the lean, the distance glide, and which frames ask to be drawn.
#include "face/FaceMotion.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
using tamsel::face::FaceMotion;
using tamsel::face::PoseChange;
constexpr float frameSeconds = 1.0f / 30.0f;
constexpr float fullLevelTiltDegrees = 1.5f; // the face's art

class FaceMotionFrames : public ::testing::Test
{
protected:
    // One frame; with audio, a short block at that level has completed since the previous
    // frame (16 samples at 48 kHz: 0.3 ms of audio).
    PoseChange frame (float peak, bool audio, float dt = frameSeconds)
    {
        OutputMeter::Reading meter;

        if (audio)
        {
            ++blocks;
            meter.peak = peak;
            meter.audioTenthsMs = 3;
        }

        meter.blocks = blocks;
        return motion.step (meter, distance, dt);
    }

    FaceMotion motion { 0.0f, 0, fullLevelTiltDegrees };
    float distance = 0.0f;
    std::uint16_t blocks = 0;
};

TEST_F (FaceMotionFrames, LevelAttacksAndReleasesInOneFrame)
{
    frame (1.0f, true);
    EXPECT_NEAR (motion.level, 0.5654f, 1.0e-4f);

    for (int i = 0; i < 30 && motion.level < 1.0f; ++i)
        frame (1.0f, true);
    ASSERT_EQ (motion.level, 1.0f);

    frame (0.0f, true);
    EXPECT_NEAR (motion.level, 0.8310f, 1.0e-4f);
}

TEST_F (FaceMotionFrames, NothingMovesUntilTheFirstBlockArrives)
{
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (frame (1.0f, false).redraw);

    EXPECT_EQ (motion.level, 0.0f);
    EXPECT_EQ (motion.shownBob, 0.0f);
}

TEST_F (FaceMotionFrames, FramesWithoutABlockKeepTheTargetUntilTheSeventh)
{
    // Blocks in consecutive frames: the host's blocks are short.
    frame (1.0f, true);
    frame (1.0f, true);
    ASSERT_EQ (motion.levelTarget, 1.0f);

    for (int stale = 1; stale <= 7; ++stale)
    {
        SCOPED_TRACE (stale);
        // No new block, so the previous frame took the last peak: the audio side has
        // nothing new to say, which is not silence until seven such frames in a row.
        const auto slowBefore = motion.slowLevel;
        frame (0.0f, false);
        EXPECT_EQ (motion.staleFrames, stale);

        if (stale <= 6)
        {
            EXPECT_EQ (motion.levelTarget, 1.0f);
            EXPECT_GT (motion.slowLevel, slowBefore);
        }
        else
        {
            EXPECT_EQ (motion.levelTarget, 0.0f);
            EXPECT_EQ (motion.slowLevel, 0.0f);
        }
    }
}

TEST_F (FaceMotionFrames, DistanceGlidesTo80mInThirtyTwoFrames)
{
    distance = 1.0f;

    for (int f = 1; f <= 100; ++f)
    {
        SCOPED_TRACE (f);
        const auto change = frame (0.0f, false);

        if (f == 1)
        {
            EXPECT_NEAR (change.after.distance, 0.1993f, 1.0e-4f);
        }

        EXPECT_EQ (change.after, motion.getShownPose());
        EXPECT_EQ (change.redraw, f <= 32);
        EXPECT_EQ (change.distanceMoved, f <= 32);
        EXPECT_EQ (change.after.distance == 1.0f, f >= 32);
    }
}

TEST_F (FaceMotionFrames, AToneTurnsTheLeanFourTimesThenHoldsIt)
{
    std::vector<int> turns;
    auto sign = motion.bobSign;

    for (int f = 0; f < 120; ++f)
    {
        // Rocking at a still distance moves the card alone.
        EXPECT_FALSE (frame (1.0f, true).distanceMoved) << "frame " << f;

        if (motion.bobSign != sign)
            turns.push_back (f);
        sign = motion.bobSign;
    }

    EXPECT_EQ (turns, (std::vector<int> { 0, 6, 12, 18 }));
    EXPECT_EQ (motion.bobSign, 1.0f);
    EXPECT_EQ (motion.bobAngle, 1.5f);
    EXPECT_EQ (motion.shownBob, 1.5f);

    // Held: a steady tone draws nothing more.
    for (int f = 0; f < 30; ++f)
        EXPECT_FALSE (frame (1.0f, true).redraw);

    // The tone stops, the host still sending (silent) blocks: upright again, level and
    // tilt exactly 0, after 41 frames.
    int framesToUpright = 0;
    while ((motion.level != 0.0f || motion.shownBob != 0.0f) && framesToUpright < 200)
    {
        frame (0.0f, true);
        ++framesToUpright;
    }
    EXPECT_EQ (framesToUpright, 41);
    EXPECT_EQ (motion.bobAngle, 0.0f);
}

TEST_F (FaceMotionFrames, ASecondAttackSoonAfterATurnDoesNotTurn)
{
    frame (1.0f, true);
    ASSERT_EQ (motion.bobSign, -1.0f);

    // Silence drops the slow level at once, so the tone's return is an attack: 0.1 s
    // after the turn it changes nothing, 0.2 s after it turns the lean again.
    frame (0.0f, true);
    frame (0.0f, true);
    frame (1.0f, true);
    EXPECT_EQ (motion.bobSign, -1.0f);

    frame (0.0f, true);
    frame (0.0f, true);
    frame (1.0f, true);
    EXPECT_EQ (motion.bobSign, 1.0f);
}

// A steady tone at any level: the lean settles on its target and is drawn exactly there,
// although its last steps are smaller than the tilt threshold.
struct HeldToneCase
{
    const char* name;
    float peak;
    float level; // the target level of that peak
};

void PrintTo (const HeldToneCase& c, std::ostream* os) { *os << c.name; }

const HeldToneCase heldToneCases[] = {
    { "fullScale", 1.0f, 1.0f },
    { "minus20dB", 0.1f, 22.0f / 30.0f },
    { "minus30dB", 0.0316f, 0.4f },
};

class HeldTone : public FaceMotionFrames, public ::testing::WithParamInterface<HeldToneCase>
{
};

TEST_P (HeldTone, LeanIsDrawnWhereItRests)
{
    const auto& c = GetParam();

    for (int f = 0; f < 120; ++f)
        frame (c.peak, true);

    EXPECT_NEAR (motion.level, c.level, 2.0e-3f);
    EXPECT_EQ (std::abs (motion.bobAngle), motion.level * 1.5f);
    EXPECT_EQ (motion.shownBob, motion.bobAngle);

    for (int f = 0; f < 30; ++f)
        EXPECT_FALSE (frame (c.peak, true).redraw);
}

INSTANTIATE_TEST_SUITE_P (Face, HeldTone, ::testing::ValuesIn (heldToneCases),
                          [] (const auto& row) { return std::string (row.param.name); });
} // namespace
