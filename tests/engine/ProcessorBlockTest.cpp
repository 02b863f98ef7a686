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

// Each call uses a fresh, empty MidiBuffer, so the two paths differ only in which entry point they
// reach.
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
    // Lets setPlayConfigDetails below set up zero input channels, a layout that TamselProcessor
    // would turn down.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

class BothPaths : public testing::TestWithParam<Path>
{
};

// A refused block: every channel cleared, nothing published, the model not advanced.
void expectRefused (const TamselProcessor& processor, const juce::AudioBuffer<float>& buffer, float peakBefore)
{
    // Every channel is checked, not just the first two, because the refusal must clear the whole
    // buffer.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        EXPECT_TRUE (isSilent (buffer, channel)) << "channel " << channel;

    // read() leaves the meter as it is, unlike take(). A block count of 0 shows that the refused
    // block was not counted.
    const auto meter = processor.outputMeter.read();
    EXPECT_EQ (meter.peak, peakBefore);
    EXPECT_EQ (meter.blocks, 0u);
    EXPECT_EQ (meter.audioTenthsMs, 0u);
}

// A level already published, as a block of constant samples at that level leaves it.
void publishLevel (TamselProcessor& processor, float level)
{
    juce::AudioBuffer<float> buffer (2, 64);
    fillWithConstant (buffer, level);
    juce::MidiBuffer midi;
    // The bypassed path is used because it passes the constant through unchanged, so the published
    // peak equals level; at 0.3 the peak reads back as 0.3.
    processor.processBlockBypassed (buffer, midi);
}
} // namespace

TEST_P (BothPaths, OneChannelBufferIsClearedAndNothingIsPublished)
{
    auto processor = makePreparedProcessor();

    juce::AudioBuffer<float> buffer (1, 256);
    // A single-channel buffer cannot feed the stereo output, so both paths must refuse it.
    fillWithNoise (buffer, 1);
    runBlock (*processor, GetParam(), buffer);

    expectRefused (*processor, buffer, 0.0f);
}

TEST_P (BothPaths, InputWithoutChannelsClearsTheBlockAndPublishesNothing)
{
    AnyLayoutProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    // Confirms that the layout really has no input channels before the block runs;
    // AnyLayoutProcessor is what lets this happen.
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
    // The reference gets only the first two channels of the same noise. Equal outputs show that
    // channels 2 and 3 neither feed nor disturb the stereo result.
    stereo.copyFrom (0, 0, buffer, 0, 0, 512);
    stereo.copyFrom (1, 0, buffer, 1, 0, 512);

    runBlock (*processor, GetParam(), buffer);
    runBlock (*reference, GetParam(), stereo);

    EXPECT_TRUE (isSilent (buffer, 2));
    EXPECT_TRUE (isSilent (buffer, 3));
    EXPECT_TRUE (channelsEqual (buffer, 0, stereo, 0));
    EXPECT_TRUE (channelsEqual (buffer, 1, stereo, 1));
    // The four-channel block counts once, like any accepted block.
    EXPECT_EQ (processor->outputMeter.read().blocks, 1u);
}

TEST_P (BothPaths, ZeroSampleBlockCountsButLeavesThePeak)
{
    auto processor = makePreparedProcessor();
    publishLevel (*processor, 0.3f);

    juce::AudioBuffer<float> buffer (2, 0);
    runBlock (*processor, GetParam(), buffer);

    const auto meter = processor->outputMeter.read();
    EXPECT_FLOAT_EQ (meter.peak, 0.3f);
    // publishLevel's block plus the empty one make 2. The count rises while the peak stays at 0.3.
    EXPECT_EQ (meter.blocks, 2u);
}

// Each block's length reaches the face with its level: how long the host's blocks last
// is what tells a host between two long blocks from one that has stopped.
struct BlockLengthCase
{
    const char* name;
    double sampleRate;
    std::vector<int> blockSizes;
    std::uint16_t tenthsMs; // the sum, rounded block by block
};

// Gives googletest the case's name to print in place of the struct's raw bytes.
void PrintTo (const BlockLengthCase& c, std::ostream* os) { *os << c.name; }

const BlockLengthCase blockLengthCases[] = {
    { "oneBlockOf512At48k", 48000.0, { 512 }, 107 },           // 10.67 ms
    { "longBlockAt32k", 32000.0, { 32768 }, 10240 },           // 1.024 s
    { "irregularAt44k1", 44100.0, { 4096, 4096, 4096, 16384 }, 3 * 929 + 3715 },
    { "emptyBlockCountsNoTime", 48000.0, { 0 }, 0 },
    { "oneSampleRoundsToNothing", 48000.0, { 1 }, 0 },
    { "beyondTheWordHoldsItsLongest", 8000.0, { 65536 }, 65535 }, // 8.2 s
};

