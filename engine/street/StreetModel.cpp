// The street model's life cycle and its block loop.
#include "StreetConstants.h"
#include "StreetModel.h"

#include <algorithm>

namespace
{
// The smallest power of two (from 1) not below n.
int powerOfTwoAtLeast (int n)
{
    // Doubles from 1 until it reaches n, so 100 gives 128 and any n up to 1 gives 1; a power of
    // two lets size - 1 serve as the index mask.
    int size = 1;
    while (size < n)
        size *= 2;
    return size;
}

// Ring size for the longest reflection delay, with room for the interpolator's taps.
int ringSizeFor (double pathDifferenceMetres, double sampleRate)
{
    // The delay in samples is rounded up, 8 spare slots are added, and the sum is rounded to a
    // power of two: a delay of 120 samples gives 128.
    return powerOfTwoAtLeast ((int) std::ceil (pathDifferenceMetres * sampleRate / street::speedOfSound) + 8);
}

void fillWithZeros (std::vector<float>& buffer, size_t size)
{
    // assign replaces both size and contents, so a second prepare at another rate leaves no old
    // samples behind.
    buffer.assign (size, 0.0f);
}

// Flutter line lengths near one, two and three times the round trip between the two
// building fronts, 14 m apart, spread so that no two lines share a period.
constexpr double flutterLengthRatio[StreetModel::numFlutterLines] = { 0.977, 1.000, 1.013, 1.029, 1.988, 2.017, 2.991, 3.034 };
constexpr double flutterRoundTripSeconds = 2.0 * 14.0 / street::speedOfSound;
static_assert (flutterRoundTripSeconds == 0.08158508158508158);

// Sign patterns of the flutter gains: bit i set makes line i negative.
constexpr unsigned flutterInSigns = 0x96;
constexpr unsigned flutterOutLeftSigns = 0xF0;
constexpr unsigned flutterOutRightSigns = 0xAA;

float signedGain (unsigned pattern, int line, float magnitude)
{
    // Bit `line` of the pattern picks the sign; the magnitude is always kept.
    return ((pattern >> line) & 1u) != 0 ? -magnitude : magnitude;
}

bool isUsableSampleRate (double sampleRate)
{
    // Both bounds are inclusive.
    return sampleRate >= StreetModel::lowestSampleRate && sampleRate <= StreetModel::highestSampleRate; // false for NaN
}
} // namespace

void StreetModel::prepare (double newSampleRate)
{
    // Returns before any field is written, which is what leaves a rejected rate without effect.
    if (! isUsableSampleRate (newSampleRate))
        return;

    const double fs = newSampleRate;
    sampleRate = fs;
    // The fraction of the gap closed per tick for a 0.15 s time constant; at 48 kHz, 1 - exp(-32 /
    // 7200) is about 0.00443. expm1 keeps its precision while the step is small.
    glideStep = -std::expm1 (-controlPeriod / (fs * 0.15));
    designRate = street::designRateFor (fs);

    // Half-length of 0.1 ms in samples, at least 1: floor(4.8) = 4 at 48 kHz.
    signal.groundKernelHalf = std::max (1, (int) std::floor (fs * 0.0001));
    makeGaussianKernel (signal.groundKernel, 4000.0, signal.groundKernelHalf, fs);
    for (auto& history : signal.groundKernelHistory)
        fillWithZeros (history, signal.groundKernel.size());
    signal.groundKernelPos = 0;

    // Half-length of 0.2 ms: floor(9.6) = 9 at 48 kHz.
    signal.echoKernelHalf = std::max (1, (int) std::floor (fs * 0.0002));
    makeGaussianKernel (signal.echoKernel, 2000.0, signal.echoKernelHalf, fs);
    fillWithZeros (signal.echoKernelHistory, signal.echoKernel.size());
    signal.echoKernelPos = 0;

    // At 8 m every reflection arrives latest behind the direct sound.
    const StreetGeometry g8 = computeGeometry (street::minDistance);

    // Sizing once for 8 m means no later glide can need a longer ring.
    const int groundSize = ringSizeFor (g8.ground - g8.direct, fs);
    signal.groundRing.resize (2);
    for (auto& ring : signal.groundRing)
        fillWithZeros (ring, (size_t) groundSize);
    signal.groundMask = groundSize - 1;

    // Both echo rings take the longer wall's size and share one mask, because ringWritePos indexes
    // them together.
    const int echoSize = ringSizeFor (std::max (g8.wall1, g8.wall2) - g8.direct, fs);
    fillWithZeros (signal.echoRing, (size_t) echoSize);
    fillWithZeros (signal.echoBlurRing, (size_t) echoSize);
    signal.echoMask = echoSize - 1;
    signal.ringWritePos = 0;

    // Eight lines at 1/sqrt(8) make each gain set's squares sum to 1.
    const float flutterGain = 1.0f / std::sqrt (8.0f);
    int longestLine = 1;

    for (int i = 0; i < numFlutterLines; ++i)
    {
        // Rounded to whole samples, at least 1: ratio 1.000 at 48 kHz gives 3916, and ratio 3.034
        // gives 11881.
        const int length = (int) std::max (1L, std::lround (flutterLengthRatio[i] * flutterRoundTripSeconds * fs));
        signal.flutterLength[i] = length;
        longestLine = std::max (longestLine, length);

        // Designed for the rounded length, so the per-pass loss matches the line's real period.
        const FlutterLoopFilter f = designFlutterLoopFilter ((double) length / fs, fs);
        signal.flutterDamping[i] = (float) (1.0 - f.pole);
        signal.flutterB0[i] = (float) f.b0;
        signal.flutterB1[i] = (float) f.b1;
        signal.flutterA1[i] = (float) f.a1;

        signal.flutterIn[i] = signedGain (flutterInSigns, i, flutterGain);
        signal.flutterOutL[i] = signedGain (flutterOutLeftSigns, i, flutterGain);
        signal.flutterOutR[i] = signedGain (flutterOutRightSigns, i, flutterGain);
    }

    // One more slot than the longest delay, so that no read meets the slot being written.
    const int flutterSize = powerOfTwoAtLeast (longestLine + 1);
    for (auto& line : signal.flutterLine)
        fillWithZeros (line, (size_t) flutterSize);
    // At 48 kHz the longest line is 11881 samples, so each line holds 16384 and the mask is 16383.
    signal.flutterMask = flutterSize - 1;
    signal.flutterWritePos = 0;

    // reset also clears the flutter and filter memories that the resizing above leaves untouched.
    reset();
    // The snap makes previous and current both hold the target, so the first block does not glide
    // from a stale design.
    snapToDistance (targetDistance);
}

