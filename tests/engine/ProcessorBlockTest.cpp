// The processed and the bypassed block paths, the output meter and the refusals.
#include <gtest/gtest.h>
#include "EngineTestSupport.h"
#include "street/StreetModel.h"
#include <cmath>
#include <limits>

using namespace tamsel::test;

namespace
{
enum class Path
{
    processed,
    bypassed
};

void runBlock (TamselProcessor& processor, Path path, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;

    if (path == Path::processed)
        processor.processBlock (buffer, midi);
    else
        processor.processBlockBypassed (buffer, midi);
}

std::string pathName (const testing::TestParamInfo<Path>& info)
{
    return info.param == Path::processed ? "Processed" : "Bypassed";
}

// A processor that accepts any layout, to reach the block paths with layouts that
// TamselProcessor itself refuses (an input bus without channels).
class AnyLayoutProcessor : public TamselProcessor
{
public:
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

class BothPaths : public testing::TestWithParam<Path>
{
};

// A refused block: every channel cleared, nothing published, the model not advanced.
void expectRefused (const TamselProcessor& processor, const juce::AudioBuffer<float>& buffer, float peakBefore)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        EXPECT_TRUE (isSilent (buffer, channel)) << "channel " << channel;

    EXPECT_EQ (processor.outputPeak.load(), peakBefore);
    EXPECT_EQ (processor.processedBlocks.load(), 0);
}
} // namespace

TEST_P (BothPaths, OneChannelBufferIsClearedAndNothingIsPublished)
{
    auto processor = makePreparedProcessor();
    processor->outputPeak = 0.25f;

    juce::AudioBuffer<float> buffer (1, 256);
    fillWithNoise (buffer, 1);
    runBlock (*processor, GetParam(), buffer);

    expectRefused (*processor, buffer, 0.25f);
}

TEST_P (BothPaths, InputWithoutChannelsClearsTheBlockAndPublishesNothing)
{
    AnyLayoutProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    ASSERT_EQ (processor.getTotalNumInputChannels(), 0);
    processor.prepareToPlay (48000.0, 512);

    auto buffer = noiseBlock (256, 2);
    runBlock (processor, GetParam(), buffer);

    expectRefused (processor, buffer, 0.0f);
}

TEST_P (BothPaths, ChannelsBeyondTheSecondComeOutSilent)
{
    auto processor = makePreparedProcessor();
    auto reference = makePreparedProcessor();

    juce::AudioBuffer<float> buffer (4, 512);
    fillWithNoise (buffer, 3);
    juce::AudioBuffer<float> stereo (2, 512);
    stereo.copyFrom (0, 0, buffer, 0, 0, 512);
    stereo.copyFrom (1, 0, buffer, 1, 0, 512);

    runBlock (*processor, GetParam(), buffer);
    runBlock (*reference, GetParam(), stereo);

    EXPECT_TRUE (isSilent (buffer, 2));
    EXPECT_TRUE (isSilent (buffer, 3));
    EXPECT_TRUE (channelsEqual (buffer, 0, stereo, 0));
    EXPECT_TRUE (channelsEqual (buffer, 1, stereo, 1));
    EXPECT_EQ (processor->processedBlocks.load(), 1);
}

TEST_P (BothPaths, ZeroSampleBlockCountsButLeavesThePeak)
{
    auto processor = makePreparedProcessor();
    processor->outputPeak = 0.3f;

    juce::AudioBuffer<float> buffer (2, 0);
    runBlock (*processor, GetParam(), buffer);

    EXPECT_EQ (processor->outputPeak.load(), 0.3f);
    EXPECT_EQ (processor->processedBlocks.load(), 1);
}

TEST_P (BothPaths, BlockCountWrapsPastItsLargestValue)
{
    // The face only compares the count for equality, so it may wrap: past the largest
    // value to the smallest, and from -1 to 0.
    struct Row
    {
        int before, after;
    };

    for (auto row : { Row { std::numeric_limits<int>::max(), std::numeric_limits<int>::min() }, Row { -1, 0 } })
    {
        SCOPED_TRACE (row.before);
        auto processor = makePreparedProcessor();
        processor->processedBlocks = row.before;

        auto buffer = noiseBlock (64, 10);
        runBlock (*processor, GetParam(), buffer);

        EXPECT_EQ (processor->processedBlocks.load(), row.after);
    }
}

