// The street model's life cycle and block loop: sizes, control ticks, glide, block sizes,
// re-preparing, wrapping counters and the rates it refuses.
#include "StreetTestSupport.h"

#include <limits>
#include <random>

using streettest::noise;
using streettest::StereoBuffer;

namespace
{
// n & (n - 1) clears the lowest set bit, so it is zero only when one bit is set: 128 & 127 = 0,
// but 96 & 95 = 64; the n > 0 test keeps 0 from passing.
bool isPowerOfTwo (size_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// ln of the distance after n control ticks of the glide from 16 towards 80 m at 48 kHz,
// ln 80 - ln 5 (1 - k)^n with k = 1 - exp (-32 / (48000 * 0.15)), worked to 40 digits; a
// tick more or less moves it by about 0.007.
constexpr double logDistanceAfter4Ticks = 2.800948121336360; // 16.4602 m
constexpr double logDistanceAfter7Ticks = 2.821889250415635; // 16.8086 m
// Far below the roughly 0.007 that one tick moves the value, so a schedule that runs one tick too
// many or too few fails clearly, while rounding differences pass.
constexpr double glideTolerance = 1e-12;

// Every delay the targets can give between 8 and 80 m, with the two further samples the
// cubic read takes, must lie inside its ring.
void expectEveryDelayFitsItsRing (const StreetModel& model)
{
    // Multiplying by 1.01 visits about 232 distances, 1 % apart, so the near end gets as many
    // points per metre ratio as the far end.
    for (double d = 8.0; d <= 80.0; d *= 1.01)
    {
        const StreetTargets t = model.computeTargets (d);
        // A mask is its ring size minus one, so the truncated delay plus the two further samples
        // must not pass it; at 48 kHz the ground ring holds 128 samples, mask 127, so the ground
        // delay must stay below 126 samples.
        EXPECT_LE ((int) t.groundDelay + 2, streetfields::signal (model).groundMask) << d << " m";
        EXPECT_LE ((int) t.wallDelay[0] + 2, streetfields::signal (model).echoMask) << d << " m";
        EXPECT_LE ((int) t.wallDelay[1] + 2, streetfields::signal (model).echoMask) << d << " m";
    }
    // Each flutter loop must be at least one sample and shorter than its line; at 48 kHz the
    // longest, 11881 samples, sits in a line of 16384.
    for (int length : streetfields::signal (model).flutterLength)
    {
        EXPECT_GE (length, 1);
        EXPECT_LT (length, streetfields::signal (model).flutterMask + 1);
    }
}

// Kernels have an odd length of 2 * half + 1 taps. Histories match their kernels, and every ring
// and flutter line is its mask plus one long. Because those lengths are powers of two, index &
// mask wraps positions. A failing ASSERT here leaves only this helper; the calling test goes on.
void expectSizesAreConsistent (const StreetModel& model)
{
    EXPECT_EQ (streetfields::signal (model).groundKernel.size(), (size_t) (2 * streetfields::signal (model).groundKernelHalf + 1));
    EXPECT_EQ (streetfields::signal (model).echoKernel.size(), (size_t) (2 * streetfields::signal (model).echoKernelHalf + 1));
    EXPECT_EQ (streetfields::signal (model).groundKernelHistory[0].size(), streetfields::signal (model).groundKernel.size());
    EXPECT_EQ (streetfields::signal (model).groundKernelHistory[1].size(), streetfields::signal (model).groundKernel.size());
    EXPECT_EQ (streetfields::signal (model).echoKernelHistory.size(), streetfields::signal (model).echoKernel.size());
    ASSERT_EQ (streetfields::signal (model).groundRing.size(), 2u);
    for (const auto& ring : streetfields::signal (model).groundRing)
        EXPECT_EQ (ring.size(), (size_t) streetfields::signal (model).groundMask + 1);
    EXPECT_EQ (streetfields::signal (model).echoRing.size(), (size_t) streetfields::signal (model).echoMask + 1);
    EXPECT_EQ (streetfields::signal (model).echoBlurRing.size(), (size_t) streetfields::signal (model).echoMask + 1);
    for (const auto& line : streetfields::signal (model).flutterLine)
        EXPECT_EQ (line.size(), (size_t) streetfields::signal (model).flutterMask + 1);
    EXPECT_TRUE (isPowerOfTwo ((size_t) streetfields::signal (model).groundMask + 1));
    EXPECT_TRUE (isPowerOfTwo ((size_t) streetfields::signal (model).echoMask + 1));
    EXPECT_TRUE (isPowerOfTwo ((size_t) streetfields::signal (model).flutterMask + 1));
}

// Expected sizes for one rate; ring and line sizes are given as lengths, which are the masks plus
// one.
struct SizeRow
{
    double sampleRate;
    int groundKernelHalf, echoKernelHalf, groundRingSize, echoRingSize;
    int flutterLength[8];
    int flutterLineSize;
};

// Found by argument-dependent lookup, so gtest names a failing row by its rate instead of dumping
// the struct's bytes.
void PrintTo (const SizeRow& row, std::ostream* out)
{
    *out << row.sampleRate << " Hz";
}

// Kernel halves are floor (fs * 0.0001) and floor (fs * 0.0002): 48000 gives 4.8 → 4 and 9.6 → 9,
// 44100 gives 4 and 8. Flutter lengths scale with the rate (3826 at 48 kHz, 7652 at 96 kHz); rings
// are the next powers of two, which is why 44.1 and 48 kHz share 128, 2048 and 16384.
const SizeRow sizeRows[] = {
    { 44100.0, 4, 8, 128, 2048, { 3515, 3598, 3645, 3702, 7153, 7257, 10761, 10916 }, 16384 },
    { 48000.0, 4, 9, 128, 2048, { 3826, 3916, 3967, 4030, 7785, 7899, 11713, 11881 }, 16384 },
    { 96000.0, 9, 19, 256, 4096, { 7652, 7832, 7934, 8059, 15570, 15797, 23426, 23763 }, 32768 },
};

std::string rateName (double sampleRate)
{
    return streettest::nameFor (sampleRate) + "Hz";
}
} // namespace

class StreetModelSizes : public ::testing::TestWithParam<SizeRow>
{
};

// Prepares at the row's rate, compares every size with the table, then runs both invariant checks
// on the result.
TEST_P (StreetModelSizes, PrepareSizesEverythingAsTheTableSays)
{
    const auto& row = GetParam();
    const StreetModel model = streettest::preparedModel (row.sampleRate, 16.0);

    EXPECT_EQ (streetfields::sampleRate (model), row.sampleRate);
    EXPECT_EQ (streetfields::signal (model).groundKernelHalf, row.groundKernelHalf);
    EXPECT_EQ (streetfields::signal (model).echoKernelHalf, row.echoKernelHalf);
    EXPECT_EQ (streetfields::signal (model).groundMask + 1, row.groundRingSize);
    EXPECT_EQ (streetfields::signal (model).echoMask + 1, row.echoRingSize);
    EXPECT_EQ (streetfields::signal (model).flutterMask + 1, row.flutterLineSize);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (streetfields::signal (model).flutterLength[i], row.flutterLength[i]) << "line " << i;
    expectSizesAreConsistent (model);
    expectEveryDelayFitsItsRing (model);
}

// Each case is named after its rate, so a failure shows which row broke.
INSTANTIATE_TEST_SUITE_P (Rates, StreetModelSizes, ::testing::ValuesIn (sizeRows), [] (const auto& info) { return rateName (info.param.sampleRate); });

// With g = 1 / √8 each set of eight ±g has unit length, and the three sign patterns are mutually
// orthogonal. For example, in · left = g² (1 − 1 − 1 + 1 + 1 − 1 − 1 + 1) = 0. EXPECT_EQ demands
// the exact float the model computes.
TEST (StreetModelPrepare, FlutterGainsCarryTheirSignPatterns)
{
    const StreetModel model = streettest::preparedModel (48000.0, 16.0);
    const float g = 1.0f / std::sqrt (8.0f);
    const float in[8] = { g, -g, -g, g, -g, g, g, -g };
    const float left[8] = { g, g, g, g, -g, -g, -g, -g };
    const float right[8] = { g, -g, g, -g, g, -g, g, -g };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (streetfields::signal (model).flutterIn[i], in[i]) << "line " << i;
        EXPECT_EQ (streetfields::signal (model).flutterOutL[i], left[i]) << "line " << i;
        EXPECT_EQ (streetfields::signal (model).flutterOutR[i], right[i]) << "line " << i;
    }
}

