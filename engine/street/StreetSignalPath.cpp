// One stereo sample of the street: direct sound, pavement reflection, the two wall echoes
// and the flutter between the walls, then two low shelves and the loudness gain. All float,
// in the order written (the build keeps the compiler from fusing or reordering).
#include "StreetFormulas.h"
#include "StreetModel.h"

#include <algorithm>

namespace
{
using street::interpolate;

inline float lowPassTwice (float x, float* states, float damping)
{
    return street::lowPassTwice (x, states[0], states[1], damping);
}

// A first-order section with its coefficients b0, b1, a1 and its memories.
inline float firstOrder (float x, const float* coefficients, float& x1, float& y1)
{
    return street::runFirstOrder (x, coefficients[0], coefficients[1], coefficients[2], x1, y1);
}

// A kernel's sum over a circular history whose newest sample sits at `newest`. The index
// wraps without a branch, so the loop's trip count is the same every sample and the wrap
// point costs no mispredicted branch.
inline float convolveHistory (const float* kernel, const float* history, int newest, int taps)
{
    return street::convolveTaps (0.0f, kernel, taps, [=] (int j)
    {
        int index = newest - j;
        index += taps & (index >> 31); // + taps when negative
        return history[index];
    });
}

// The left and right histories of one kernel, as two sums side by side.
struct StereoSample
{
    float left, right;
};

inline StereoSample operator* (float weight, StereoSample x) { return { weight * x.left, weight * x.right }; }
inline StereoSample operator+ (StereoSample a, StereoSample b) { return { a.left + b.left, a.right + b.right }; }

inline StereoSample convolveHistoryPair (const float* kernel, const float* left, const float* right, int newest, int taps)
{
    return street::convolveTaps (StereoSample { 0.0f, 0.0f }, kernel, taps, [=] (int j)
    {
        int index = newest - j;
        index += taps & (index >> 31);
        return StereoSample { left[index], right[index] };
    });
}

inline int advanceHistory (int position, size_t length)
{
    return position + 1 == (int) length ? 0 : position + 1;
}

// Third-order Lagrange read of a power-of-two ring at a fractional delay of at least 1 sample;
// the newest sample sits at counter & mask. Inline, as the signal path calls it six times a
// sample.
inline float readRing (const std::vector<float>& ring, int mask, uint32_t counter, float delaySamples)
{
    const auto wholeSamples = (int) delaySamples;
    const float f = street::delayFraction (delaySamples, (float) wholeSamples);
    const auto m = (uint32_t) mask;
    auto tap = [&] (int older) { return ring[street::ringSlot (counter, wholeSamples, older, m)]; };
    return street::LagrangeWeights<float> (f).read (tap (-1), tap (0), tap (1), tap (2));
}
} // namespace

float StreetModel::readLagrange (const std::vector<float>& ring, int mask, uint32_t counter, float delaySamples)
{
    return readRing (ring, mask, counter, delaySamples);
}

void StreetModel::processSamples (float* const* channels, const float* rightInput, int start, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        processSample (channels[0][start + i], rightInput[start + i], street::periodPosition (controlPhase + i), channels, start + i);
    controlPhase = (controlPhase + numSamples) % controlPeriod;
}