TEST_P (BothPaths, MeterWordCarriesEachBlocksLevelWithItsCount)
{
    // The face takes level and count from one word; it must say what the two members say.
    auto processor = makePreparedProcessor();

    for (const auto level : { 0.2f, 0.5f, 0.1f })
    {
        juce::AudioBuffer<float> buffer (2, 64);
        fillWithConstant (buffer, level);
        runBlock (*processor, GetParam(), buffer);
    }

    const auto taken = processor->outputMeter.take();
    EXPECT_FLOAT_EQ (taken.peak, processor->outputPeak.load());
    EXPECT_EQ ((int) taken.blocks, processor->processedBlocks.load());

    // Taking leaves the count; a refused block adds nothing.
    juce::AudioBuffer<float> oneChannel (1, 64);
    runBlock (*processor, GetParam(), oneChannel);
    EXPECT_EQ (processor->outputMeter.read().peak, 0.0f);
    EXPECT_EQ (processor->outputMeter.read().blocks, 3u);
}

INSTANTIATE_TEST_SUITE_P (ProcessorBlock, BothPaths, testing::Values (Path::processed, Path::bypassed), pathName);

TEST (ProcessorBlock, MonoInputProcessedGivesTheModelsRightSide)
{
    auto processor = makePreparedProcessor (48000.0, 512, 1);
    ASSERT_EQ (processor->getTotalNumInputChannels(), 1);

    StreetModel model;
    model.prepare (48000.0);
    model.snapToDistance (16.0);
    model.setTargetDistanceMetres (16.0);

    juce::AudioBuffer<float> buffer (2, 512);
    fillWithNoise (buffer, 4);
    buffer.clear (1, 0, 512);
    juce::AudioBuffer<float> input (buffer);
    juce::AudioBuffer<float> expected (buffer);

    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    model.process (expected.getArrayOfWritePointers(), 1, 512);

    EXPECT_TRUE (channelsEqual (buffer, 0, expected, 0));
    EXPECT_TRUE (channelsEqual (buffer, 1, expected, 1));
    EXPECT_FALSE (channelsEqual (buffer, 1, input, 0));
    EXPECT_FALSE (channelsEqual (buffer, 1, buffer, 0));
}

TEST (ProcessorBlock, BypassedBlockPassesTheInputOnBothSides)
{
    struct Row
    {
        int inputChannels;
        int rightComesFrom; // the input channel that channel 1 must equal
    };

    for (auto row : { Row { 1, 0 }, Row { 2, 1 } })
    {
        SCOPED_TRACE (std::to_string (row.inputChannels) + " input channel(s)");
        auto processor = makePreparedProcessor (48000.0, 512, row.inputChannels);
        auto buffer = noiseBlock (300, 5);
        const juce::AudioBuffer<float> input (buffer);

        juce::MidiBuffer midi;
        processor->processBlockBypassed (buffer, midi);

        EXPECT_TRUE (channelsEqual (buffer, 0, input, 0));
        EXPECT_TRUE (channelsEqual (buffer, 1, input, row.rightComesFrom));
    }
}

TEST (ProcessorBlock, MonoBypassedWithSharedChannelStorageLeavesTheSamples)
{
    auto processor = makePreparedProcessor (48000.0, 512, 1);

    std::vector<float> samples (200);
    juce::Random random (7);
    for (auto& s : samples)
        s = random.nextFloat() - 0.5f;
    const auto original = samples;

    float* channels[] = { samples.data(), samples.data() };
    juce::AudioBuffer<float> buffer (channels, 2, (int) samples.size());

    juce::MidiBuffer midi;
    processor->processBlockBypassed (buffer, midi);

    EXPECT_EQ (samples, original);
    EXPECT_EQ (processor->processedBlocks.load(), 1);
}