class BlockLength : public testing::TestWithParam<BlockLengthCase>
{
};

TEST_P (BlockLength, ReachesTheMeterWithTheLevelAndIsTakenWithIt)
{
    const auto& c = GetParam();
    auto processor = makePreparedProcessor (c.sampleRate, 512);
    juce::MidiBuffer midi;

    for (const auto size : c.blockSizes)
    {
        juce::AudioBuffer<float> buffer (2, size);
        // A constant 0.25 through the bypassed path gives each block a known, nonzero level.
        fillWithConstant (buffer, 0.25f);
        processor->processBlockBypassed (buffer, midi);
    }

    // take() returns the accumulated time and count, then starts the time and the peak again from
    // zero.
    const auto taken = processor->outputMeter.take();
    EXPECT_EQ (taken.audioTenthsMs, c.tenthsMs);
    EXPECT_EQ (taken.blocks, (std::uint16_t) c.blockSizes.size());

    const auto after = processor->outputMeter.read();
    EXPECT_EQ (after.audioTenthsMs, 0u);
    EXPECT_EQ (after.peak, 0.0f);
    // The block count survives take(); only the time and the peak are reset.
    EXPECT_EQ (after.blocks, taken.blocks);
}

INSTANTIATE_TEST_SUITE_P (ProcessorBlock, BlockLength, testing::ValuesIn (blockLengthCases),
                          [] (const auto& row) { return std::string (row.param.name); });

// A block's audio time is told at the rate the processor was prepared at, however the
// host told the rate: a harness may call prepareToPlay alone, and a host may have told the
// base class an older rate.
struct MeterRateCase
{
    const char* name;
    double toldRate; // what the host told the base class first; 0 for nothing
    std::vector<double> preparedRates;
};

void PrintTo (const MeterRateCase& c, std::ostream* os) { *os << c.name; }

const MeterRateCase meterRateCases[] = {
    { "prepareToPlayAlone", 0.0, { 48000.0 } },
    { "baseClassToldAnotherRate", 44100.0, { 48000.0 } },
    { "preparedAgainAtANewRate", 0.0, { 96000.0, 48000.0 } },
};

// Crossed with Path, so the rule holds on both the processed and the bypassed path.
class MeterRate : public testing::TestWithParam<std::tuple<MeterRateCase, Path>>
{
};

TEST_P (MeterRate, BlockTimeIsToldAtThePreparedRate)
{
    const auto& [c, path] = GetParam();
    TamselProcessor processor;

    // setRateAndBufferSizeDetails tells the base class a rate without calling prepareToPlay.
    if (c.toldRate > 0.0)
        processor.setRateAndBufferSizeDetails (c.toldRate, 4800);

    for (const auto rate : c.preparedRates)
        processor.prepareToPlay (rate, 4800);

    juce::AudioBuffer<float> buffer (2, 4800);
    fillWithConstant (buffer, 0.25f);
    runBlock (processor, path, buffer);

    EXPECT_EQ (processor.outputMeter.read().audioTenthsMs, 1000u); // 0.1 s at 48 kHz
}

INSTANTIATE_TEST_SUITE_P (ProcessorBlock, MeterRate,
                          testing::Combine (testing::ValuesIn (meterRateCases), testing::Values (Path::processed, Path::bypassed)),
                          [] (const auto& row) {
                              return std::string (std::get<0> (row.param).name)
                                     + (std::get<1> (row.param) == Path::processed ? "Processed" : "Bypassed");
                          });

TEST_P (BothPaths, MeterHoldsTheLoudestBlockUntilTheFaceTakesIt)
{
    auto processor = makePreparedProcessor();

    for (auto level : { 0.2f, 0.5f, 0.1f })
    {
        juce::AudioBuffer<float> buffer (2, 64);
        fillWithConstant (buffer, level);
        runBlock (*processor, GetParam(), buffer);
    }

    // The three levels are folded into one maximum, and the three blocks are counted.
    const auto taken = processor->outputMeter.take();
    EXPECT_EQ (taken.blocks, 3u);
    EXPECT_EQ (processor->outputMeter.read().peak, 0.0f);

    // Processed, the street shapes the levels; bypassed, they pass as they are.
    if (GetParam() == Path::bypassed)
        EXPECT_FLOAT_EQ (taken.peak, 0.5f);
    else
        EXPECT_GT (taken.peak, 0.0f);

    // Taking leaves the count; a refused block adds nothing.
    juce::AudioBuffer<float> oneChannel (1, 64);
    // A single-channel buffer is refused, so the count stays at the 3 left after take().
    runBlock (*processor, GetParam(), oneChannel);
    EXPECT_EQ (processor->outputMeter.read().blocks, 3u);

    // After take(), a new block's level is folded from 0 and not from the old 0.5, so the small
    // 0.1 becomes the peak.
    publishLevel (*processor, 0.1f);
    EXPECT_FLOAT_EQ (processor->outputMeter.read().peak, 0.1f);
}

