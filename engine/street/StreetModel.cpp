// The street model's life cycle and its block loop.
#include "StreetConstants.h"
#include "StreetModel.h"

#include <algorithm>

namespace
{
// The smallest power of two (from 1) not below n.
int powerOfTwoAtLeast (int n)
{
    int size = 1;
    while (size < n)
        size *= 2;
    return size;
}

// Ring size for the longest reflection delay, with room for the interpolator's taps.
int ringSizeFor (double pathDifferenceMetres, double sampleRate)
{
    return powerOfTwoAtLeast ((int) std::ceil (pathDifferenceMetres * sampleRate / street::speedOfSound) + 8);
}

void fillWithZeros (std::vector<float>& buffer, size_t size)
{
    buffer.assign (size, 0.0f);
}

// Flutter line lengths near one, two and three times the round trip across the street
// (28 m at 343.2 m/s), spread so that no two lines share a period.
constexpr double flutterLengthRatio[StreetModel::numFlutterLines] = { 0.977, 1.000, 1.013, 1.029, 1.988, 2.017, 2.991, 3.034 };
constexpr double flutterRoundTripSeconds = 0.08158508158508158;

// Sign patterns of the flutter gains: bit i set makes line i negative.
constexpr unsigned flutterInSigns = 0x96;
constexpr unsigned flutterOutLeftSigns = 0xF0;
constexpr unsigned flutterOutRightSigns = 0xAA;

float signedGain (unsigned pattern, int line, float magnitude)
{
    return ((pattern >> line) & 1u) != 0 ? -magnitude : magnitude;
}

bool isUsableSampleRate (double sampleRate)
{
    return sampleRate >= StreetModel::lowestSampleRate && sampleRate <= StreetModel::highestSampleRate; // false for NaN
}
} // namespace

void StreetModel::prepare (double newSampleRate)
{
    if (! isUsableSampleRate (newSampleRate))
        return;

    const double fs = newSampleRate;
    sampleRate = fs;
    glideStep = -std::expm1 (-controlPeriod / (fs * 0.15));

    groundKernelHalf = std::max (1, (int) std::floor (fs * 0.0001));
    makeGaussianKernel (groundKernel, 4000.0, groundKernelHalf, fs);
    for (auto& history : groundKernelHistory)
        fillWithZeros (history, groundKernel.size());
    groundKernelPos = 0;

    echoKernelHalf = std::max (1, (int) std::floor (fs * 0.0002));
    makeGaussianKernel (echoKernel, 2000.0, echoKernelHalf, fs);
    fillWithZeros (echoKernelHistory, echoKernel.size());
    echoKernelPos = 0;

    // At 8 m every reflection arrives latest behind the direct sound.
    const StreetGeometry g8 = computeGeometry (street::minDistance);

    const int groundSize = ringSizeFor (g8.ground - g8.direct, fs);
    groundRing.resize (2);
    for (auto& ring : groundRing)
        fillWithZeros (ring, (size_t) groundSize);
    groundMask = groundSize - 1;

    const int echoSize = ringSizeFor (std::max (g8.wall1, g8.wall2) - g8.direct, fs);
    fillWithZeros (echoRing, (size_t) echoSize);
    fillWithZeros (echoBlurRing, (size_t) echoSize);
    echoMask = echoSize - 1;
    ringWritePos = 0;

    const float flutterGain = 1.0f / std::sqrt (8.0f);
    int longestLine = 1;

    for (int i = 0; i < numFlutterLines; ++i)
    {
        const int length = (int) std::max (1L, std::lround (flutterLengthRatio[i] * flutterRoundTripSeconds * fs));
        flutterLength[i] = length;
        longestLine = std::max (longestLine, length);

        const FlutterLoopFilter f = designFlutterLoopFilter ((double) length / fs, fs);
        flutterDamping[i] = (float) (1.0 - f.pole);
        flutterB0[i] = (float) f.b0;
        flutterB1[i] = (float) f.b1;
        flutterA1[i] = (float) f.a1;

        flutterIn[i] = signedGain (flutterInSigns, i, flutterGain);
        flutterOutL[i] = signedGain (flutterOutLeftSigns, i, flutterGain);
        flutterOutR[i] = signedGain (flutterOutRightSigns, i, flutterGain);
    }

    // One more slot than the longest delay, so that no read meets the slot being written.
    const int flutterSize = powerOfTwoAtLeast (longestLine + 1);
    for (auto& line : flutterLine)
        fillWithZeros (line, (size_t) flutterSize);
    flutterMask = flutterSize - 1;
    flutterWritePos = 0;

    reset();
    snapToDistance (targetDistance);
}

void StreetModel::reset()
{
    for (auto& history : groundKernelHistory)
        std::fill (history.begin(), history.end(), 0.0f);
    for (auto& ring : groundRing)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (echoRing.begin(), echoRing.end(), 0.0f);
    std::fill (echoBlurRing.begin(), echoBlurRing.end(), 0.0f);
    std::fill (echoKernelHistory.begin(), echoKernelHistory.end(), 0.0f);
    for (auto& line : flutterLine)
        std::fill (line.begin(), line.end(), 0.0f);
    for (auto& state : flutterState)
        state = {};

    std::fill (std::begin (directState), std::end (directState), 0.0f);
    std::fill (std::begin (groundState), std::end (groundState), 0.0f);
    std::fill (std::begin (wallState), std::end (wallState), 0.0f);
    std::fill (std::begin (bassShelfX1), std::end (bassShelfX1), 0.0f);
    std::fill (std::begin (lowMidShelfX1), std::end (lowMidShelfX1), 0.0f);
    std::fill (std::begin (bassShelfY1), std::end (bassShelfY1), 0.0f);
    std::fill (std::begin (lowMidShelfY1), std::end (lowMidShelfY1), 0.0f);
    controlPhase = 0;
}

void StreetModel::snapToDistance (double distance)
{
    const double dc = street::clampDistance (distance);
    targetDistance = dc;
    logDistance = std::log (dc);

    if (sampleRate > 0.0)
    {
        applyDesign (designFor (dc));
        previous = current;
    }

    controlPhase = 0;
}

void StreetModel::applyDesign (const StreetDesign& design)
{
    current = design.targets;
    std::copy_n (design.pathDamping, 4, pathDamping);
    std::copy_n (design.bassShelf, 3, bassShelf);
    std::copy_n (design.lowMidShelf, 3, lowMidShelf);
    ++designsApplied;
}

namespace
{
// The scalar model's designs: each worked out afresh.
struct FreshDesigns
{
    double logOf (double distance) { return std::log (distance); }
    StreetDesign designAt (const StreetModel& model, double logDistance) { return model.designFor (std::exp (logDistance)); }
};
} // namespace

void StreetModel::processScalar (float* const* channels, int numInputChannels, int numSamples)
{
    FreshDesigns designs;
    const float* rightInput = numInputChannels > 1 ? channels[1] : channels[0];

    for (int p = 0; p < numSamples;)
    {
        if (controlPhase == 0)
            tick (designs);
        const int m = std::min (controlPeriod - controlPhase, numSamples - p);
        processSamples (channels, rightInput, p, m);
        p += m;
    }
}
