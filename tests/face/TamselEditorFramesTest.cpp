// The editor's frames: what it takes from the processor, what each frame asks to repaint,
// and the card's motion with the blocks a host really sends. Frames are driven with
// chosen frame times, never by the clock.
#include "EditorContext.h"
#include "face/FaceMotion.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using Probe = TamselEditorProbe;
constexpr float frameSeconds = 1.0f / 30.0f;

class EditorFrames : public ::testing::Test, public EditorContext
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
        return editor->designToComponent (cardBounds (oldD, oldTilt).getUnion (cardBounds (newD, newTilt)));
    }

    juce::Rectangle<float> cardBounds (float d, float tilt) const { return tamsel::face::getCardBounds (editor->getSceneLayout(), d, tilt); }
    juce::Rectangle<float> tabBounds (float d) const { return tamsel::face::getTabBounds (editor->getSceneLayout(), d); }

    std::unique_ptr<RecordingEditor> editor;
    float lastTilt = 0.0f;
};

TEST_F (EditorFrames, EveryFrameEmptiesThePeak)
{
    frame (0.7f, true);
    EXPECT_EQ (processor.outputMeter.read().peak, 0.0f);
}

TEST_F (EditorFrames, DistanceGlidesTo80mInThirtyTwoFramesRepaintingCardAndTab)
{
    setDistanceNormalised (1.0f);

    for (int f = 1; f <= 100; ++f)
    {
        SCOPED_TRACE (f);
        const auto before = editor->getMotion().shownDistance;
        editor->repaints.clear();
        frame (0.0f, false);
        const auto after = editor->getMotion().shownDistance;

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
                       editor->designToComponent (tabBounds (before).getUnion (tabBounds (after))));
        }
        else
        {
            EXPECT_EQ (after, 1.0f);
            EXPECT_TRUE (editor->repaints.empty());
        }
    }
}

TEST_F (EditorFrames, RockingRepaintsTheCardAlone)
{
    for (int f = 0; f < 60; ++f)
    {
        editor->repaints.clear();
        frame (1.0f, true);
        const auto shown = editor->getMotion().getShownPose();

        EXPECT_LE (editor->repaints.size(), 1u) << "frame " << f;
        if (! editor->repaints.empty())
        {
            EXPECT_EQ (editor->repaints[0], expectedCardRepaint (0.0f, lastTilt, 0.0f, shown.tiltDegrees)) << "frame " << f;
        }
        lastTilt = shown.tiltDegrees;
    }

    EXPECT_EQ (lastTilt, 1.5f);
}

// A steady tone played through the processor's own processBlock, in the blocks a host
// really sends, seen by 30 Hz frames: with long blocks most frames find no new block, and
// those must neither read as silence (a new attack at every block, the lean turning for
// ever) nor keep the card rocking. Each period's blocks are run back to back. A host that
// plays from its blocks asks for the next period when the last has played; one that fills
// a queue asks for it when room for all of it has freed up, so the wait before a period is
// its own length. On a busy machine the audio thread may publish a block while a frame
// runs, between any two of the face's reads of the meter.
enum class Arrival
{
    atStart, // the wait before a period is the previous period's length
    atEnd    // the wait before a period is its own length
};

struct HostBlocksCase
{
    std::string name;
    double sampleRate;
    std::vector<std::vector<int>> periods; // the block sizes of each period, repeated in turn
    Arrival arrival;
    bool jitter;          // frames a few milliseconds early or late, as a message thread's timer fires
    bool betweenReads;    // the last block before each frame is published while the frame runs
};

void PrintTo (const HostBlocksCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.sampleRate << " Hz" << (c.arrival == Arrival::atEnd ? ", each after its own length" : "") << (c.jitter ? " with jitter" : "")
        << (c.betweenReads ? ", a block published while the frame runs" : "");
}

class HostBlocks : public EditorFrames, public ::testing::WithParamInterface<HostBlocksCase>
{
protected:
    void SetUp() override
    {
        EditorFrames::SetUp();

        int longestBlock = 1;
        for (const auto& period : GetParam().periods)
            for (const auto size : period)
                longestBlock = juce::jmax (longestBlock, size);

        // As a bare harness does: the rate reaches the processor through prepareToPlay alone.
        processor.prepareToPlay (GetParam().sampleRate, longestBlock);
        tone.setSize (2, longestBlock);
    }