TEST (ProcessorBlock, RawValuesPastTheRangeAreClampedForTheModel)
{
    struct Row
    {
        float rawMetres;
        float clampedMetres;
    };

    for (auto row : { Row { 5.0f, 8.0f }, Row { 100.0f, 80.0f }, Row { std::numeric_limits<float>::quiet_NaN(), 8.0f } })
    {
        SCOPED_TRACE ("raw " + std::to_string (row.rawMetres));

        auto pastRange = makePreparedProcessor();
        auto atLimit = makePreparedProcessor();
        *pastRange->parameters.getRawParameterValue ("distance") = row.rawMetres;
        *atLimit->parameters.getRawParameterValue ("distance") = row.clampedMetres;

        for (int block = 0; block < 20; ++block)
            ASSERT_TRUE (sameOutputFor (*pastRange, *atLimit, noiseBlock (512, 100 + block))) << "block " << block;
    }

    // The comparison can tell distances apart: 9 m is not 8 m.
    auto atEight = makePreparedProcessor();
    auto atNine = makePreparedProcessor();
    *atEight->parameters.getRawParameterValue ("distance") = 8.0f;
    *atNine->parameters.getRawParameterValue ("distance") = 9.0f;
    EXPECT_FALSE (sameOutputFor (*atEight, *atNine, noiseBlock (8192, 99)));
}

TEST (ProcessorBlock, NonFiniteHostSamplesAreHeardAsSilence)
{
    // One bad sample must not poison the street's echoes for good: the output equals
    // that of the same input with 0 in its place, and stays finite from then on.
    struct Row
    {
        const char* name;
        float value;
        int inputChannels;
        bool wholeBlock;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    for (auto row : { Row { "NaN mono", nan, 1, false }, Row { "NaN stereo", nan, 2, false },
                      Row { "-NaN stereo", -nan, 2, false }, Row { "+inf stereo", inf, 2, false },
                      Row { "-inf mono", -inf, 1, false }, Row { "NaN block", nan, 2, true },
                      Row { "+inf block", inf, 1, true } })
    {
        SCOPED_TRACE (row.name);
        auto hostile = makePreparedProcessor (48000.0, 512, row.inputChannels);
        auto clean = makePreparedProcessor (48000.0, 512, row.inputChannels);
        juce::MidiBuffer midi;

        for (int block = 0; block < 40; ++block)
        {
            auto a = noiseBlock (512, 400 + block);
            auto b = a;

            if (block == 1)
            {
                for (int channel = 0; channel < row.inputChannels; ++channel)
                    for (int i = 0; i < 512; ++i)
                        if (row.wholeBlock || i == 0 || i == 100 + channel || i == 511)
                        {
                            a.setSample (channel, i, row.value);
                            b.setSample (channel, i, 0.0f);
                        }
            }

            hostile->processBlock (a, midi);
            clean->processBlock (b, midi);

            ASSERT_TRUE (channelsEqual (a, 0, b, 0) && channelsEqual (a, 1, b, 1)) << "block " << block;
        }

        EXPECT_TRUE (std::isfinite (hostile->outputPeak.load()));
    }
}

TEST (ProcessorBlock, MeterHoldsTheLoudestBlockUntilTheFaceTakesIt)
{
    auto processor = makePreparedProcessor();
    juce::MidiBuffer midi;

    for (auto level : { 0.2f, 0.5f, 0.1f })
    {
        juce::AudioBuffer<float> buffer (2, 64);
        fillWithConstant (buffer, level);
        processor->processBlockBypassed (buffer, midi);
    }

    EXPECT_FLOAT_EQ (processor->outputPeak.exchange (0.0f), 0.5f);
    EXPECT_EQ (processor->outputPeak.load(), 0.0f);
    EXPECT_EQ (processor->processedBlocks.load(), 3);

    juce::AudioBuffer<float> next (2, 64);
    fillWithConstant (next, 0.1f);
    processor->processBlockBypassed (next, midi);
    EXPECT_FLOAT_EQ (processor->outputPeak.load(), 0.1f);
}

TEST (OutputMeter, FoldsLevelsWithAMaximumAndCountsEveryBlock)
{
    struct Row
    {
        const char* name;
        std::vector<float> levels;
        float peak;
    };
    const Row rows[] = {
        { "loudestOfThree", { 0.2f, 0.5f, 0.1f }, 0.5f },
        { "silentBlocksCount", { 0.0f, 0.0f }, 0.0f },
        { "nanIsNotALevel", { 0.3f, std::numeric_limits<float>::quiet_NaN() }, 0.3f },
        { "infinityIsTheLoudest", { 0.3f, std::numeric_limits<float>::infinity() }, std::numeric_limits<float>::infinity() },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        OutputMeter meter;

        for (const auto level : row.levels)
            meter.addBlock (level);

        const auto taken = meter.take();
        EXPECT_EQ (taken.peak, row.peak);
        EXPECT_EQ (taken.blocks, (std::uint32_t) row.levels.size());
        EXPECT_EQ (meter.read().peak, 0.0f);
        EXPECT_EQ (meter.read().blocks, (std::uint32_t) row.levels.size());
    }
}

TEST (ProcessorBlock, MeterTakesTheLouderOfTheTwoOutputChannels)
{
    auto processor = makePreparedProcessor();
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.4f, 100);
    processor->processBlockBypassed (buffer, midi);

    EXPECT_FLOAT_EQ (processor->outputPeak.load(), 0.4f);
}

