// One stereo sample of the street: direct sound, pavement reflection, the two wall echoes
// and the flutter between the walls, then two low shelves and the loudness gain. All float,
// in the order written (the build keeps the compiler from fusing or reordering).
#include "StreetModel.h"

#include <algorithm>

namespace
{
// A target value at position t of the control period, between the previous and current record.
inline float interpolate (float previousValue, float currentValue, float t)
{
    return (currentValue - previousValue) * t + previousValue;
}

// One one-pole low-pass stage, y = (1 - p) x + p y[n-1], with damping = 1 - p.
inline float lowPass (float x, float& state, float damping)
{
    state = (x - state) * damping + state;
    return state;
}

// Two equal stages in series, as every damped path runs them.
inline float lowPassTwice (float x, float* states, float damping)
{
    return lowPass (lowPass (x, states[0], damping), states[1], damping);
}

// First-order section y = b0 x + b1 x[n-1] - a1 y[n-1].
inline float firstOrder (float x, const float* coefficients, float& x1, float& y1)
{
    const float y = (coefficients[0] * x + coefficients[1] * x1) - coefficients[2] * y1;
    x1 = x;
    y1 = y;
    return y;
}

// Sum of kernel[j] * history[(newest - j) mod K], j rising from 0: the newest sample meets
// tap 0. The index wraps without a branch, so the loop's trip count is the same every sample
// and the wrap point costs no mispredicted branch.
inline float convolveHistory (const float* kernel, const float* history, int newest, int taps)
{
    float sum = 0.0f;
    for (int j = 0; j < taps; ++j)
    {
        int index = newest - j;
        index += taps & (index >> 31); // + taps when negative
        sum += kernel[j] * history[index];
    }
    return sum;
}

// The same for the left and right histories of one kernel, as two interleaved sums.
inline void convolveHistoryPair (const float* kernel, const float* left, const float* right, int newest, int taps, float& sumLeft, float& sumRight)
{
    float l = 0.0f;
    float r = 0.0f;
    for (int j = 0; j < taps; ++j)
    {
        int index = newest - j;
        index += taps & (index >> 31);
        l += kernel[j] * left[index];
        r += kernel[j] * right[index];
    }
    sumLeft = l;
    sumRight = r;
}

inline int advanceHistory (int position, size_t length)
{
    return position + 1 == (int) length ? 0 : position + 1;
}
} // namespace