// The model must round each double design once to float, storing the damping as 1 − pole, with the
// loop time taken as the line's length divided by the rate; exact equality catches any other
// rounding path.
TEST (StreetModelPrepare, KeepsTheDesignedLoopFiltersAsFloats)
{
    const StreetModel model = streettest::preparedModel (48000.0, 16.0);
    for (int i = 0; i < 8; ++i)
    {
        const auto f = StreetModel::designFlutterLoopFilter ((double) streetfields::signal (model).flutterLength[i] / 48000.0, 48000.0);
        EXPECT_EQ (streetfields::signal (model).flutterDamping[i], (float) (1.0 - f.pole)) << "line " << i;
        EXPECT_EQ (streetfields::signal (model).flutterB0[i], (float) f.b0) << "line " << i;
        EXPECT_EQ (streetfields::signal (model).flutterB1[i], (float) f.b1) << "line " << i;
        EXPECT_EQ (streetfields::signal (model).flutterA1[i], (float) f.a1) << "line " << i;
    }
}

class StreetModelUnusualRates : public ::testing::TestWithParam<double>
{
};

// Rates outside the table still need consistent sizes, and kernel halves follow the same floors
// with a minimum of 1. At 8000 Hz, 0.8 floors to 0 and is raised to 1; at 22050 Hz the halves are
// 2 and 4.
TEST_P (StreetModelUnusualRates, SizesHoldEveryDelayAndTheOutputStaysFinite)
{
    const double fs = GetParam();
    StreetModel model = streettest::preparedModel (fs, 16.0);
    ASSERT_EQ (streetfields::sampleRate (model), fs);
    expectSizesAreConsistent (model);
    expectEveryDelayFitsItsRing (model);
    EXPECT_EQ (streetfields::signal (model).groundKernelHalf, std::max (1, (int) std::floor (fs * 0.0001)));
    EXPECT_EQ (streetfields::signal (model).echoKernelHalf, std::max (1, (int) std::floor (fs * 0.0002)));

    // Loud noise while gliding across the street, then silence: finite and decaying.
    auto buffer = noise ((size_t) (fs * 0.1), 1234u);
    model.setTargetDistanceMetres (80.0);
    streettest::processInBlocks (model, buffer, 512);
    StereoBuffer silence ((size_t) (fs * 0.5));
    streettest::processInBlocks (model, silence, 512);
    // The ASSERT stops at the first non-finite sample instead of reporting thousands.
    for (size_t i = 0; i < silence.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (silence.left[i]) && std::isfinite (silence.right[i])) << "sample " << i;

    auto energy = [&silence] (size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += (double) silence.left[i] * silence.left[i] + (double) silence.right[i] * silence.right[i];
        return sum;
    };
    // The last tenth of the silence must hold under a tenth of the first tenth's energy, a drop of
    // at least 10 dB.
    const size_t tenth = silence.left.size() / 10;
    EXPECT_LT (energy (9 * tenth, 10 * tenth), 0.1 * energy (0, tenth));
}