    // Runs the frames up to the given time; while the tone plays, each period's blocks are
    // processed when it starts.
    void runUntil (double endSeconds, bool tonePlaying)
    {
        static constexpr double jitterMs[] = { 2.0, -3.0, 1.0, 0.0, -1.0, 3.0, -2.0 }; // sums to 0

        while (frameTimeMs < endSeconds * 1000.0)
        {
            frameTimeMs += 1000.0 / 30.0 + (GetParam().jitter ? jitterMs[frameIndex % 7] : 0.0);
            ++frameIndex;

            std::vector<int> due;
            while (tonePlaying && nextPeriodStartMs <= frameTimeMs)
            {
                lastPeriod = nextPeriod();
                lastPeriodStartMs = nextPeriodStartMs;
                for (const auto size : GetParam().periods[lastPeriod])
                    due.push_back (size);

                nextPeriodStartMs += periodMs (GetParam().arrival == Arrival::atStart ? lastPeriod : nextPeriod());
            }

            if (GetParam().betweenReads && ! due.empty())
            {
                deferredBlock = due.back();
                due.pop_back();
            }

            for (const auto size : due)
                playBlock (size);

            const auto bobSign = editor->getMotion().bobSign;
            editor->advance (tamsel::face::getFrameSeconds (frameTimeMs, lastFrameMs));
            lastFrameMs = frameTimeMs;
            turns += editor->getMotion().bobSign != bobSign ? 1 : 0;

            // The face takes the meter once a frame, at its start: a block published while
            // the frame runs is one published after that take.
            publishDeferred();
        }
    }

    void publishDeferred()
    {
        if (deferredBlock > 0)
            playBlock (std::exchange (deferredBlock, 0));
    }

    // One block of a full-scale 1 kHz sine, continuing where the last one ended.
    void playBlock (int numSamples)
    {
        juce::AudioBuffer<float> block (tone.getArrayOfWritePointers(), 2, numSamples);

        for (int i = 0; i < numSamples; ++i, ++toneSamples)
        {
            const auto sample = (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) toneSamples / GetParam().sampleRate);
            block.setSample (0, i, sample);
            block.setSample (1, i, sample);
        }

        processor.processBlock (block, midi);
    }

    size_t nextPeriod() const { return (lastPeriod + 1) % GetParam().periods.size(); }

    double periodMs (size_t period) const
    {
        int samples = 0;
        for (const auto size : GetParam().periods[period])
            samples += size;
        return 1000.0 * samples / GetParam().sampleRate;
    }

    juce::AudioBuffer<float> tone;
    juce::MidiBuffer midi;
    std::int64_t toneSamples = 0;
    double frameTimeMs = 1000.0, lastFrameMs = 0.0, nextPeriodStartMs = 0.0, lastPeriodStartMs = 0.0;
    size_t lastPeriod = 0;
    int frameIndex = 0, turns = 0, deferredBlock = 0;
};

