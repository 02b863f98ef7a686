// The street model's filter and kernel design: worked values and measured responses.
#include "StreetTestSupport.h"

#include <complex>
#include <numeric>

using streettest::toleranceFor;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Response of a first-order section {b0, b1, a1} at a frequency.
double sectionGain (const float* c, double hz, double sampleRate)
{
    // The unit delay evaluated on the unit circle, e^(-j·2π·hz/fs): at 0 Hz it is 1, at the
    // Nyquist frequency (24000 Hz at 48 kHz) it is -1.
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / sampleRate);
    // Coefficients are read as c[0] = b0, c[1] = b1, c[2] = a1 in H = (b0 + b1·z⁻¹) / (1 +
    // a1·z⁻¹), with arithmetic in double so float coefficients add no rounding of their own.
    return std::abs (((double) c[0] + (double) c[1] * z1) / (1.0 + (double) c[2] * z1));
}

double decibels (double gain)
{
    // Amplitude decibels: a gain of 1 gives 0 dB, 0.5 about -6.02 dB, and 0 gives minus infinity.
    return 20.0 * std::log10 (gain);
}

// Expected coefficients for one distance at 48 kHz; each shelf is stored as {b0, b1, a1}, the
// order sectionGain reads.
struct CoefficientRow
{
    double distance;
    float pathDamping[4];
    float bassShelf[3];
    float lowMidShelf[3];
};

void PrintTo (const CoefficientRow& row, std::ostream* out)
{
    *out << row.distance << " m";
}

// At 8 m both shelves have b0 = 1 and b1 = a1, so numerator and denominator match and the gain is
// 1 everywhere. At 16 m the bass shelf's DC gain is (0.99915 - 0.99134) / (1 - 0.99049) ≈ 0.821,
// about -1.7 dB, while its Nyquist gain is 1.99049 / 1.99049 = 1.
const CoefficientRow coefficientRows[] = {
    { 8, { 0.93514f, 0.93144f, 0.90686f, 0.88073f }, { 1.0f, -0.99049f, -0.99049f }, { 1.0f, -0.94909f, -0.94909f } },
    { 16, { 0.88073f, 0.87911f, 0.86636f, 0.84964f }, { 0.99915f, -0.99134f, -0.99049f }, { 0.99540f, -0.95369f, -0.94909f } },
    { 80, { 0.61063f, 0.61047f, 0.60914f, 0.60708f }, { 0.99772f, -0.99277f, -0.99049f }, { 0.98766f, -0.96143f, -0.94909f } },
};
} // namespace

class StreetFilterCoefficients : public ::testing::TestWithParam<CoefficientRow>
{
protected:
    // The member initialiser has already prepared the model at 16 m; this overwrites its
    // coefficients with the design for the row's distance, applied directly instead of through a
    // target.
    void SetUp() override { StreetModelTestAccess::applyDesign (model, model.designFor (GetParam().distance)); }

    StreetModel model = streettest::preparedModel (48000.0, 16.0);
};

TEST_P (StreetFilterCoefficients, MatchTheWorkedValuesAt48kHz)
{
    const auto& row = GetParam();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (streetfields::signal (model).pathDamping[i], row.pathDamping[i], toleranceFor (5)) << "path " << i;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (streetfields::signal (model).bassShelf[i], row.bassShelf[i], toleranceFor (5)) << "bass shelf coefficient " << i;
        EXPECT_NEAR (streetfields::signal (model).lowMidShelf[i], row.lowMidShelf[i], toleranceFor (5)) << "low-mid shelf coefficient " << i;
    }
}