void StreetModel::reset()
{
    for (auto& history : signal.groundKernelHistory)
        std::fill (history.begin(), history.end(), 0.0f);
    for (auto& ring : signal.groundRing)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (signal.echoRing.begin(), signal.echoRing.end(), 0.0f);
    std::fill (signal.echoBlurRing.begin(), signal.echoBlurRing.end(), 0.0f);
    std::fill (signal.echoKernelHistory.begin(), signal.echoKernelHistory.end(), 0.0f);
    for (auto& line : signal.flutterLine)
        std::fill (line.begin(), line.end(), 0.0f);
    for (auto& state : signal.flutterState)
        state = {};

    std::fill (std::begin (signal.directState), std::end (signal.directState), 0.0f);
    std::fill (std::begin (signal.groundState), std::end (signal.groundState), 0.0f);
    std::fill (std::begin (signal.wallState), std::end (signal.wallState), 0.0f);
    std::fill (std::begin (signal.bassShelfX1), std::end (signal.bassShelfX1), 0.0f);
    std::fill (std::begin (signal.lowMidShelfX1), std::end (signal.lowMidShelfX1), 0.0f);
    std::fill (std::begin (signal.bassShelfY1), std::end (signal.bassShelfY1), 0.0f);
    std::fill (std::begin (signal.lowMidShelfY1), std::end (signal.lowMidShelfY1), 0.0f);
    // A zero phase makes the next process call begin with a tick.
    controlPhase = 0;
}

void StreetModel::snapToDistance (double distance)
{
    const double dc = street::clampDistance (distance);
    targetDistance = dc;
    // Setting logDistance directly is what skips the glide.
    logDistance = std::log (dc);

    // Before a prepare, designFor has no rate to work with, so only the distance is kept; prepare
    // applies it later.
    if (sampleRate > 0.0)
    {
        applyDesign (designFor (dc));
        // With previous equal to current, every interpolated target stays constant until the next
        // tick.
        signal.previous = signal.current;
    }

    controlPhase = 0;
}

void StreetModel::applyDesign (const StreetDesign& design)
{
    signal.current = design.targets;
    std::copy_n (design.pathDamping, 4, signal.pathDamping);
    std::copy_n (design.bassShelf, 3, signal.bassShelf);
    std::copy_n (design.lowMidShelf, 3, signal.lowMidShelf);
    // The count is counted on every apply, whether from a tick or a snap, and tick passes it to
    // the design cache.
    ++designsApplied;
}

namespace
{
// The scalar model's designs: each worked out afresh.
struct FreshDesigns
{
    double logOf (double distance) { return std::log (distance); }
    template <typename DesignFor>
    StreetDesign designAt (double logDistance, double, uint64_t, DesignFor&& designFor)
    {
        // The rate and count arguments are ignored; the design is worked out from
        // exp(logDistance).
        return designFor (std::exp (logDistance));
    }
};
} // namespace

void StreetModel::processScalar (float* const* channels, int numInputChannels, int numSamples)
{
    FreshDesigns designs;
    // With one input channel, the right input reads channel 0.
    const float* rightInput = numInputChannels > 1 ? channels[1] : channels[0];

    for (int p = 0; p < numSamples;)
    {
        if (controlPhase == 0)
            tick (designs);
        // Chunks stop at period ends, and controlPhase carries across blocks. At phase 20, 100
        // samples run as 12, 32, 32 and 24, leaving the phase at 24.
        const int m = std::min (controlPeriod - controlPhase, numSamples - p);
        processSamples (channels, rightInput, p, m);
        p += m;
    }
}
