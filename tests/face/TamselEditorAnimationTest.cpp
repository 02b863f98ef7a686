// The face's frames: the level and the lean, the distance glide, and what each frame
// asks to repaint. Frames are driven with chosen frame times, never by the clock.
#include "EditorContext.h"
#include "face/FaceAnimation.h"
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

    // One frame; with audio, a block at that level has completed since the previous frame,
    // published by the processor (bypassed, the block leaves as it came).
    void frame (float peak, bool audio, float dt = frameSeconds)
    {
        if (audio)
        {
            juce::AudioBuffer<float> block (2, 16);
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (block.getWritePointer (channel), peak, block.getNumSamples());
            juce::MidiBuffer midi;
            processor.processBlockBypassed (block, midi);
        }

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

TEST_F (FaceAnimationFrames, FramesWithoutABlockKeepTheTargetUntilTheSeventh)
{
    // Blocks in consecutive frames: the host's blocks are short.
    frame (1.0f, true);
    frame (1.0f, true);
    ASSERT_EQ (Probe::levelTarget (*editor), 1.0f);

    for (int stale = 1; stale <= 7; ++stale)
    {
        SCOPED_TRACE (stale);
        // No new block, so the previous frame took the last peak: the audio side has
        // nothing new to say, which is not silence until seven such frames in a row.
        const auto slowBefore = Probe::slowLevel (*editor);
        frame (0.0f, false);
        EXPECT_EQ (Probe::staleFrames (*editor), stale);

        if (stale <= 6)
        {
            EXPECT_EQ (Probe::levelTarget (*editor), 1.0f);
            EXPECT_GT (Probe::slowLevel (*editor), slowBefore);
        }
        else
        {
            EXPECT_EQ (Probe::levelTarget (*editor), 0.0f);
            EXPECT_EQ (Probe::slowLevel (*editor), 0.0f);
        }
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

    // The tone stops, the host still sending (silent) blocks: upright again, level and
    // tilt exactly 0, after 41 frames.
    int framesToUpright = 0;
    while ((Probe::level (*editor) != 0.0f || Probe::shownBob (*editor) != 0.0f) && framesToUpright < 200)
    {
        frame (0.0f, true);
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

// A steady full-scale tone in the blocks a host really sends, seen by 30 Hz frames: with
// long blocks most frames find no new block, and those must neither read as silence (a
// new attack at every block, the lean turning for ever) nor keep the card rocking. On a
// busy machine the audio thread may stop part way through publishing a block while a
// frame runs: that must change nothing either.
struct HostBlocksCase
{
    int blockSize;
    double sampleRate;
    bool jitter;            // frames a few milliseconds early or late, as a message thread's timer fires
    int stepsBeforeFrame;   // of the publication of the last block before each frame; the rest follow it
};

// The processor's publication of a block, step by step in the order of updateOutputMeter.
constexpr int publicationSteps = 3;
const char* const publicationStepNames[] = { "", "AfterThePeak", "AfterTheCount", "" };

void PrintTo (const HostBlocksCase& c, std::ostream* os)
{
    *os << c.blockSize << " samples at " << c.sampleRate << " Hz" << (c.jitter ? " with jitter" : "");
    if (c.stepsBeforeFrame < publicationSteps)
        *os << ", a frame after " << c.stepsBeforeFrame << " of the " << publicationSteps << " publication steps";
}

class HostBlocks : public FaceAnimationFrames, public ::testing::WithParamInterface<HostBlocksCase>
{
protected:
    // Runs the frames up to the given time; blocks complete every blockSize samples while
    // the tone plays. The last block before a frame runs its first steps before the frame
    // and the others after it, unless the next block comes first.
    void runUntil (double endSeconds, bool tonePlaying)
    {
        static constexpr double jitterMs[] = { 2.0, -3.0, 1.0, 0.0, -1.0, 3.0, -2.0 }; // sums to 0

        while (frameTimeMs < endSeconds * 1000.0)
        {
            frameTimeMs += 1000.0 / 30.0 + (GetParam().jitter ? jitterMs[frameIndex % 7] : 0.0);
            ++frameIndex;

            for (; tonePlaying && nextBlockEndMs <= frameTimeMs; nextBlockEndMs += blockMs())
            {
                finishPublication();
                lastBlockEndMs = nextBlockEndMs;
                for (; nextStep < GetParam().stepsBeforeFrame; ++nextStep)
                    publicationStep (nextStep);
            }

            const auto bobSign = Probe::bobSign (*editor);
            editor->advance (tamsel::face::getFrameSeconds (frameTimeMs, lastFrameMs));
            lastFrameMs = frameTimeMs;
            turns += Probe::bobSign (*editor) != bobSign ? 1 : 0;

            finishPublication();
        }
    }

    void publicationStep (int step)
    {
        switch (step)
        {
            case 0: processor.outputPeak = juce::jmax (processor.outputPeak.load(), fullScaleSineRms); break;
            case 1: ++processor.processedBlocks; break;
            default: processor.outputMeter.addBlock (fullScaleSineRms); break;
        }
    }

    void finishPublication()
    {
        if (nextStep > 0)
            for (; nextStep < publicationSteps; ++nextStep)
                publicationStep (nextStep);
        nextStep = 0;
    }

    double blockMs() const { return 1000.0 * GetParam().blockSize / GetParam().sampleRate; }

    static constexpr float fullScaleSineRms = 0.70710677f;
    double frameTimeMs = 1000.0, lastFrameMs = 0.0, nextBlockEndMs = 0.0, lastBlockEndMs = 0.0;
    int frameIndex = 0, turns = 0, nextStep = 0;
};

TEST_P (HostBlocks, AToneTurnsTheLeanFourTimesThenHoldsItStill)
{
    nextBlockEndMs = frameTimeMs + blockMs();
    runUntil (3.0, true);

    EXPECT_EQ (turns, 4);
    EXPECT_EQ (Probe::bobSign (*editor), 1.0f);
    EXPECT_EQ (Probe::level (*editor), 1.0f);
    EXPECT_EQ (Probe::shownBob (*editor), 1.5f);

    // Settled: the rest of the tone repaints nothing.
    editor->repaints.clear();
    runUntil (6.0, true);
    EXPECT_EQ (turns, 4);
    EXPECT_TRUE (editor->repaints.empty()) << editor->repaints.size() << " repaints";

    // The host stops: the card is upright within 1.5 s and one block interval (seven
    // frames at least) of the last block, and then stays still.
    const auto stoppedMs = lastBlockEndMs;
    const auto allowedMs = 1500.0 + juce::jmax (blockMs(), 7000.0 / 30.0);
    while (Probe::level (*editor) != 0.0f || Probe::shownBob (*editor) != 0.0f)
    {
        ASSERT_LE (frameTimeMs - stoppedMs, allowedMs) << "not upright yet";
        runUntil ((frameTimeMs + 1.0) / 1000.0, false);
    }
    editor->repaints.clear();
    runUntil (frameTimeMs / 1000.0 + 1.0, false);
    EXPECT_TRUE (editor->repaints.empty());
}

std::vector<HostBlocksCase> hostBlocksCases()
{
    struct HostSetting
    {
        int blockSize;
        double sampleRate;
    };
    std::vector<HostSetting> settings;

    for (const auto blockSize : { 256, 512, 1024, 1536, 2048, 4096, 8192 })
        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
            settings.push_back ({ blockSize, sampleRate });

    // Blocks longer than seven frames, up to half a second.
    for (const auto& longBlocks : { HostSetting { 3000, 48000.0 }, HostSetting { 8192, 32000.0 },
                                    HostSetting { 16384, 44100.0 }, HostSetting { 16384, 32000.0 } })
        settings.push_back (longBlocks);

    std::vector<HostBlocksCase> cases;

    for (const auto& setting : settings)
        for (const auto jitter : { false, true })
            for (int steps = 1; steps <= publicationSteps; ++steps)
                cases.push_back ({ setting.blockSize, setting.sampleRate, jitter, steps });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (Face, HostBlocks, ::testing::ValuesIn (hostBlocksCases()),
                          [] (const auto& row)
                          {
                              return std::to_string (row.param.blockSize) + "at" + std::to_string ((int) row.param.sampleRate)
                                     + (row.param.jitter ? "Jittered" : "") + publicationStepNames[row.param.stepsBeforeFrame];
                          });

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