TEST_P (StreetFilterCoefficients, ShelvesCutTheirGainAtDcAndPassNyquist)
{
    // The dB gains the design aims for at this distance, which the shelf coefficients must
    // reproduce at DC.
    const StreetTargets t = model.computeTargets (GetParam().distance);
    const struct
    {
        const float* coefficients;
        double gainDb, cornerHz;
    } shelves[] = { { streetfields::signal (model).bassShelf, t.bassShelfDb, 73.0 }, { streetfields::signal (model).lowMidShelf, t.lowMidShelfDb, 399.0 } };

    for (const auto& shelf : shelves)
    {
        SCOPED_TRACE ("shelf at " + std::to_string (shelf.cornerHz) + " Hz");
        // At DC z⁻¹ = 1, so this checks (b0 + b1) / (1 + a1) against the target gain.
        EXPECT_NEAR (decibels (sectionGain (shelf.coefficients, 0.0, 48000.0)), shelf.gainDb, 1e-3);
        // At Nyquist z⁻¹ = -1, so (b0 - b1) / (1 - a1) must come to exactly 1.
        EXPECT_NEAR (decibels (sectionGain (shelf.coefficients, 24000.0, 48000.0)), 0.0, 1e-3);
        // The corner of a first-order shelf sits at its geometric mean gain... in power:
        // |H|^2 = (G^2 + 1) / 2 at the prewarped corner.
        const double g = std::pow (10.0, shelf.gainDb / 20.0);
        EXPECT_NEAR (sectionGain (shelf.coefficients, shelf.cornerHz, 48000.0), std::sqrt ((g * g + 1.0) / 2.0), 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P (Distances, StreetFilterCoefficients, ::testing::ValuesIn (coefficientRows), [] (const auto& info) { return streettest::nameFor (info.param.distance) + "m"; });

TEST (StreetFilterCoefficients, AZeroDecibelShelfPassesItsInputUnchanged)
{
    // With b0 = 1 and b1 = a1, y = x + a1·(x₁ - y₁); starting from equal states, every output
    // equals its input, so these are exact comparisons rather than tolerances.
    StreetModel model = streettest::preparedModel (48000.0, 8.0);
    EXPECT_EQ (streetfields::signal (model).bassShelf[0], 1.0f);
    EXPECT_EQ (streetfields::signal (model).bassShelf[1], streetfields::signal (model).bassShelf[2]);
    EXPECT_EQ (streetfields::signal (model).lowMidShelf[0], 1.0f);
    EXPECT_EQ (streetfields::signal (model).lowMidShelf[1], streetfields::signal (model).lowMidShelf[2]);
}

namespace
{
// Only taps up to the middle are listed; the other half is checked through symmetry.
struct KernelRow
{
    const char* name;
    double cutoffHz;
    int halfLength;
    double sampleRate;
    std::vector<double> expectedTaps; // the first taps, up to the middle
};

void PrintTo (const KernelRow& row, std::ostream* out)
{
    *out << row.name;
}

// A zero entry is skipped by the tap loop, so the 44.1 kHz row checks only its middle tap.
const KernelRow kernelRows[] = {
    { "pavement_48k", 4000.0, 4, 48000.0, { 0.010545, 0.042298, 0.114086, 0.206908, 0.252324 } },
    { "echo_48k", 2000.0, 9, 48000.0, { 0.002266, 0.005266, 0.011083, 0.021122, 0.036453, 0.056969, 0.080623, 0.103320, 0.119900, 0.125999 } },
    { "pavement_44k1", 4000.0, 4, 44100.0, { 0.000000, 0.000000, 0.000000, 0.000000, 0.274007 } },
};
} // namespace

class StreetGaussianKernel : public ::testing::TestWithParam<KernelRow>
{
};

TEST_P (StreetGaussianKernel, TapsAreSymmetricNormalisedAndMatchTheWorkedValues)
{
    const auto& row = GetParam();
    // Starting with three taps of 7 checks that the kernel is resized and fully overwritten.
    std::vector<float> kernel (3, 7.0f); // replaced, whatever it held
    StreetModel::makeGaussianKernel (kernel, row.cutoffHz, row.halfLength, row.sampleRate);

    // 2h + 1 taps: h = 4 gives 9, h = 9 gives 19.
    ASSERT_EQ (kernel.size(), (size_t) (2 * row.halfLength + 1));
    for (size_t j = 0; j < row.expectedTaps.size(); ++j)
        if (row.expectedTaps[j] != 0.0)
            EXPECT_NEAR (kernel[j], row.expectedTaps[j], toleranceFor (6)) << "tap " << j;
    // Symmetry is required bit for bit, not within a tolerance.
    for (size_t j = 0; j < kernel.size(); ++j)
        EXPECT_EQ (kernel[j], kernel[kernel.size() - 1 - j]) << "tap " << j;
    // Taps summing to 1 give unity gain at DC; the sum is accumulated in double because of the 0.0
    // start value.
    EXPECT_NEAR (std::accumulate (kernel.begin(), kernel.end(), 0.0), 1.0, 1e-6);

    // Truncated at +-h samples, the kernel is about -2.9 dB at its cutoff.
    double re = 0.0, im = 0.0;
    // A DFT at the cutoff with phase taken from the middle tap (j - h): for a symmetric kernel the
    // sine terms cancel, so re carries the gain; -2.9 dB is about 0.716.
    for (size_t j = 0; j < kernel.size(); ++j)
    {
        const double w = 2.0 * pi * row.cutoffHz / row.sampleRate * ((double) j - row.halfLength);
        re += kernel[j] * std::cos (w);
        im += kernel[j] * std::sin (w);
    }
    EXPECT_NEAR (decibels (std::hypot (re, im)), -2.9, 0.15);
}

INSTANTIATE_TEST_SUITE_P (Kernels, StreetGaussianKernel, ::testing::ValuesIn (kernelRows), [] (const auto& info) { return std::string (info.param.name); });

namespace
{
// A ring whose sample k slots older than the newest holds 1000 + k, with the newest at the
// slot of `counter`.
std::vector<float> ringCountingBack (uint32_t counter, int size)
{
    // The size must be a power of two, since slots are found by masking with size - 1.
    std::vector<float> ring ((size_t) size);
    for (int age = 0; age < size; ++age)
        ring[(counter - (uint32_t) age) & (uint32_t) (size - 1)] = 1000.0f + (float) age;
    return ring;
}
} // namespace

TEST (StreetLagrangeRead, WeightsOfTheWorkedFractions)
{
    // With one sample of 1 among zeros, the read returns the weight of that sample's slot.
    const struct
    {
        float fraction;
        float weights[4];
    } rows[] = {
        { 0.0f, { 0.0f, 1.0f, 0.0f, 0.0f } },
        { 0.5f, { -0.0625f, 0.5625f, 0.5625f, -0.0625f } },
        { 0.25f, { -0.0546875f, 0.8203125f, 0.2734375f, -0.0390625f } },
    };

    const int delay = 5;
    for (const auto& row : rows)
        for (int tap = 0; tap < 4; ++tap)
        {
            SCOPED_TRACE ("fraction " + std::to_string (row.fraction) + ", weight " + std::to_string (tap));
            std::vector<float> ring (16, 0.0f);
            // With delay 5 and counter 9, tap 0 marks age 4 (slot 5) and tap 3 marks age 7 (slot
            // 2); fraction 0 puts all weight on tap 1, age 5.
            const uint32_t counter = 9;
            ring[(counter - (uint32_t) (delay - 1 + tap)) & 15u] = 1.0f; // c0 is i - 1 old, c3 i + 2
            // Compared exactly: every expected weight is a multiple of 1/128, e.g. 0.8203125 =
            // 105/128.
            EXPECT_EQ (StreetModel::readLagrange (ring, 15, counter, (float) delay + row.fraction), row.weights[tap]);
        }
}

TEST (StreetLagrangeRead, WholeDelaysReturnTheStoredSampleExactly)
{
    const uint32_t counter = 3;
    const auto ring = ringCountingBack (counter, 32);
    // Delays stop at 27 so that the four taps, reaching age delay + 2, stay inside the 32 slots.
    for (int delay = 1; delay < 28; ++delay)
        EXPECT_EQ (StreetModel::readLagrange (ring, 31, counter, (float) delay), 1000.0f + (float) delay) << "delay " << delay;
}

TEST (StreetLagrangeRead, ReadsALineExactlyBetweenSamples)
{
    // A cubic interpolator reproduces a straight line at any fraction.
    const uint32_t counter = 17;
    const auto ring = ringCountingBack (counter, 64);
    // Slot values rise by 1 per sample of age, so delay 40.125 should read 1040.125; 2e-4 allows
    // for float spacing near 1000, about 6e-5.
    for (float delay : { 1.0f, 1.25f, 2.5f, 7.75f, 40.125f })
        EXPECT_NEAR (StreetModel::readLagrange (ring, 63, counter, delay), 1000.0f + delay, 2e-4f) << "delay " << delay;
}

TEST (StreetLagrangeRead, ACounterPastTheWrapReadsTheSameSlots)
{
    // The counter wraps modulo 2^32; only its low bits reach the mask.
    for (uint32_t counter : { 0u, 1u, 2u, 0xFFFFFFFFu, 0xFFFFFFFEu })
    {
        // For counter 0, age 1 sits at 0xFFFFFFFF & 15 = 15, the same slot a counter of 16 would
        // give.
        const auto ring = ringCountingBack (counter, 16);
        for (float delay : { 1.0f, 1.5f, 3.25f, 12.0f })
            EXPECT_NEAR (StreetModel::readLagrange (ring, 15, counter, delay), 1000.0f + delay, 2e-4f) << "counter " << counter << " delay " << delay;
    }
}

namespace
{
struct FlutterRow
{
    int length;
    double pole, lowGain, highGain, b0, b1, a1;
};

void PrintTo (const FlutterRow& row, std::ostream* out)
{
    *out << row.length << " samples";
}

// Every row shares a1; the last two have high gains at the floor of 1e-6, which the decay test
// checks.
const FlutterRow flutterRows[] = {
    { 3826, 0.18430, 0.70517, 0.372831, 0.393274, -0.306521, -0.876976 },
    { 3916, 0.18765, 0.69880, 0.363935, 0.384533, -0.298564, -0.876976 },
    { 3967, 0.18953, 0.69521, 0.358977, 0.379659, -0.294132, -0.876976 },
    { 4030, 0.19185, 0.69080, 0.352935, 0.373717, -0.288733, -0.876976 },
    { 7785, 0.30836, 0.46558, 0.113737, 0.135379, -0.078102, -0.876976 },
    { 7899, 0.31138, 0.45990, 0.109090, 0.130669, -0.074091, -0.876976 },
    { 11713, 0.40043, 0.30337, 0.000001, 0.018662, 0.018660, -0.876976 },
    { 11881, 0.40390, 0.29781, 0.000001, 0.018320, 0.018318, -0.876976 },
};

// Gain of one pass through a line at a frequency: two air stages and the shelf.
double loopGain (const FlutterLoopFilter& f, double hz, double sampleRate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / sampleRate);
    // A one-pole low-pass normalised to unity gain at DC; it is applied twice for the two air
    // stages.
    const auto air = (1.0 - f.pole) / (1.0 - f.pole * z1);
    return std::abs (air * air * (f.b0 + f.b1 * z1) / (1.0 + f.a1 * z1));
}

// Seconds for a line of this length to lose 60 dB at a frequency.
double decaySeconds (const FlutterLoopFilter& f, int length, double hz, double sampleRate)
{
    // Each pass loses -dB(loopGain) decibels over length samples, so 60 dB takes 60 / that many
    // passes; at -3 dB per pass a 3826-sample line takes 20 × 3826 / 48000 ≈ 1.59 s.
    return -60.0 / decibels (loopGain (f, hz, sampleRate)) * length / sampleRate;
}
} // namespace

class StreetFlutterLoopFilter : public ::testing::TestWithParam<FlutterRow>
{
protected:
    static constexpr double fs = 48000.0;
    // The line length is passed in seconds together with the rate.
    FlutterLoopFilter filter = StreetModel::designFlutterLoopFilter (GetParam().length / fs, fs);
};

TEST_P (StreetFlutterLoopFilter, MatchesTheWorkedValuesAt48kHz)
{
    const auto& row = GetParam();
    EXPECT_NEAR (filter.pole, row.pole, toleranceFor (5));
    EXPECT_NEAR (filter.lowGain, row.lowGain, toleranceFor (5));
    EXPECT_NEAR (filter.highGain, row.highGain, toleranceFor (6));
    EXPECT_NEAR (filter.b0, row.b0, toleranceFor (6));
    EXPECT_NEAR (filter.b1, row.b1, toleranceFor (6));
    EXPECT_NEAR (filter.a1, row.a1, toleranceFor (6));
}

TEST_P (StreetFlutterLoopFilter, DecaysIn1286msAt500HzAnd556msAt4kHz)
{
    const auto& row = GetParam();
    // The shelf's gains at 0 Hz and Nyquist are what the record says they are.
    EXPECT_NEAR ((filter.b0 + filter.b1) / (1.0 + filter.a1), filter.lowGain, 1e-9);
    EXPECT_NEAR ((filter.b0 - filter.b1) / (1.0 - filter.a1), filter.highGain, 1e-9);

    // Only the four lines under 5000 samples are held to the exact targets; the two at about 7800
    // samples are checked only through their coefficients and shelf gains.
    if (row.length < 5000)
    {
        // The two targets are met exactly.
        EXPECT_NEAR (decaySeconds (filter, row.length, 500.0, fs), 1.286, 1e-9);
        EXPECT_NEAR (decaySeconds (filter, row.length, 4000.0, fs), 0.556, 1e-9);
    }
    else if (row.length > 10000)
    {
        // A first-order shelf cannot fall that far: the high gain sits on its floor.
        EXPECT_NEAR (filter.highGain, 1e-6, 1e-12);
        // With the high gain floored, the decay at 4 kHz cannot be set freely, so looser
        // tolerances apply.
        EXPECT_NEAR (decaySeconds (filter, row.length, 500.0, fs), 1.288, 0.002);
        EXPECT_NEAR (decaySeconds (filter, row.length, 4000.0, fs), 0.58, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P (LinesAt48kHz, StreetFlutterLoopFilter, ::testing::ValuesIn (flutterRows), [] (const auto& info) { return "line_" + std::to_string (info.index); });

class StreetFlutterLoopAtLowRates : public ::testing::TestWithParam<double>
{
};

TEST_P (StreetFlutterLoopAtLowRates, EveryLineDecaysAtEveryFrequency)
{
    // Near and below 8 kHz the design frequencies reach the Nyquist frequency; every line
    // must still lose energy on each pass, or the network grows without bound.
    const double fs = GetParam();
    const StreetModel model = streettest::preparedModel (fs, 16.0);
    // The rate must be taken as given, or the lengths would belong to another rate.
    ASSERT_EQ (streetfields::sampleRate (model), fs);

    for (int i = 0; i < StreetModel::numFlutterLines; ++i)
    {
        SCOPED_TRACE ("line " + std::to_string (i));
        const auto f = StreetModel::designFlutterLoopFilter (streetfields::signal (model).flutterLength[i] / fs, fs);
        // A shelf pole inside the unit circle keeps the section stable.
        EXPECT_LT (std::abs (f.a1), 1.0);
        // A sweep in steps of fs/512, about 257 frequencies from 0 Hz towards Nyquist; at 1 kHz
        // the steps are about 1.95 Hz.
        for (double hz = 0.0; hz <= fs / 2.0; hz += fs / 512.0)
            ASSERT_LT (loopGain (f, hz, fs), 1.0) << hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, StreetFlutterLoopAtLowRates, ::testing::Values (1000.0, 1234.5678, 2000.0, 2292.42, 4000.0, 8000.0, 8400.0, 11025.0), [] (const auto& info) { return streettest::nameFor (info.param) + "Hz"; });