// 768000 here and 768001 among the refused rates bracket the highest rate prepare accepts.
// Likewise 1234.5678 here and 999 there fall on either side of the lowest.
INSTANTIATE_TEST_SUITE_P (Rates, StreetModelUnusualRates, ::testing::Values (22050.0, 192000.0, 384000.0, 768000.0, 1234.5678, 8000.0), [] (const auto& info) { return rateName (info.param); });

class StreetModelRefusedRates : public ::testing::TestWithParam<double>
{
};

// A refused rate on a fresh model leaves its rate at 0 and its buffers unallocated, and process
// must overwrite the 0.5 input with zeros.
TEST_P (StreetModelRefusedRates, LeaveAFreshModelUnpreparedAndSilent)
{
    StreetModel model;
    model.prepare (GetParam());
    EXPECT_EQ (streetfields::sampleRate (model), 0.0);
    EXPECT_TRUE (streetfields::signal (model).flutterLine[0].empty());

    // Processing an unprepared model cannot read its empty buffers: it writes silence.
    StereoBuffer buffer (64);
    std::fill (buffer.left.begin(), buffer.left.end(), 0.5f);
    std::fill (buffer.right.begin(), buffer.right.end(), 0.5f);
    model.process (buffer.channels(), 2, 64);
    EXPECT_EQ (buffer.left, std::vector<float> (64, 0.0f));
    EXPECT_EQ (buffer.right, std::vector<float> (64, 0.0f));
}

