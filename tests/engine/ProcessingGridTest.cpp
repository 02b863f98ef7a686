// The processor over a grid of sample rates, block sizes and inputs: the output stays
// finite and never subnormal, the host thread's floating-point mode is left as it was,
// and once the input stops the output falls 60 dB within the reported tail. The output
// does not depend on the block size, so the whole tail is rendered for one block size
// (250: it splits the model's control periods) and a quarter second of it for the rest.
#include <gtest/gtest.h>
#include "EngineTestSupport.h"
#include <cfloat>
#include <cmath>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

using namespace tamsel::test;

namespace
{
// The thread's floating-point control register: flush-to-zero, denormals-are-zero,
// rounding and exception masks.
uint64_t floatingPointMode()
{
#if defined(__x86_64__) || defined(__i386__)
    return _mm_getcsr();
#elif defined(__aarch64__)
    uint64_t fpcr;
    asm volatile ("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
#else
    return 0;
#endif
}

enum class Input
{
    noise,
    impulse,
    square
};

using GridRow = std::tuple<double, int, Input>;

const char* inputName (Input input)
{
    switch (input)
    {
        case Input::noise: return "Noise";
        case Input::impulse: return "Impulse";
        case Input::square: return "Square";
    }

    return "";
}

std::string rowName (const testing::TestParamInfo<GridRow>& info)
{
    const auto [rate, block, input] = info.param;
    return juce::String (rate, 0).replaceCharacter ('.', '_').toStdString() + "Hz_Block" + std::to_string (block) + "_"
           + inputName (input);
}

// The input's sample at index i; silence from inputSamples on.
float inputSample (Input input, int64_t i, int64_t inputSamples, double sampleRate, juce::Random& random)
{
    if (i >= inputSamples)
        return 0.0f;

    switch (input)
    {
        case Input::noise: return 2.0f * random.nextFloat() - 1.0f;
        case Input::impulse: return i == 0 ? 1.0f : 0.0f;
        case Input::square:
        {
            const auto halfPeriod = juce::jmax<int64_t> (1, (int64_t) (sampleRate / 220.0));
            return (i / halfPeriod) % 2 == 0 ? 1.0f : -1.0f;
        }
    }

    return 0.0f;
}

// The input on the left channel, inverted on the right, from sample start on.
void fillWithInput (juce::AudioBuffer<float>& block, Input input, int64_t start, int64_t inputSamples, double sampleRate,
                    juce::Random& random)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto x = inputSample (input, start + i, inputSamples, sampleRate, random);
        block.setSample (0, i, x);
        block.setSample (1, i, -x);
    }
}

void assertFiniteAndNeverSubnormal (const juce::AudioBuffer<float>& block, int64_t start)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* out = block.getReadPointer (ch);

        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out[i])) << "channel " << ch << ", sample " << start + i;
            ASSERT_FALSE (out[i] != 0.0f && std::abs (out[i]) < FLT_MIN)
                << "subnormal " << out[i] << " at channel " << ch << ", sample " << start + i;
        }
    }
}

// Level in windows of 50 ms, the louder channel's energy.
struct WindowLevels
{
    explicit WindowLevels (int64_t samplesPerWindow)
        : windowSamples (samplesPerWindow) {}

    void add (const juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto l = (double) block.getSample (0, i), r = (double) block.getSample (1, i);
            windowSum += std::max (l * l, r * r);

            if (++windowCount == windowSamples)
            {
                lastWindow = std::sqrt (windowSum / (double) windowSamples);
                loudestWindow = std::max (loudestWindow, lastWindow);
                windowSum = 0.0;
                windowCount = 0;
            }
        }
    }

    const int64_t windowSamples;
    double loudestWindow = 0.0, lastWindow = 0.0, windowSum = 0.0;
    int64_t windowCount = 0;
};

class ProcessingGrid : public testing::TestWithParam<GridRow>
{
};
} // namespace

TEST_P (ProcessingGrid, FiniteNeverSubnormalAndDecaysWithinTheTail)
{
    const auto [sampleRate, blockSize, input] = GetParam();

    // A 0-sample block is sent between every two blocks of 512.
    const auto carrierBlock = blockSize == 0 ? 512 : blockSize;
    auto processor = makePreparedProcessor (sampleRate, carrierBlock);

    const auto inputSamples = input == Input::impulse ? (int64_t) 1 : (int64_t) std::ceil (0.25 * sampleRate);
    const auto wholeTail = blockSize == 250;
    const auto tailSeconds = wholeTail ? processor->getTailLengthSeconds() : 0.25;
    const auto tailSamples = (int64_t) std::ceil (tailSeconds * sampleRate);
    const auto totalSamples = inputSamples + tailSamples;
    WindowLevels levels (juce::jmax<int64_t> (1, (int64_t) (0.05 * sampleRate)));

    juce::AudioBuffer<float> buffer (2, carrierBlock);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    juce::Random random (1234);

    const auto hostMode = floatingPointMode();

    for (int64_t start = 0; start < totalSamples; start += carrierBlock)
    {
        const auto numSamples = (int) std::min<int64_t> (carrierBlock, totalSamples - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
        fillWithInput (block, input, start, inputSamples, sampleRate, random);

        processor->processBlock (block, midi);
        ASSERT_EQ (floatingPointMode(), hostMode) << "after the block at " << start;

        if (blockSize == 0)
        {
            processor->processBlock (empty, midi);
            ASSERT_EQ (floatingPointMode(), hostMode);
        }

        ASSERT_NO_FATAL_FAILURE (assertFiniteAndNeverSubnormal (block, start));
        levels.add (block);
    }

    const auto loudestWindow = levels.loudestWindow, lastWindow = levels.lastWindow;
    ASSERT_GT (loudestWindow, 0.0);

    if (! wholeTail)
        return;

    const auto dropDb = 20.0 * std::log10 (loudestWindow / std::max (lastWindow, 1.0e-30));
    EXPECT_GE (dropDb, 60.0) << "loudest " << loudestWindow << ", last window " << lastWindow;
}

INSTANTIATE_TEST_SUITE_P (Processor,
                          ProcessingGrid,
                          testing::Combine (testing::Values (22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 1234.5678),
                                            testing::Values (0, 1, 250, 512, 8192),
                                            testing::Values (Input::noise, Input::impulse, Input::square)),
                          rowName);
