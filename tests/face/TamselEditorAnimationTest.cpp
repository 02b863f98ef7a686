// The face's frames: the level and the lean, the distance glide, and what each frame
// asks to repaint. Frames are driven with chosen frame times, never by the clock.
#include "EditorContext.h"
#include <gtest/gtest.h>

namespace
{
using Probe = TamselEditorProbe;
constexpr float frameSeconds = 1.0f / 30.0f;

class FaceAnimationFrames : public ::testing::Test, public EditorContext
{
protected:
    void SetUp() override
    {
        setDistanceNormalised (0.0f);
        editor = makeEditor();
        editor->setSize (1080, 810);
    }

    // One frame; with audio, a block has completed since the previous frame.
    void frame (float peak, bool audio, float dt = frameSeconds)
    {
        if (audio)
            ++processor.processedBlocks;
        processor.outputPeak = peak;
        editor->advance (dt);
    }

    juce::Rectangle<int> expectedCardRepaint (float oldD, float oldTilt, float newD, float newTilt) const
    {
        return editor->designToComponent (editor->getCardBounds (oldD, oldTilt).getUnion (editor->getCardBounds (newD, newTilt)));
    }

    std::unique_ptr<RecordingEditor> editor;
};

TEST_F (FaceAnimationFrames, LevelAttacksAndReleasesInOneFrame)
{
    frame (1.0f, true);
    EXPECT_NEAR (Probe::level (*editor), 0.5654f, 1.0e-4f);

    for (int i = 0; i < 30 && Probe::level (*editor) < 1.0f; ++i)
        frame (1.0f, true);
    ASSERT_EQ (Probe::level (*editor), 1.0f);

    frame (0.0f, true);
    EXPECT_NEAR (Probe::level (*editor), 0.8310f, 1.0e-4f);
}

TEST_F (FaceAnimationFrames, EveryFrameEmptiesThePeak)
{
    frame (0.7f, true);
    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
}

TEST_F (FaceAnimationFrames, NothingMovesUntilTheFirstBlockArrives)
{
    for (int i = 0; i < 10; ++i)
        frame (1.0f, false);

    EXPECT_EQ (Probe::level (*editor), 0.0f);
    EXPECT_EQ (Probe::shownBob (*editor), 0.0f);
    EXPECT_TRUE (editor->repaints.empty());
}

TEST_F (FaceAnimationFrames, SevenFramesWithoutABlockSilenceTheLevel)
{
    frame (1.0f, true);

    for (int stale = 1; stale <= 7; ++stale)
    {
        SCOPED_TRACE (stale);
        frame (1.0f, false);
        EXPECT_EQ (Probe::staleFrames (*editor), stale);

        // The slow level follows a target above 0 and drops to 0 with it.
        if (stale <= 6)
            EXPECT_GT (Probe::slowLevel (*editor), 0.0f);
        else
            EXPECT_EQ (Probe::slowLevel (*editor), 0.0f);
    }
}

TEST_F (FaceAnimationFrames, DistanceGlidesTo80mInThirtyTwoFramesRepaintingCardAndTab)
{
    setDistanceNormalised (1.0f);

    for (int f = 1; f <= 100; ++f)
    {
        SCOPED_TRACE (f);
        const auto before = Probe::shownDistance (*editor);
        editor->repaints.clear();
        frame (0.0f, false);
        const auto after = Probe::shownDistance (*editor);

        if (f == 1)
        {
            EXPECT_NEAR (after, 0.1993f, 1.0e-4f);
        }

        if (f <= 32)
        {
            EXPECT_EQ (after == 1.0f, f == 32);
            ASSERT_EQ (editor->repaints.size(), 2u);
            EXPECT_EQ (editor->repaints[0], expectedCardRepaint (before, 0.0f, after, 0.0f));
            EXPECT_EQ (editor->repaints[1],
                       editor->designToComponent (editor->getTabBounds (before).getUnion (editor->getTabBounds (after))));
        }
        else
        {
            EXPECT_EQ (after, 1.0f);
            EXPECT_TRUE (editor->repaints.empty());
        }
    }
}

TEST_F (FaceAnimationFrames, AToneTurnsTheLeanFourTimesThenHoldsIt)
{
    std::vector<int> turns;
    auto sign = Probe::bobSign (*editor);

    for (int f = 0; f < 120; ++f)
    {
        editor->repaints.clear();
        frame (1.0f, true);

        if (Probe::bobSign (*editor) != sign)
            turns.push_back (f);
        sign = Probe::bobSign (*editor);

        // Rocking at a still distance repaints the card alone.
        EXPECT_LE (editor->repaints.size(), 1u) << "frame " << f;
    }

    EXPECT_EQ (turns, (std::vector<int> { 0, 6, 12, 18 }));
    EXPECT_EQ (Probe::bobSign (*editor), 1.0f);
    EXPECT_EQ (Probe::bobAngle (*editor), 1.5f);
    EXPECT_EQ (Probe::shownBob (*editor), 1.5f);

    // Held: a steady tone repaints nothing more.
    editor->repaints.clear();
    for (int f = 0; f < 30; ++f)
        frame (1.0f, true);
    EXPECT_TRUE (editor->repaints.empty());

    // The tone stops: upright again, level and tilt exactly 0, after 41 frames.
    int framesToUpright = 0;
    while ((Probe::level (*editor) != 0.0f || Probe::shownBob (*editor) != 0.0f) && framesToUpright < 200)
    {
        frame (0.0f, false);
        ++framesToUpright;
    }
    EXPECT_EQ (framesToUpright, 41);
    EXPECT_EQ (Probe::bobAngle (*editor), 0.0f);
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

class HeldTone : public FaceAnimationFrames, public ::testing::WithParamInterface<HeldToneCase>
{
};

TEST_P (HeldTone, LeanIsDrawnWhereItRests)
{
    const auto& c = GetParam();

    for (int f = 0; f < 120; ++f)
        frame (c.peak, true);

    EXPECT_NEAR (Probe::level (*editor), c.level, 2.0e-3f);
    EXPECT_EQ (std::abs (Probe::bobAngle (*editor)), Probe::level (*editor) * 1.5f);
    EXPECT_EQ (Probe::shownBob (*editor), Probe::bobAngle (*editor));

    editor->repaints.clear();
    for (int f = 0; f < 30; ++f)
        frame (c.peak, true);
    EXPECT_TRUE (editor->repaints.empty());
}

INSTANTIATE_TEST_SUITE_P (Face, HeldTone, ::testing::ValuesIn (heldToneCases),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST_F (FaceAnimationFrames, IdleFramesRequestNoRepaint)
{
    // Still parameter, no audio, over many frames of all lengths.
    const float frameTimes[] = { frameSeconds, 0.001f, 0.1f, 0.016f };
    for (int f = 0; f < 2000; ++f)
        frame (0.0f, false, frameTimes[f % 4]);
    EXPECT_TRUE (editor->repaints.empty());

    // And after a glide has come to rest.
    setDistanceMetres (40.0f);
    for (int f = 0; f < 60; ++f)
        frame (0.0f, false);
    editor->repaints.clear();
    for (int f = 0; f < 1000; ++f)
        frame (0.0f, false);
    EXPECT_TRUE (editor->repaints.empty());
}

TEST_F (FaceAnimationFrames, TheRunningTimerRequestsNoRepaintWhenIdle)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

    EXPECT_GT (Probe::lastFrameMs (*editor), 0.0) << "the frame timer never ran";
    EXPECT_TRUE (editor->repaints.empty());
}

TEST (FaceAnimationKnobMode, FramesOnlyEmptyThePeak)
{
    EditorContext context;
    auto editor = context.makeEditor (qz::ArtSource {});
    const auto distanceBefore = Probe::smoothedDistance (*editor);

    context.setDistanceMetres (80.0f);
    for (int f = 0; f < 40; ++f)
    {
        ++context.processor.processedBlocks;
        context.processor.outputPeak = 1.0f;
        editor->advance (frameSeconds);
        EXPECT_EQ (context.processor.outputPeak.load(), 0.0f);
    }

    EXPECT_EQ (Probe::level (*editor), 0.0f);
    EXPECT_EQ (Probe::bobSign (*editor), 1.0f);
    EXPECT_EQ (Probe::smoothedDistance (*editor), distanceBefore);
    EXPECT_EQ (Probe::shownDistance (*editor), distanceBefore);
    EXPECT_EQ (Probe::staleFrames (*editor), 1000);
    EXPECT_TRUE (editor->repaints.empty());
}
} // namespace