// The copy serves as the reference: both are compared before the refused prepare and again after
// it, so any state the call touched would show as a difference.
TEST_P (StreetModelRefusedRates, LeaveAPreparedModelExactlyAsItWas)
{
    StreetModel model = streettest::preparedModel (48000.0, 25.0);
    StreetModel untouched = model;
    streettest::expectSameOutput (model, untouched, 1000, 7u, 100);

    model.prepare (GetParam());
    EXPECT_EQ (streetfields::sampleRate (model), 48000.0);
    EXPECT_EQ (streetfields::signal (model).flutterMask, streetfields::signal (untouched).flutterMask);

    // The signal memory survived: the output goes on as if nothing had been asked.
    streettest::expectSameOutput (model, untouched, 5000, 8u, 100);
}

// Rows are named by index because NaN, infinities and negative values cannot form the
// letters-and-digits names gtest requires.
INSTANTIATE_TEST_SUITE_P (Rates, StreetModelRefusedRates,
                          ::testing::Values (0.0, -48000.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 999.0, 768001.0, 1.0e8, 2.0e9),
                          [] (const auto& info) { return "row" + std::to_string (info.index); });

// At 48 kHz a control tick falls before every 32nd sample. A 100-sample block ticks before samples
// 0, 32, 64 and 96, which is 4 ticks, and ends 100 − 96 = 4 samples into its period.
TEST (StreetModelSchedule, BlocksOf100TickBeforeSamples0_32_64_96ThenCarryThePeriodOn)
{
    StreetModel model = streettest::preparedModel (48000.0, 16.0);
    model.setTargetDistanceMetres (80.0);

    StereoBuffer buffer (100);
    model.process (buffer.channels(), 2, 100);
    EXPECT_NEAR (streetfields::logDistance (model), logDistanceAfter4Ticks, glideTolerance);
    EXPECT_EQ (streetfields::controlPhase (model), 4);

    // The next block finishes the period begun at 96, then ticks before 28, 60 and 92.
    model.process (buffer.channels(), 2, 100);
    EXPECT_NEAR (streetfields::logDistance (model), logDistanceAfter7Ticks, glideTolerance);
    // After 200 samples the count is 7 ticks, and the phase is 200 mod 32 = 8.
    EXPECT_EQ (streetfields::controlPhase (model), 8);
}

// With one sample per block, a tick happens only in blocks that start at phase 0. Ticks are
// spotted by the log distance changing, which holds while the glide toward 80 m is still far from
// its end.
TEST (StreetModelSchedule, BlocksOfOneSampleTickOnceEvery32Blocks)
{
    StreetModel model = streettest::preparedModel (48000.0, 16.0);
    model.setTargetDistanceMetres (80.0);
    StereoBuffer buffer (1);
    std::vector<int> ticks;

    for (int block = 0; block < 100; ++block)
    {
        const double before = streetfields::logDistance (model);
        model.process (buffer.channels(), 2, 1);
        if (streetfields::logDistance (model) != before)
            ticks.push_back (block);
        EXPECT_EQ (streetfields::controlPhase (model), (block + 1) % 32) << "block " << block;
    }
    EXPECT_EQ (ticks, (std::vector<int> { 0, 32, 64, 96 }));
}