TEST (ProcessorBlock, BypassKeepsTheModelWhereItStood)
{
    // One processor is bypassed for a while in the middle, the other is not called at
    // all meanwhile: once processing resumes both must give the same samples, so the
    // model kept its delay lines and its smoothed distance through the bypass.
    auto bypassed = makePreparedProcessor();
    auto untouched = makePreparedProcessor();
    auto forgetful = makePreparedProcessor(); // loses its memory instead: tells the cases apart
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> a (2, 512);
        fillWithNoise (a, 200 + block);
        juce::AudioBuffer<float> b (a);
        juce::AudioBuffer<float> c (a);
        bypassed->processBlock (a, midi);
        untouched->processBlock (b, midi);
        forgetful->processBlock (c, midi);
    }

    forgetful->prepareToPlay (48000.0, 512);

    for (int block = 0; block < 10; ++block)
    {
        juce::AudioBuffer<float> a (2, 512);
        fillWithNoise (a, 300 + block);
        bypassed->processBlockBypassed (a, midi);
    }

    setDistance (*bypassed, 40.0f);
    setDistance (*untouched, 40.0f);
    setDistance (*forgetful, 40.0f);
    bool forgetfulDiffered = false;

    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> a (2, 512);
        a.clear();
        juce::AudioBuffer<float> b (a);
        juce::AudioBuffer<float> c (a);
        bypassed->processBlock (a, midi);
        untouched->processBlock (b, midi);
        forgetful->processBlock (c, midi);

        ASSERT_TRUE (channelsEqual (a, 0, b, 0) && channelsEqual (a, 1, b, 1)) << "block " << block;
        forgetfulDiffered = forgetfulDiffered || ! channelsEqual (a, 0, c, 0);
    }

    EXPECT_TRUE (forgetfulDiffered);
}

TEST (ProcessorBlock, BlockBeforeTheFirstPrepareIsClearedAndNothingIsPublished)
{
    TamselProcessor processor;
    auto buffer = noiseBlock (512, 8);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    expectRefused (processor, buffer, 0.0f);
}

TEST (ProcessorBlock, MidiIsNeitherReadNorChanged)
{
    auto processor = makePreparedProcessor();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processor->processBlock (buffer, midi);
    processor->processBlockBypassed (buffer, midi);

    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
}

TEST (ProcessorBlock, BypassedBlockBeforeTheFirstPrepareStillPasses)
{
    // The bypassed path never touches the model, so it needs no preparation.
    TamselProcessor processor;
    processor.setPlayConfigDetails (1, 2, 48000.0, 512);
    auto buffer = noiseBlock (256, 9);
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    EXPECT_TRUE (channelsEqual (buffer, 1, input, 0));
    EXPECT_EQ (processor.processedBlocks.load(), 1);
}