INSTANTIATE_TEST_SUITE_P (ProcessorBlock, BothPaths, testing::Values (Path::processed, Path::bypassed), pathName);

TEST (ProcessorBlock, MonoInputProcessedGivesTheModelsRightSide)
{
    // The third argument gives the processor one input channel; the ASSERT checks that the layout
    // took it.
    auto processor = makePreparedProcessor (48000.0, 512, 1);
    ASSERT_EQ (processor->getTotalNumInputChannels(), 1);

    // A standalone model, snapped to 16 m with the target also at 16 m, so no glide runs. It must
    // match the prepared processor from its first sample.
    StreetModel model;
    model.prepare (48000.0);
    model.snapToDistance (16.0);
    model.setTargetDistanceMetres (16.0);

    juce::AudioBuffer<float> buffer (2, 512);
    fillWithNoise (buffer, 4);
    // Channel 1 is cleared, so both the processor and the model see only channel 0 as input.
    buffer.clear (1, 0, 512);
    juce::AudioBuffer<float> input (buffer);
    juce::AudioBuffer<float> expected (buffer);

    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    // Called with one channel, the model still writes both channels of expected; its channel 1 is
    // the right side the processor must reproduce.
    model.process (expected.getArrayOfWritePointers(), 1, 512);

    EXPECT_TRUE (channelsEqual (buffer, 0, expected, 0));
    EXPECT_TRUE (channelsEqual (buffer, 1, expected, 1));
    // The right output is neither the input copied across nor a copy of the left output.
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
        // 300 samples is not a whole 512-sample block, so a shorter block must also pass through
        // bypass unchanged.
        auto buffer = noiseBlock (300, 5);
        const juce::AudioBuffer<float> input (buffer);

        juce::MidiBuffer midi;
        processor->processBlockBypassed (buffer, midi);

        EXPECT_TRUE (channelsEqual (buffer, 0, input, 0));
        // With one input channel the right side repeats channel 0; with two it keeps channel 1.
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

    // Both channel pointers point at one array, so the bypass's copy from left to right lands on
    // its own source. The samples must come back exactly as they were.
    float* channels[] = { samples.data(), samples.data() };
    juce::AudioBuffer<float> buffer (channels, 2, (int) samples.size());

    juce::MidiBuffer midi;
    processor->processBlockBypassed (buffer, midi);

    EXPECT_EQ (samples, original);
    EXPECT_EQ (processor->outputMeter.read().blocks, 1u);
}

TEST (ProcessorBlock, RawValuesPastTheRangeAreClampedForTheModel)
{
    struct Row
    {
        float rawMetres;
        float clampedMetres;
    };

    // The rows imply a range of 8 to 80 m for the model: 5 is raised to 8, 100 is lowered to 80,
    // and NaN is taken as 8.
    for (auto row : { Row { 5.0f, 8.0f }, Row { 100.0f, 80.0f }, Row { std::numeric_limits<float>::quiet_NaN(), 8.0f } })
    {
        SCOPED_TRACE ("raw " + std::to_string (row.rawMetres));

        // The raw atomic values are written directly, which lets values outside the parameter's
        // range reach the processor.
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
    // One long 8192-sample block leaves room for the 1 m difference to appear in the output.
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
                // Only block 1 is spoiled. It is spoiled at the first and last samples and at a
                // middle sample that moves by channel, or at every sample for the whole-block
                // rows. b holds 0 at the same places.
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

            // Both channels must match in every one of the 40 blocks, including the 38 after the
            // spoiled one, so no bad value survives in the model's state.
            ASSERT_TRUE (channelsEqual (a, 0, b, 0) && channelsEqual (a, 1, b, 1)) << "block " << block;
        }

        // The published peak is checked too: a non-finite sample must not reach the meter.
        EXPECT_TRUE (std::isfinite (hostile->outputMeter.read().peak));
    }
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
            meter.addBlock (level, 480, 48000.0);

        const auto taken = meter.take();
        EXPECT_EQ (taken.peak, row.peak);
        EXPECT_EQ (taken.blocks, (std::uint16_t) row.levels.size());
        EXPECT_EQ (taken.audioTenthsMs, 100 * row.levels.size());
        EXPECT_EQ (meter.read().peak, 0.0f);
        EXPECT_EQ (meter.read().blocks, (std::uint16_t) row.levels.size());
    }
}