// The 5 samples first leave the phase at 5, so a call that wrongly ticked or reset the phase would
// show. Negative counts must change nothing, exactly like zero.
TEST (StreetModelSchedule, NoSamplesNoTick)
{
    StreetModel model = streettest::preparedModel (48000.0, 16.0);
    model.setTargetDistanceMetres (80.0);
    StereoBuffer buffer (8);
    model.process (buffer.channels(), 2, 5);
    const StreetModel before = model;

    for (int numSamples : { 0, -1, -4096 })
    {
        model.process (buffer.channels(), 2, numSamples);
        EXPECT_EQ (streetfields::controlPhase (model), streetfields::controlPhase (before));
        EXPECT_EQ (streetfields::logDistance (model), streetfields::logDistance (before));
        EXPECT_EQ (streetfields::signal (model).ringWritePos, streetfields::signal (before).ringWritePos);
        EXPECT_EQ (streetfields::signal (model).flutterWritePos, streetfields::signal (before).flutterWritePos);
    }
}

class StreetModelBlockSizes : public ::testing::TestWithParam<int>
{
};

// The control period and the interpolation inside it must not depend on where the host cuts its
// blocks. So every block size must reproduce the reference's samples exactly.
TEST_P (StreetModelBlockSizes, GiveTheSameSamplesAsOneLongBlock)
{
    // Gliding from 8 to 80 m and back, so that the interpolation inside every control
    // period and its carrying across blocks both show in the output.
    const unsigned seed = 2024u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    const size_t length = 20000;
    const auto input = noise (length, seed);

    // Glides toward 80 m over the first part, retargets to 12 m, processes the rest, and joins
    // both parts into one buffer.
    auto render = [&] (int blockSize) {
        StreetModel model = streettest::preparedModel (48000.0, 8.0);
        model.setTargetDistanceMetres (80.0);
        auto buffer = input;
        // 10007 samples is 312 periods of 32 plus 23, so the retarget lands 23 samples into a
        // control period instead of on a tick.
        const int half = (int) length / 2 + 7;
        StereoBuffer first (0), second (0);
        first.left.assign (buffer.left.begin(), buffer.left.begin() + half);
        first.right.assign (buffer.right.begin(), buffer.right.begin() + half);
        second.left.assign (buffer.left.begin() + half, buffer.left.end());
        second.right.assign (buffer.right.begin() + half, buffer.right.end());
        streettest::processInBlocks (model, first, blockSize);
        model.setTargetDistanceMetres (12.0);
        streettest::processInBlocks (model, second, blockSize);
        first.left.insert (first.left.end(), second.left.begin(), second.left.end());
        first.right.insert (first.right.end(), second.right.begin(), second.right.end());
        return first;
    };

    // A block of 2^20 samples is far longer than the 20000-sample input, so the reference is one
    // long block.
    const auto reference = render (1 << 20);
    const auto blocks = render (GetParam());
    EXPECT_EQ (streettest::firstDifference (blocks.left, reference.left), -1);
    EXPECT_EQ (streettest::firstDifference (blocks.right, reference.right), -1);
}

// 31 is coprime to the 32-sample period, so its block edges fall at every phase. 100 straddles
// periods unevenly, and 4096 spans many periods.
INSTANTIATE_TEST_SUITE_P (HostBlocks, StreetModelBlockSizes, ::testing::Values (1, 31, 100, 4096), [] (const auto& info) { return "block" + std::to_string (info.param); });