void StreetModel::processSample (float inL, float inR, float t, float* const* channels, int index)
{
    const StreetTargets& from = previous;
    const StreetTargets& to = current;

    // 1. Mid, side and the narrowing of the image with distance.
    const float side = (inL - inR) * 0.5f;
    const float mid = (inL + inR) * 0.5f;
    const float s = interpolate (from.width, to.width, t) * side;
    const float left = s + mid;
    const float right = mid - s;

    // 2. Direct path: air absorption and spreading loss, no delay.
    const float directGain = interpolate (from.directGain, to.directGain, t);
    const float directL = lowPassTwice (left, directState, pathDamping[0]) * directGain;
    const float directR = lowPassTwice (right, directState + 2, pathDamping[0]) * directGain;

    // 3. Pavement reflection: Gaussian blur, then a fractional delay behind the direct sound.
    groundKernelHistory[0][(size_t) groundKernelPos] = left;
    groundKernelHistory[1][(size_t) groundKernelPos] = right;
    float blurredL, blurredR;
    convolveHistoryPair (groundKernel.data(), groundKernelHistory[0].data(), groundKernelHistory[1].data(), groundKernelPos, (int) groundKernel.size(), blurredL, blurredR);
    groundKernelPos = advanceHistory (groundKernelPos, groundKernel.size());

    const auto groundIndex = ringWritePos & (uint32_t) groundMask;
    groundRing[0][groundIndex] = blurredL;
    groundRing[1][groundIndex] = blurredR;

    const float groundDelay = interpolate (from.groundDelay, to.groundDelay, t);
    const float groundGain = interpolate (from.groundGain, to.groundGain, t);
    float pavement[2];
    for (int c = 0; c < 2; ++c)
    {
        const float x = readLagrange (groundRing[(size_t) c], groundMask, ringWritePos, groundDelay);
        pavement[c] = lowPassTwice (x, groundState + 2 * c, pathDamping[1]) * groundGain;
    }

    // 4. Wall echoes of the mid signal, cross-faded from sharp to blurred and panned.
    const auto echoIndex = ringWritePos & (uint32_t) echoMask;
    echoRing[echoIndex] = mid;
    echoKernelHistory[(size_t) echoKernelPos] = mid;
    const float blurredMid = convolveHistory (echoKernel.data(), echoKernelHistory.data(), echoKernelPos, (int) echoKernel.size());
    echoKernelPos = advanceHistory (echoKernelPos, echoKernel.size());
    echoBlurRing[echoIndex] = blurredMid;

    const float blur = interpolate (from.blur, to.blur, t);
    float wallsL = 0.0f;
    float wallsR = 0.0f;
    for (int k = 0; k < 2; ++k)
    {
        const float d = interpolate (from.wallDelay[k], to.wallDelay[k], t);
        const float sharp = readLagrange (echoRing, echoMask, ringWritePos, d);
        // Read shorter by the blur kernel's centre delay, which it makes up for.
        const float soft = readLagrange (echoBlurRing, echoMask, ringWritePos, std::max (d - (float) echoKernelHalf, 1.0f));
        const float e = (soft - sharp) * blur + sharp;
        const float echo = lowPassTwice (e, wallState + 2 * k, pathDamping[2 + k]) * interpolate (from.wallGain[k], to.wallGain[k], t);
        wallsL = wallsL + interpolate (from.wallLeft[k], to.wallLeft[k], t) * echo;
        wallsR = wallsR + interpolate (from.wallRight[k], to.wallRight[k], t) * echo;
    }

    // 5. All six ring reads are done: the four rings move on together.
    ++ringWritePos;

    // 6. Flutter between the walls: eight damped lines under Householder feedback
    //    I - (2/8) J, which is orthogonal, so only the loop filters set the decay.
    const float send = interpolate (from.flutterSend, to.flutterSend, t) * mid;
    const auto flutterMaskBits = (uint32_t) flutterMask;

    // Every line is read and filtered before any is written. The filters run lane by lane
    // over local arrays, which the compiler may run as vectors: each lane's float operations
    // and their order stay those of one line.
    float x[numFlutterLines], lp1[numFlutterLines], lp2[numFlutterLines], x1[numFlutterLines], y1[numFlutterLines], y[numFlutterLines];
    for (int i = 0; i < numFlutterLines; ++i)
    {
        x[i] = flutterLine[i][(flutterWritePos - (uint32_t) flutterLength[i]) & flutterMaskBits];
        lp1[i] = flutterState[i].lp1;
        lp2[i] = flutterState[i].lp2;
        x1[i] = flutterState[i].x1;
        y1[i] = flutterState[i].y1;
    }
    for (int i = 0; i < numFlutterLines; ++i)
    {
        lp1[i] = (x[i] - lp1[i]) * flutterDamping[i] + lp1[i];
        lp2[i] = (lp1[i] - lp2[i]) * flutterDamping[i] + lp2[i];
        y[i] = (flutterB0[i] * lp2[i] + flutterB1[i] * x1[i]) - flutterA1[i] * y1[i];
    }
    for (int i = 0; i < numFlutterLines; ++i)
        flutterState[i] = { lp1[i], lp2[i], lp2[i], y[i] };

    float flutterL = 0.0f;
    float flutterR = 0.0f;
    float lineSum = 0.0f;
    for (int i = 0; i < numFlutterLines; ++i)
    {
        flutterL = flutterL + flutterOutL[i] * y[i];
        flutterR = flutterR + flutterOutR[i] * y[i];
        lineSum = lineSum + y[i];
    }

    const float q = lineSum * 0.25f;
    const auto flutterIndex = flutterWritePos & flutterMaskBits;
    for (int i = 0; i < numFlutterLines; ++i)
        flutterLine[i][flutterIndex] = send * flutterIn[i] + (y[i] - q);
    ++flutterWritePos;

    // 7. The four paths, summed in this order.
    const float sum[2] = { ((pavement[0] + directL) + wallsL) + flutterL,
                           ((pavement[1] + directR) + wallsR) + flutterR };

    // 8. Low shelves and the loudness gain; the output is written last, so the block may be
    //    processed in place.
    const float outputGain = interpolate (from.outputGain, to.outputGain, t);
    for (int c = 0; c < 2; ++c)
    {
        const float bass = firstOrder (sum[c], bassShelf, bassShelfX1[c], bassShelfY1[c]);
        const float lowMid = firstOrder (bass, lowMidShelf, lowMidShelfX1[c], lowMidShelfY1[c]);
        channels[c][index] = outputGain * lowMid;
    }
}