TEST_P (HostBlocks, AToneTurnsTheLeanFourTimesThenHoldsItStill)
{
    lastPeriod = GetParam().periods.size() - 1;
    nextPeriodStartMs = frameTimeMs; // the host starts playing with the first frame
    runUntil (3.0, true);

    EXPECT_EQ (turns, 4);
    EXPECT_EQ (editor->getMotion().bobSign, 1.0f);
    EXPECT_EQ (editor->getMotion().level, 1.0f);
    EXPECT_EQ (editor->getMotion().shownBob, 1.5f);

    // Settled: the rest of the tone repaints nothing.
    editor->repaints.clear();
    runUntil (12.0, true);
    EXPECT_EQ (turns, 4);
    EXPECT_TRUE (editor->repaints.empty()) << editor->repaints.size() << " repaints";

    // The host stops: the card is upright within 1.5 s of the longest wait the host may
    // make between periods (and of seven frames) after the last one, and then stays still.
    double longestPeriodMs = 0.0;
    for (size_t period = 0; period < GetParam().periods.size(); ++period)
        longestPeriodMs = juce::jmax (longestPeriodMs, periodMs (period));

    const auto stoppedMs = lastPeriodStartMs;
    const auto allowedMs = 1500.0 + juce::jmax (longestPeriodMs, 7000.0 / 30.0);
    while (editor->getMotion().level != 0.0f || editor->getMotion().shownBob != 0.0f)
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
        std::string name;
        double sampleRate;
        std::vector<std::vector<int>> periods;
        std::vector<Arrival> arrivals; // blocks all of one length wait the same either way
    };
    std::vector<HostSetting> settings;

    for (const auto blockSize : { 256, 512, 1024, 1536, 2048, 4096, 8192 })
        for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
            settings.push_back ({ std::to_string (blockSize), sampleRate, { { blockSize } }, { Arrival::atStart } });

    // Blocks longer than seven frames, up to about a second, the same each time or mixed
    // with short ones; a host that splits one period into two blocks; and periods of any
    // length from 64 samples to 32768 (shorter blocks carry too little of the tone for a
    // steady level).
    settings.push_back ({ "3000", 48000.0, { { 3000 } }, { Arrival::atStart } });
    settings.push_back ({ "8192", 32000.0, { { 8192 } }, { Arrival::atStart } });

    std::vector<std::vector<int>> randomPeriods;
    juce::Random random (20261217);
    for (int period = 0; period < 40; ++period)
        randomPeriods.push_back ({ 64 + random.nextInt (32768 - 64 + 1) });

    const std::pair<const char*, std::vector<std::vector<int>>> patterns[] = {
        { "16384", { { 16384 } } },
        { "32768", { { 32768 } } },
        { "4096x3then16384", { { 4096 }, { 4096 }, { 4096 }, { 16384 } } },
        { "16384then2048", { { 16384 }, { 2048 } } },
        { "16384then4096", { { 16384 }, { 4096 } } },
        { "12288then1024", { { 12288 }, { 1024 } } },
        { "256then32768", { { 256 }, { 32768 } } },
        { "12288and1024InOnePeriod", { { 12288, 1024 } } },
        { "RandomFrom64To32768Seed20261217", randomPeriods },
    };

    for (const auto& [name, periods] : patterns)
        for (const auto sampleRate : { 32000.0, 44100.0, 48000.0 })
            settings.push_back ({ name, sampleRate, periods, { Arrival::atStart, Arrival::atEnd } });

    std::vector<HostBlocksCase> cases;

    for (const auto& setting : settings)
        for (const auto arrival : setting.arrivals)
            for (const auto jitter : { false, true })
                for (const auto betweenReads : { false, true })
                    cases.push_back ({ setting.name + "at" + std::to_string ((int) setting.sampleRate), setting.sampleRate,
                                       setting.periods, arrival, jitter, betweenReads });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (Face, HostBlocks, ::testing::ValuesIn (hostBlocksCases()),
                          [] (const auto& row) {
                              return row.param.name + (row.param.arrival == Arrival::atEnd ? "FromAQueue" : "")
                                     + (row.param.jitter ? "Jittered" : "")
                                     + (row.param.betweenReads ? "BetweenReads" : "");
                          });

TEST_F (EditorFrames, IdleFramesRequestNoRepaint)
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

TEST_F (EditorFrames, TheRunningTimerRequestsNoRepaintWhenIdle)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

    EXPECT_GT (Probe::lastFrameMs (*editor), 0.0) << "the frame timer never ran";
    EXPECT_TRUE (editor->repaints.empty());
}

TEST (EditorFramesOpening, WhatPlayedBeforeTheEditorOpenedIsNotWaitedFor)
{
    // Ten seconds of blocks with no editor to take them, then an editor, one short block
    // and the host stops: the card lets go seven frames later, as after any short block.
    EditorContext context;
    for (int block = 0; block < 100; ++block)
        context.processor.outputMeter.addBlock (1.0f, 4800, 48000.0);

    auto editor = context.makeEditor();
    context.processor.outputMeter.addBlock (1.0f, 480, 48000.0);
    editor->advance (frameSeconds);
    ASSERT_EQ (editor->getMotion().levelTarget, 1.0f);

    int framesHeld = 0;
    while (editor->getMotion().levelTarget > 0.0f && framesHeld < 300)
    {
        editor->advance (frameSeconds);
        ++framesHeld;
    }
    EXPECT_EQ (framesHeld, 7);
}

TEST (EditorFramesKnobMode, FramesOnlyEmptyThePeak)
{
    EditorContext context;
    auto editor = context.makeEditor (qz::ArtSource {});
    const auto motionBefore = editor->getMotion();

    context.setDistanceMetres (80.0f);
    for (int f = 0; f < 40; ++f)
    {
        // A loud block since the last frame, as the processor publishes it.
        context.processor.outputMeter.addBlock (1.0f, 4800, 48000.0);
        editor->advance (frameSeconds);
        EXPECT_EQ (context.processor.outputMeter.read().peak, 0.0f);
    }

    const auto& motion = editor->getMotion();
    EXPECT_EQ (motion.level, 0.0f);
    EXPECT_EQ (motion.bobSign, 1.0f);
    EXPECT_EQ (motion.smoothedDistance, motionBefore.smoothedDistance);
    EXPECT_EQ (motion.getShownPose(), motionBefore.getShownPose());
    EXPECT_EQ (motion.staleFrames, 1000);
    EXPECT_EQ (motion.lastBlockCount, motionBefore.lastBlockCount);
    EXPECT_TRUE (editor->repaints.empty());
}
} // namespace