// The glide is a one-pole on log distance with k = 1 − exp (−32 / (48000 · 0.15)). The 7200
// samples give 225 ticks, and (1 − k)^225 = exp (−225 · 32 / 7200) = e^−1, so the covered fraction
// is 1 − e^−1 ≈ 0.632 up to rounding.
TEST (StreetModelGlide, ReachesAbout63PercentOfTheLogDistanceIn150ms)
{
    StreetModel model = streettest::preparedModel (48000.0, 16.0);
    model.setTargetDistanceMetres (80.0);
    const StreetTargets before = streetfields::signal (model).current;

    StereoBuffer buffer (7200); // 0.15 s
    streettest::processInBlocks (model, buffer, 32);
    const double fraction = (streetfields::logDistance (model) - std::log (16.0)) / (std::log (80.0) - std::log (16.0));
    EXPECT_NEAR (fraction, 1.0 - std::exp (-1.0), 0.002);
    // The derived gains must follow the glide, not only the log distance.
    EXPECT_NE (streetfields::signal (model).current.directGain, before.directGain);
}

TEST (StreetModelGlide, EveryPeriodStartsWhereThePreviousEnded)
{
    // previous takes the whole current record at each tick, so no gain or delay steps.
    StreetModel model = streettest::preparedModel (48000.0, 16.0);
    model.setTargetDistanceMetres (80.0);
    StereoBuffer buffer (32);

    for (int period = 0; period < 50; ++period)
    {
        const StreetTargets ended = streetfields::signal (model).current;
        model.process (buffer.channels(), 2, 32);
        ASSERT_EQ (streetfields::signal (model).previous.groundDelay, ended.groundDelay) << "period " << period;
        ASSERT_EQ (streetfields::signal (model).previous.wallDelay[1], ended.wallDelay[1]) << "period " << period;
        ASSERT_EQ (streetfields::signal (model).previous.outputGain, ended.outputGain) << "period " << period;
        // After at most 50 ticks only about 1 − e^−0.22 ≈ 20 % of the glide is covered, so the
        // target is still moving and current must differ in every period.
        ASSERT_NE (streetfields::signal (model).current.outputGain, ended.outputGain) << "period " << period;
    }
}

// At the target each tick must add exactly nothing, so the log distance stays bit-identical over
// 3000 samples. The interpolated record also equals the targets computed directly for 25 m.
TEST (StreetModelGlide, AConstantTargetKeepsTheDistance)
{
    StreetModel model = streettest::preparedModel (48000.0, 25.0);
    const double logDistance = streetfields::logDistance (model);
    StereoBuffer buffer (3000);
    streettest::processInBlocks (model, buffer, 100);
    EXPECT_EQ (streetfields::logDistance (model), logDistance);
    EXPECT_EQ (streetfields::signal (model).current.wallDelay[0], model.computeTargets (25.0).wallDelay[0]);
}

TEST (StreetModelGlide, ATargetThatIsNotANumberCannotPoisonTheModel)
{
    StreetModel model = streettest::preparedModel (48000.0, 40.0);
    model.setTargetDistanceMetres (std::numeric_limits<double>::quiet_NaN());
    auto buffer = noise (48000, 99u);
    streettest::processInBlocks (model, buffer, 512);

    EXPECT_TRUE (std::isfinite (streetfields::logDistance (model)));
    EXPECT_LT (streetfields::logDistance (model), std::log (40.0)); // it heads for the near end
    for (size_t i = 0; i < buffer.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (buffer.left[i]) && std::isfinite (buffer.right[i])) << "sample " << i;

    // A valid target afterwards is followed as usual.
    model.setTargetDistanceMetres (60.0);
    StereoBuffer more (48000);
    streettest::processInBlocks (model, more, 512);
    // One second is about 6.7 time constants, leaving e^−6.7 ≈ 0.0013 of a log gap of at most ln
    // 10 inside the street. That is about 0.003 in log, under 0.2 m at 60 m.
    EXPECT_NEAR (std::exp (streetfields::logDistance (model)), 60.0, 1.0);
}