TEST (OutputMeter, CountWrapsWithoutDisturbingTheLevelOrTheTime)
{
    // The count shares the word with the audio time: its wrap must not carry into it.
    OutputMeter meter;
    // 4800 samples at 48 kHz are 1000 tenths, the time that must survive the wrap.
    meter.addBlock (0.5f, 4800, 48000.0);

    // 65535 more empty blocks bring the total to 65536, and the 16-bit count wraps to 0. The
    // blocks have zero samples and level 0, so they add no time and leave the peak alone.
    for (int block = 1; block < 65536; ++block)
        meter.addBlock (0.0f, 0, 48000.0);

    const auto wrapped = meter.read();
    EXPECT_EQ (wrapped.blocks, 0u);
    EXPECT_EQ (wrapped.audioTenthsMs, 1000u);
    EXPECT_EQ (wrapped.peak, 0.5f);

    meter.addBlock (0.0f, 0, 48000.0);
    EXPECT_EQ (meter.read().blocks, 1u);
    EXPECT_EQ (meter.read().audioTenthsMs, 1000u);
}

TEST (ProcessorBlock, MeterTakesTheLouderOfTheTwoOutputChannels)
{
    auto processor = makePreparedProcessor();
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    // Left is silent and right is a constant -0.4. The meter reports 0.4: the louder channel's
    // magnitude, with the sign dropped.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.4f, 100);
    processor->processBlockBypassed (buffer, midi);

    EXPECT_FLOAT_EQ (processor->outputMeter.read().peak, 0.4f);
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

    // prepareToPlay again is what makes forgetful lose the delay lines and the smoothed distance
    // built up by the first four blocks.
    forgetful->prepareToPlay (48000.0, 512);

    for (int block = 0; block < 10; ++block)
    {
        juce::AudioBuffer<float> a (2, 512);
        fillWithNoise (a, 300 + block);
        // Ten blocks of new noise go to bypassed alone. Had bypass fed the model, its state would
        // no longer match untouched.
        bypassed->processBlockBypassed (a, midi);
    }

    // All three move to 40 m, so the glide of the smoothed distance must also start from the same
    // place in bypassed and untouched.
    setDistance (*bypassed, 40.0f);
    setDistance (*untouched, 40.0f);
    setDistance (*forgetful, 40.0f);
    bool forgetfulDiffered = false;

    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> a (2, 512);
        // Silent input, so the output is only what the model carries over from before, such as
        // echoes and the distance glide.
        a.clear();
        juce::AudioBuffer<float> b (a);
        juce::AudioBuffer<float> c (a);
        bypassed->processBlock (a, midi);
        untouched->processBlock (b, midi);
        forgetful->processBlock (c, midi);

        ASSERT_TRUE (channelsEqual (a, 0, b, 0) && channelsEqual (a, 1, b, 1)) << "block " << block;
        // forgetful must differ at least once. Otherwise the comparison could not tell a kept
        // state from a lost one.
        forgetfulDiffered = forgetfulDiffered || ! channelsEqual (a, 0, c, 0);
    }

    EXPECT_TRUE (forgetfulDiffered);
}

TEST (ProcessorBlock, BlockBeforeTheFirstPrepareIsClearedAndNothingIsPublished)
{
    TamselProcessor processor;
    auto buffer = noiseBlock (512, 8);

    juce::MidiBuffer midi;
    // Without any prepareToPlay, processBlock refuses the block like the other refusals: cleared,
    // not counted, nothing published.
    processor.processBlock (buffer, midi);

    expectRefused (processor, buffer, 0.0f);
}

TEST (ProcessorBlock, MidiIsNeitherReadNorChanged)
{
    auto processor = makePreparedProcessor();
    juce::MidiBuffer midi;
    // A note-on at sample 10 goes through both paths and must come out unchanged, as the only
    // event.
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
    // One input and two outputs, so the bypass copies the mono input onto the right side as well.
    processor.setPlayConfigDetails (1, 2, 48000.0, 512);
    auto buffer = noiseBlock (256, 9);
    const juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    EXPECT_TRUE (channelsEqual (buffer, 1, input, 0));
    EXPECT_EQ (processor.outputMeter.read().blocks, 1u);
}
