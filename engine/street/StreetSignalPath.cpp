// One stereo sample of the street: direct sound, pavement reflection, the two wall echoes
// and the flutter between the walls, then two low shelves and the loudness gain. All float,
// in the order written (the build keeps the compiler from fusing or reordering).
#include "StreetFormulas.h"
#include "StreetModel.h"

#include <algorithm>

namespace
{
using street::interpolate;
using street::SignalState;
using Stereo = street::Stereo<float>;

inline float lowPassTwice (float x, float* states, float damping)
{
    return street::lowPassTwice (x, states[0], states[1], damping);
}

// A kernel's sum over a circular history whose newest sample sits at `newest`.
inline float convolveHistory (const std::vector<float>& kernel, const std::vector<float>& history, int newest)
{
    const auto taps = (int) kernel.size();
    return street::convolveTaps (0.0f, kernel.data(), taps, [&] (int j) { return history[(size_t) street::historyIndex (newest, j, taps)]; });
}

// The left and right histories of one kernel, as two sums side by side.
inline Stereo convolveHistoryPair (const std::vector<float>& kernel, const std::vector<float> (&histories)[2], int newest)
{
    const auto taps = (int) kernel.size();
    const float* left = histories[0].data();
    const float* right = histories[1].data();
    return street::convolveTaps (Stereo { 0.0f, 0.0f }, kernel.data(), taps, [=] (int j) {
        const int index = street::historyIndex (newest, j, taps);
        return Stereo { left[index], right[index] };
    });
}

// Third-order Lagrange read of a power-of-two ring at a fractional delay of at least 1 sample;
// the newest sample sits at counter & mask. Inline, as the signal path calls it six times a
// sample.
inline float readRing (const std::vector<float>& ring, int mask, uint32_t counter, float delaySamples)
{
    const auto wholeSamples = (int) delaySamples;
    const float f = street::delayFraction (delaySamples, (float) wholeSamples);
    const auto m = (uint32_t) mask;
    return street::LagrangeWeights<float> (f).readTaps ([&] (int older) { return ring[street::ringSlot (counter, wholeSamples, older, m)]; });
}

// 3. Pavement reflection: Gaussian blur, then a fractional delay behind the direct sound, then
//    the path's air absorption and gain.
Stereo pavementReflection (SignalState& s, float left, float right, float t)
{
    s.groundKernelHistory[0][(size_t) s.groundKernelPos] = left;
    s.groundKernelHistory[1][(size_t) s.groundKernelPos] = right;
    const Stereo blurred = convolveHistoryPair (s.groundKernel, s.groundKernelHistory, s.groundKernelPos);
    s.groundKernelPos = street::advanceHistory (s.groundKernelPos, (int) s.groundKernel.size());

    const auto index = s.ringWritePos & (uint32_t) s.groundMask;
    s.groundRing[0][index] = blurred.left;
    s.groundRing[1][index] = blurred.right;

    const float delay = interpolate (s.previous.groundDelay, s.current.groundDelay, t);
    const float gain = interpolate (s.previous.groundGain, s.current.groundGain, t);
    float pavement[2];
    for (int c = 0; c < 2; ++c)
    {
        const float x = readRing (s.groundRing[(size_t) c], s.groundMask, s.ringWritePos, delay);
        pavement[c] = street::atGain (lowPassTwice (x, s.groundState + 2 * c, s.pathDamping[1]), gain);
    }
    return { pavement[0], pavement[1] };
}

// 4. Wall echoes of the mid signal, cross-faded from sharp to blurred, filtered and panned.
Stereo wallEchoes (SignalState& s, float mid, float t)
{
    const auto index = s.ringWritePos & (uint32_t) s.echoMask;
    s.echoRing[index] = mid;
    s.echoKernelHistory[(size_t) s.echoKernelPos] = mid;
    const float blurredMid = convolveHistory (s.echoKernel, s.echoKernelHistory, s.echoKernelPos);
    s.echoKernelPos = street::advanceHistory (s.echoKernelPos, (int) s.echoKernel.size());
    s.echoBlurRing[index] = blurredMid;

    const float blur = interpolate (s.previous.blur, s.current.blur, t);
    const auto readSharp = [&] (float d) { return readRing (s.echoRing, s.echoMask, s.ringWritePos, d); };
    const auto readSoft = [&] (float d) { return readRing (s.echoBlurRing, s.echoMask, s.ringWritePos, d); };
    float filtered[2];
    for (int k = 0; k < 2; ++k)
    {
        const float d = interpolate (s.previous.wallDelay[k], s.current.wallDelay[k], t);
        const float e = street::wallEcho (d, (float) s.echoKernelHalf, 1.0f, blur, readSharp, readSoft);
        filtered[k] = lowPassTwice (e, s.wallState + 2 * k, s.pathDamping[2 + k]);
    }
    return street::panWallEchoes (0.0f, filtered, s.previous, s.current, t);
}

// 6. Flutter between the walls: eight damped lines under Householder feedback I - (2/8) J,
//    which is orthogonal, so only the loop filters set the decay. Every line is read and
//    filtered before any is written.
Stereo flutter (SignalState& s, float mid, float t)
{
    constexpr int lines = street::numFlutterLines;
    const float send = street::atGain (interpolate (s.previous.flutterSend, s.current.flutterSend, t), mid);
    const auto mask = (uint32_t) s.flutterMask;

    // The filters run lane by lane over local arrays, which the compiler may run as vectors:
    // each lane's float operations and their order stay those of one line.
    float y[lines], lp1[lines], lp2[lines], x1[lines], y1[lines];
    for (int i = 0; i < lines; ++i)
        y[i] = s.flutterLine[i][street::ringSlot (s.flutterWritePos, s.flutterLength[i], 0, mask)];
    street::loadFlutterStates (s.flutterState, lp1, lp2, x1, y1);
    for (int i = 0; i < lines; ++i)
        y[i] = street::flutterLoop (y[i], s.flutterDamping[i], s.flutterB0[i], s.flutterB1[i], s.flutterA1[i], lp1[i], lp2[i], x1[i], y1[i]);
    street::storeFlutterStates (s.flutterState, lp1, lp2, x1, y1);

    const auto sums = street::sumFlutterLines (0.0f, s.flutterOutL, s.flutterOutR, [&] (int i) { return y[i]; });
    const auto index = s.flutterWritePos & mask;
    for (int i = 0; i < lines; ++i)
        s.flutterLine[i][index] = street::flutterFeed (send, s.flutterIn[i], y[i], sums.share);
    ++s.flutterWritePos;
    return { sums.left, sums.right };
}

// 8. One channel's low shelves.
float shelve (SignalState& s, int c, float x)
{
    street::ShelfChain<float> shelves { { s.bassShelf[0], s.bassShelf[1], s.bassShelf[2] },
                                        { s.lowMidShelf[0], s.lowMidShelf[1], s.lowMidShelf[2] },
                                        s.bassShelfX1[c],
                                        s.bassShelfY1[c],
                                        s.lowMidShelfX1[c],
                                        s.lowMidShelfY1[c] };
    const float y = shelves.run (x);
    s.bassShelfX1[c] = shelves.bassX1;
    s.bassShelfY1[c] = shelves.bassY1;
    s.lowMidShelfX1[c] = shelves.lowMidX1;
    s.lowMidShelfY1[c] = shelves.lowMidY1;
    return y;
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
    SignalState& s = signal;
    const StreetTargets& from = s.previous;
    const StreetTargets& to = s.current;

    // 1. Mid, side and the narrowing of the image with distance.
    const auto image = street::midSide (inL, inR, interpolate (from.width, to.width, t));

    // 2. Direct path: air absorption and spreading loss, no delay.
    const float directGain = interpolate (from.directGain, to.directGain, t);
    const Stereo direct { street::atGain (lowPassTwice (image.left, s.directState, s.pathDamping[0]), directGain),
                          street::atGain (lowPassTwice (image.right, s.directState + 2, s.pathDamping[0]), directGain) };

    const Stereo pavement = pavementReflection (s, image.left, image.right, t);
    const Stereo walls = wallEchoes (s, image.mid, t);

    // 5. All six ring reads are done: the four rings move on together.
    ++s.ringWritePos;

    const Stereo flutterSum = flutter (s, image.mid, t);

    // 7. The four paths, summed; 8. the low shelves and the loudness gain. The output is
    //    written last, so the block may be processed in place.
    const float sum[2] = { street::sumOfPaths (pavement.left, direct.left, walls.left, flutterSum.left),
                           street::sumOfPaths (pavement.right, direct.right, walls.right, flutterSum.right) };
    const float outputGain = interpolate (from.outputGain, to.outputGain, t);
    for (int c = 0; c < 2; ++c)
        channels[c][index] = street::atGain (shelve (s, c, sum[c]), outputGain);
}