// Snapping clamps to 8 to 80 m and sends NaN to 8 m. The 50-sample glide first leaves the phase at
// 50 mod 32 = 18 and previous unlike current. So the snap must reset the phase to 0 and make
// previous equal current.
TEST (StreetModelSnap, ClampsToTheStreet)
{
    const struct
    {
        double distance, snapped;
    } rows[] = { { 5.0, 8.0 }, { 100.0, 80.0 }, { 33.0, 33.0 }, { std::numeric_limits<double>::quiet_NaN(), 8.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("distance " + std::to_string (row.distance));
        StreetModel model = streettest::preparedModel (48000.0, 16.0);
        model.setTargetDistanceMetres (80.0);
        StereoBuffer buffer (50);
        model.process (buffer.channels(), 2, 50);

        model.snapToDistance (row.distance);
        EXPECT_EQ (model.getTargetDistanceMetres(), row.snapped);
        EXPECT_EQ (streetfields::logDistance (model), std::log (row.snapped));
        EXPECT_EQ (streetfields::controlPhase (model), 0);
        EXPECT_EQ (streetfields::signal (model).current.outputGain, model.computeTargets (row.snapped).outputGain);
        EXPECT_EQ (streetfields::signal (model).previous.wallDelay[0], streetfields::signal (model).current.wallDelay[0]);
    }
}

// Before prepare a snap stores only the distance. The next prepare then computes the targets for
// it.
TEST (StreetModelSnap, BeforePrepareOnlyTheDistanceMoves)
{
    StreetModel model;
    model.snapToDistance (40.0);
    EXPECT_EQ (model.getTargetDistanceMetres(), 40.0);
    EXPECT_EQ (streetfields::signal (model).current.outputGain, 1.0f); // still the record's defaults
    EXPECT_EQ (streetfields::signal (model).current.groundGain, 0.0f);

    model.prepare (48000.0);
    EXPECT_EQ (model.getTargetDistanceMetres(), 40.0);
    EXPECT_EQ (streetfields::signal (model).current.outputGain, model.computeTargets (40.0).outputGain);
}

// Unprepared: no rate, nothing allocated, 16 m as the distance, and a ground kernel half of 1, the
// same minimum prepare applies.
TEST (StreetModelPrepare, TheConstructorStartsAt16MetresWithNothingAllocated)
{
    const StreetModel model;
    EXPECT_EQ (streetfields::sampleRate (model), 0.0);
    EXPECT_EQ (model.getTargetDistanceMetres(), 16.0);
    EXPECT_EQ (streetfields::logDistance (model), std::log (16.0));
    EXPECT_EQ (streetfields::signal (model).groundKernelHalf, 1);
    EXPECT_TRUE (streetfields::signal (model).groundRing.empty());
    EXPECT_TRUE (streetfields::signal (model).echoRing.empty());
    EXPECT_EQ (streetfields::signal (model).current.directGain, StreetTargets().directGain);
}

// The glide toward 50 m is left unfinished: 10000 samples at 44.1 kHz is about 0.23 s. The new
// rate's sizes come from the 48 kHz row, with counters at 0 and flutter lines cleared. Matching a
// fresh model afterwards means re-preparing must leave the glide, phase and memory as a fresh
// preparation does.
TEST (StreetModelPrepare, AtAnotherRateRebuildsEverythingAndKeepsTheDistance)
{
    StreetModel model = streettest::preparedModel (44100.0, 30.0);
    model.setTargetDistanceMetres (50.0);
    auto buffer = noise (10000, 5u);
    streettest::processInBlocks (model, buffer, 256);

    model.prepare (48000.0);
    EXPECT_EQ (model.getTargetDistanceMetres(), 50.0);
    EXPECT_EQ (streetfields::signal (model).groundMask + 1, 128);
    EXPECT_EQ (streetfields::signal (model).flutterLength[0], 3826);
    EXPECT_EQ (streetfields::signal (model).ringWritePos, 0u);
    for (const auto& line : streetfields::signal (model).flutterLine)
        EXPECT_EQ (std::count (line.begin(), line.end(), 0.0f), (long) line.size());

    // From here it is a model freshly prepared at 48 kHz for 50 m.
    StreetModel fresh = streettest::preparedModel (48000.0, 50.0);
    streettest::expectSameOutput (model, fresh, 8000, 6u, 256);
}

namespace
{
// One row per case: the case name, and whether reset is called before the silence.
struct ResetRow
{
    const char* name;
    bool reset;
};

void PrintTo (const ResetRow& row, std::ostream* out)
{
    *out << row.name;
}
} // namespace

// After noise, silence in: with the reset, silence out; without it (the control), the
// echoes and the flutter of the noise ring on, so that a model that is always silent fails.
class StreetModelReset : public ::testing::TestWithParam<ResetRow>
{
};

// Reset clears the flutter contents and restarts the control phase, but it keeps the flutter write
// position and the distance. The 20000 samples of silence, about 0.42 s, must then be all zeros.
TEST_P (StreetModelReset, ClearsTheSignalMemoryButKeepsTheDistance)
{
    const auto& row = GetParam();
    StreetModel model = streettest::preparedModel (48000.0, 20.0);
    auto buffer = noise (5000, 11u);
    streettest::processInBlocks (model, buffer, 500);
    const auto writePos = streetfields::signal (model).flutterWritePos;
    const auto phase = streetfields::controlPhase (model);

    if (row.reset)
        model.reset();
    EXPECT_EQ (streetfields::signal (model).flutterWritePos, writePos);
    EXPECT_EQ (streetfields::controlPhase (model), row.reset ? 0 : phase);
    EXPECT_EQ (model.getTargetDistanceMetres(), 20.0);

    StereoBuffer silence (20000);
    streettest::processInBlocks (model, silence, 500);
    const auto silentLeft = std::count (silence.left.begin(), silence.left.end(), 0.0f);
    const auto silentRight = std::count (silence.right.begin(), silence.right.end(), 0.0f);
    if (row.reset)
    {
        EXPECT_EQ (silentLeft, (long) silence.left.size());
        EXPECT_EQ (silentRight, (long) silence.right.size());
    }
    else
    {
        // Without the reset, fewer than half the silent-input samples may be exact zeros, which
        // proves the noise's tail is still sounding.
        EXPECT_LT (silentLeft, (long) silence.left.size() / 2);
        EXPECT_LT (silentRight, (long) silence.right.size() / 2);
    }
}

const ResetRow resetRows[] = { { "reset", true }, { "control_without_reset", false } };

INSTANTIATE_TEST_SUITE_P (Rows, StreetModelReset, ::testing::ValuesIn (resetRows), [] (const auto& info) { return std::string (info.param.name); });

// 32-bit counters started 3000 and 5000 below 2^32 − 1 wrap within the first 5001 samples. After
// 30000 samples they stand at 26999 and 24999. Each ring size divides 2^32, so pos & mask runs on
// across the wrap: 0xFFFFFFFF & 127 = 127, then 0 & 127 = 0.
TEST (StreetModelCounters, WrappingPast2To32ChangesNothing)
{
    // Start both write counters just below the wrap; the rings are empty, so only the
    // masking of every index can make a difference.
    StreetModel wrapping = streettest::preparedModel (48000.0, 10.0);
    StreetModel plain = wrapping;
    streetfields::signal (wrapping).ringWritePos = 0xFFFFFFFFu - 3000u;
    streetfields::signal (wrapping).flutterWritePos = 0xFFFFFFFFu - 5000u;
    wrapping.setTargetDistanceMetres (60.0);
    plain.setTargetDistanceMetres (60.0);

    streettest::expectSameOutput (wrapping, plain, 30000, 17u, 1000);
    EXPECT_LT (streetfields::signal (wrapping).ringWritePos, 30000u); // both wrapped
    EXPECT_LT (streetfields::signal (wrapping).flutterWritePos, 30000u);
}
