// The loudest finite samples a host can send: the output stays finite, the street
// rings out afterwards as after any loud sound, and a block that the model spoils
// anyway is silenced and the model started again.
#include <gtest/gtest.h>
#include "EngineTestSupport.h"
#include "street/StreetModelTestAccess.h"
#include <cfloat>
#include <cmath>
#include <functional>

using namespace tamsel::test;

namespace
{
struct LoudPattern
{
    const char* name;
    std::function<float (int index)> sample; // over the loud stretch
    int blocks;                              // loud blocks of blockSize samples
};

constexpr int blockSize = 512;

const LoudPattern patterns[] = {
    { "OneSampleUp", [] (int i) { return i == 100 ? FLT_MAX : 0.0f; }, 1 },
    { "OneSampleDown", [] (int i) { return i == 100 ? -FLT_MAX : 0.0f; }, 1 },
    { "WholeBlockUp", [] (int) { return FLT_MAX; }, 1 },
    { "AlternatingSigns", [] (int i) { return i % 2 == 0 ? FLT_MAX : -FLT_MAX; }, 1 },
    { "RunsOfAlternatingBlocks", [] (int i) { return (i / blockSize) % 2 == 0 ? FLT_MAX : -FLT_MAX; }, 8 },
    { "RunsOfSignPairs", [] (int i) { return (i / 2) % 2 == 0 ? FLT_MAX : -FLT_MAX; }, 8 },
};

struct LoudRow
{
    LoudPattern pattern;
    float metres;
    double sampleRate;
};

std::vector<LoudRow> loudRows()
{
    std::vector<LoudRow> rows;
    for (const auto& pattern : patterns)
        for (auto metres : { 8.0f, 16.0f, 80.0f })
            for (auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
                rows.push_back ({ pattern, metres, rate });
    return rows;
}

class LoudInput : public testing::TestWithParam<LoudRow>
{
};

// The index of the first sample on either output channel that is not finite, or -1.
int firstNonFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return i;
    return -1;
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return std::max (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}
} // namespace

TEST_P (LoudInput, StaysFiniteAndRingsOut)
{
    const auto& row = GetParam();
    auto processor = makePreparedProcessor (row.sampleRate, blockSize);
    setDistance (*processor, row.metres);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);

    for (int b = 0; b < row.pattern.blocks; ++b)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, row.pattern.sample (b * blockSize + i));

        processor->processBlock (block, midi);
        ASSERT_EQ (firstNonFinite (block), -1) << "loud block " << b;
    }

    // A second of silence: finite throughout, and the street rings out as after any
    // loud sound (its tail is three seconds long, so from 2^32 it is not silent yet):
    // the last tenth of the second is at least 20 dB below the first.
    const auto blocksPerSecond = (int) std::ceil (row.sampleRate / blockSize);
    const auto blocksPerTenth = blocksPerSecond / 10;
    float firstTenthPeak = 0.0f, lastTenthPeak = 0.0f;

    for (int b = 0; b < blocksPerSecond; ++b)
    {
        block.clear();
        processor->processBlock (block, midi);
        ASSERT_EQ (firstNonFinite (block), -1) << "silent block " << b;

        if (b < blocksPerTenth)
            firstTenthPeak = std::max (firstTenthPeak, peakOf (block));
        else if (b >= blocksPerSecond - blocksPerTenth)
            lastTenthPeak = std::max (lastTenthPeak, peakOf (block));
    }

    EXPECT_GT (firstTenthPeak, 0.0f);
    EXPECT_LT (lastTenthPeak, firstTenthPeak * 0.1f) << "first tenth " << firstTenthPeak;
}

INSTANTIATE_TEST_SUITE_P (Processor, LoudInput, testing::ValuesIn (loudRows()),
                          [] (const auto& row) {
                              return std::string (row.param.pattern.name) + "At" + std::to_string ((int) row.param.metres) + "mAnd"
                                     + std::to_string ((int) row.param.sampleRate) + "Hz";
                          });

TEST (LoudInput, SamplesWithinTheBoundAreHeardAsTheyAreAndBeyondItAtTheBound)
{
    // 2^32 is the loudest sample the model is given: up to it, the processor's output is
    // the bare model's bit for bit; anything beyond it sounds as the bound itself.
    constexpr float bound = 4294967296.0f;
    auto bare = noiseBlock (blockSize, 77);
    bare.setSample (0, 10, bound);
    bare.setSample (1, 20, -bound);
    bare.setSample (0, 30, std::nextafter (bound, 0.0f));
    bare.setSample (1, 40, 1.0e6f);

    auto beyond = bare;
    beyond.setSample (0, 10, std::nextafter (bound, FLT_MAX));
    beyond.setSample (1, 20, -FLT_MAX);

    StreetModel model;
    model.prepare (48000.0);
    auto expected = bare;
    model.process (expected.getArrayOfWritePointers(), 2, blockSize);

    for (const auto* input : { &bare, &beyond })
    {
        auto processor = makePreparedProcessor (48000.0, blockSize);
        auto output = *input;
        juce::MidiBuffer midi;
        processor->processBlock (output, midi);

        SCOPED_TRACE (input == &bare ? "within the bound" : "beyond the bound");
        EXPECT_TRUE (channelsEqual (output, 0, expected, 0) && channelsEqual (output, 1, expected, 1))
            << "first difference at " << firstDifference (output.getReadPointer (0), expected.getReadPointer (0), blockSize) << ", "
            << firstDifference (output.getReadPointer (1), expected.getReadPointer (1), blockSize);
    }
}

TEST (LoudInput, ABlockTheModelSpoilsIsSilencedAndTheModelStartsAgain)
{
    // No input reaches such a state any more; a NaN put straight into the flutter
    // lines' feedback stands for whatever might.
    struct Spoil
    {
        const char* where;
        std::function<void (StreetModel&)> spoil;
    };

    const Spoil spoils[] = {
        { "flutter line", [] (StreetModel& m) { std::fill (streetfields::signal (m).flutterLine[3].begin(), streetfields::signal (m).flutterLine[3].end(), NAN); } },
        { "shelf state", [] (StreetModel& m) { streetfields::signal (m).bassShelfY1[1] = INFINITY; } },
        { "echo ring", [] (StreetModel& m) { std::fill (streetfields::signal (m).echoRing.begin(), streetfields::signal (m).echoRing.end(), -INFINITY); } },
    };

    for (const auto& spoil : spoils)
    {
        SCOPED_TRACE (spoil.where);
        auto processor = makePreparedProcessor (48000.0, blockSize);
        auto fresh = makePreparedProcessor (48000.0, blockSize);
        juce::MidiBuffer midi;

        auto warmUp = noiseBlock (blockSize, 5);
        processor->processBlock (warmUp, midi);
        spoil.spoil (TamselProcessorTestAccess::street (*processor));

        auto spoilt = noiseBlock (blockSize, 6);
        processor->processBlock (spoilt, midi);
        EXPECT_TRUE (isSilent (spoilt, 0) && isSilent (spoilt, 1)) << "first non-finite sample " << firstNonFinite (spoilt);

        // Started again from silence: the next block is what a fresh processor gives.
        auto next = noiseBlock (blockSize, 7);
        EXPECT_TRUE (sameOutputFor (*processor, *fresh, next));
    }
}