void StreetModel::processSample (float inL, float inR, float t, float* const* channels, int index)
{
    const StreetTargets& from = signal.previous;
    const StreetTargets& to = signal.current;

    // 1. Mid, side and the narrowing of the image with distance.
    const auto image = street::midSide (inL, inR, interpolate (from.width, to.width, t));
    const float mid = image.mid;
    const float left = image.left;
    const float right = image.right;

    // 2. Direct path: air absorption and spreading loss, no delay.
    const float directGain = interpolate (from.directGain, to.directGain, t);
    const float directL = street::atGain (lowPassTwice (left, signal.directState, signal.pathDamping[0]), directGain);
    const float directR = street::atGain (lowPassTwice (right, signal.directState + 2, signal.pathDamping[0]), directGain);

    // 3. Pavement reflection: Gaussian blur, then a fractional delay behind the direct sound.
    signal.groundKernelHistory[0][(size_t) signal.groundKernelPos] = left;
    signal.groundKernelHistory[1][(size_t) signal.groundKernelPos] = right;
    const auto blurred = convolveHistoryPair (signal.groundKernel.data(), signal.groundKernelHistory[0].data(), signal.groundKernelHistory[1].data(), signal.groundKernelPos, (int) signal.groundKernel.size());
    signal.groundKernelPos = advanceHistory (signal.groundKernelPos, signal.groundKernel.size());

    const auto groundIndex = signal.ringWritePos & (uint32_t) signal.groundMask;
    signal.groundRing[0][groundIndex] = blurred.left;
    signal.groundRing[1][groundIndex] = blurred.right;

    const float groundDelay = interpolate (from.groundDelay, to.groundDelay, t);
    const float groundGain = interpolate (from.groundGain, to.groundGain, t);
    float pavement[2];
    for (int c = 0; c < 2; ++c)
    {
        const float x = readRing (signal.groundRing[(size_t) c], signal.groundMask, signal.ringWritePos, groundDelay);
        pavement[c] = street::atGain (lowPassTwice (x, signal.groundState + 2 * c, signal.pathDamping[1]), groundGain);
    }

    // 4. Wall echoes of the mid signal, cross-faded from sharp to blurred and panned.
    const auto echoIndex = signal.ringWritePos & (uint32_t) signal.echoMask;
    signal.echoRing[echoIndex] = mid;
    signal.echoKernelHistory[(size_t) signal.echoKernelPos] = mid;
    const float blurredMid = convolveHistory (signal.echoKernel.data(), signal.echoKernelHistory.data(), signal.echoKernelPos, (int) signal.echoKernel.size());
    signal.echoKernelPos = advanceHistory (signal.echoKernelPos, signal.echoKernel.size());
    signal.echoBlurRing[echoIndex] = blurredMid;

    const float blur = interpolate (from.blur, to.blur, t);
    float wallsL = 0.0f;
    float wallsR = 0.0f;
    for (int k = 0; k < 2; ++k)
    {
        const float d = interpolate (from.wallDelay[k], to.wallDelay[k], t);
        const float sharp = readRing (signal.echoRing, signal.echoMask, signal.ringWritePos, d);
        const float soft = readRing (signal.echoBlurRing, signal.echoMask, signal.ringWritePos, street::blurredDelay (d, (float) signal.echoKernelHalf, 1.0f));
        const float e = interpolate (sharp, soft, blur);
        const float echo = street::atGain (lowPassTwice (e, signal.wallState + 2 * k, signal.pathDamping[2 + k]), interpolate (from.wallGain[k], to.wallGain[k], t));
        wallsL = street::addTap (wallsL, interpolate (from.wallLeft[k], to.wallLeft[k], t), echo);
        wallsR = street::addTap (wallsR, interpolate (from.wallRight[k], to.wallRight[k], t), echo);
    }

    // 5. All six ring reads are done: the four rings move on together.
    ++signal.ringWritePos;

    // 6. Flutter between the walls: eight damped lines under Householder feedback
    //    I - (2/8) J, which is orthogonal, so only the loop filters set the decay.
    const float send = street::atGain (interpolate (from.flutterSend, to.flutterSend, t), mid);
    const auto flutterMaskBits = (uint32_t) signal.flutterMask;

    // Every line is read and filtered before any is written. The filters run lane by lane
    // over local arrays, which the compiler may run as vectors: each lane's float operations
    // and their order stay those of one line.
    float y[numFlutterLines], lp1[numFlutterLines], lp2[numFlutterLines], x1[numFlutterLines], y1[numFlutterLines];
    for (int i = 0; i < numFlutterLines; ++i)
    {
        y[i] = signal.flutterLine[i][street::ringSlot (signal.flutterWritePos, signal.flutterLength[i], 0, flutterMaskBits)];
        lp1[i] = signal.flutterState[i].lp1;
        lp2[i] = signal.flutterState[i].lp2;
        x1[i] = signal.flutterState[i].x1;
        y1[i] = signal.flutterState[i].y1;
    }
    for (int i = 0; i < numFlutterLines; ++i)
        y[i] = street::flutterLoop (y[i], signal.flutterDamping[i], signal.flutterB0[i], signal.flutterB1[i], signal.flutterA1[i], lp1[i], lp2[i], x1[i], y1[i]);
    for (int i = 0; i < numFlutterLines; ++i)
        signal.flutterState[i] = { lp1[i], lp2[i], x1[i], y1[i] };

    float flutterL = 0.0f;
    float flutterR = 0.0f;
    float lineSum = 0.0f;
    for (int i = 0; i < numFlutterLines; ++i)
    {
        flutterL = street::addTap (flutterL, signal.flutterOutL[i], y[i]);
        flutterR = street::addTap (flutterR, signal.flutterOutR[i], y[i]);
        lineSum = street::addLine (lineSum, y[i]);
    }

    const float q = street::householderShare (lineSum);
    const auto flutterIndex = signal.flutterWritePos & flutterMaskBits;
    for (int i = 0; i < numFlutterLines; ++i)
        signal.flutterLine[i][flutterIndex] = street::flutterFeed (send, signal.flutterIn[i], y[i], q);
    ++signal.flutterWritePos;

    // 7. The four paths, summed.
    const float sum[2] = { street::sumOfPaths (pavement[0], directL, wallsL, flutterL), street::sumOfPaths (pavement[1], directR, wallsR, flutterR) };

    // 8. Low shelves and the loudness gain; the output is written last, so the block may be
    //    processed in place.
    const float outputGain = interpolate (from.outputGain, to.outputGain, t);
    for (int c = 0; c < 2; ++c)
    {
        const float bass = firstOrder (sum[c], signal.bassShelf, signal.bassShelfX1[c], signal.bassShelfY1[c]);
        const float lowMid = firstOrder (bass, signal.lowMidShelf, signal.lowMidShelfX1[c], signal.lowMidShelfY1[c]);
        channels[c][index] = street::atGain (lowMid, outputGain);
    }
}
