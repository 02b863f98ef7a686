#pragma once

// The signal path's arithmetic, written once for the scalar model (T = float, one sample)
// and the span kernels (T = a GCC vector of floats, one sample or one line per lane). Every
// operation and its order here is the output's definition: a change shows in both paths.
//
// Internal linkage (an unnamed namespace) and no standard library: each instruction set's
// file compiles its own copies with its own flags, and none can stand in for another's at
// link time.
#include "StreetRecords.h"

namespace street
{
namespace
{
// The position in the control period of 32 samples (StreetModel::controlPeriod) of the sample
// that follows samplesBefore others in it: from 1/32 to 1, or on past 1 where a span runs on.
inline float periodPosition (int samplesBefore)
{
    return (float) (samplesBefore + 1) * 0.03125f;
}

// (to - from) * t + from: a target at position t of the control period between its previous
// and current value (from and to may be one float for every lane), or a cross-fade.
template <typename T, typename U>
inline T interpolate (U from, U to, T t)
{
    return (to - from) * t + from;
}

// One one-pole low-pass stage, y = (1 - p) x + p y[n-1], with damping = 1 - p; returns the
// new state, which is the output.
template <typename T>
inline T onePole (T x, T state, T damping)
{
    return (x - state) * damping + state;
}

// First-order section y = b0 x + b1 x[n-1] - a1 y[n-1] (the shelves and the flutter lines'
// loop shelves).
template <typename T>
inline T firstOrder (T x, T b0, T b1, T a1, T x1, T y1)
{
    return (b0 * x + b1 * x1) - a1 * y1;
}

// Two equal one-pole stages in series, as every damped path runs them, moving both states
// on; returns the second stage's output.
template <typename T>
inline T lowPassTwice (T x, T& stage1, T& stage2, T damping)
{
    stage1 = onePole (x, stage1, damping);
    stage2 = onePole (stage1, stage2, damping);
    return stage2;
}

// A first-order section run for one sample: its memories become this sample's input and
// output.
template <typename T>
inline T runFirstOrder (T x, T b0, T b1, T a1, T& x1, T& y1)
{
    const T y = firstOrder (x, b0, b1, a1, x1, y1);
    x1 = x;
    y1 = y;
    return y;
}

// One flutter line's loop filter: two damping stages, then the loop shelf.
template <typename T>
inline T flutterLoop (T x, T damping, T b0, T b1, T a1, T& lp1, T& lp2, T& x1, T& y1)
{
    return runFirstOrder (lowPassTwice (x, lp1, lp2, damping), b0, b1, a1, x1, y1);
}

// A signal at its gain (a path's gain, the flutter send, the output's loudness gain).
template <typename T, typename U>
inline T atGain (T signal, U gain)
{
    return signal * gain;
}

// One term of a weighted sum added to the sum of those before it (from 0): a Gaussian
// kernel's tap, a wall echo at its pan, a flutter line at its output gain.
template <typename T, typename U>
inline T addTap (T sum, U weight, T sample)
{
    return sum + weight * sample;
}

// A Gaussian kernel's sum over its taps in rising order from 0; tap j meets the sample j
// older than the newest, which agedBy (j) gives. `zero` starts the sum.
template <typename T, typename Weights, typename Aged>
inline T convolveTaps (T zero, const Weights* kernel, int taps, Aged agedBy)
{
    T sum = zero;
    for (int j = 0; j < taps; ++j)
        sum = addTap (sum, kernel[j], agedBy (j));
    return sum;
}

// Mid, side and the image narrowed by width: the left and right the paths take.
template <typename T>
struct MidSide
{
    T mid, left, right;
};

template <typename T, typename U>
inline MidSide<T> midSide (T inL, T inR, U width)
{
    const T side = (inL - inR) * 0.5f;
    const T mid = (inL + inR) * 0.5f;
    const T s = width * side;
    return { mid, s + mid, mid - s };
}

// The slot of a ring that holds the sample `older` samples older than a whole delay (-1: one
// newer) behind the newest at counter: the counter wraps modulo 2^32, then the ring's
// power-of-two mask applies.
inline unsigned ringSlot (unsigned counter, int wholeSamples, int older, unsigned mask)
{
    return (counter - (unsigned) wholeSamples - (unsigned) older) & mask;
}

// A delay's fraction past its whole part, which a read's weights take.
template <typename T>
inline T delayFraction (T delaySamples, T wholeSamples)
{
    return delaySamples - wholeSamples;
}

// The weights of a third-order Lagrange read at fraction f in [0, 1): the basis polynomials
// through the samples i - 1, i, i + 1 and i + 2 old.
template <typename T>
struct LagrangeWeights
{
    T c0, c1, c2, c3;

    explicit LagrangeWeights (T f)
        : c0 (-f * (f - 1.0f) * (f - 2.0f) / 6.0f),
          c1 ((f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f),
          c2 (-(f + 1.0f) * f * (f - 2.0f) * 0.5f),
          c3 (f * (f + 1.0f) * (f - 1.0f) / 6.0f)
    {
    }

    // The read from the taps one newer than the whole delay, at it, and one and two older.
    T read (T newer, T same, T older, T oldest) const { return c0 * newer + c1 * same + c2 * older + c3 * oldest; }

    // The read with tap (older) giving the sample `older` samples older than the whole delay
    // (-1: one newer).
    template <typename Tap>
    T readTaps (Tap tap) const
    {
        return read (tap (-1), tap (0), tap (1), tap (2));
    }
};

// The index into a circular kernel history of the sample j older than the newest at `newest`.
// It wraps without a branch, so that a kernel's loop has the same trip count every sample and
// the wrap point costs no mispredicted branch.
inline int historyIndex (int newest, int j, int taps)
{
    int index = newest - j;
    index += taps & (index >> 31); // + taps when negative
    return index;
}

// A history position moved on by one, back to 0 at its length.
inline int advanceHistory (int position, int length)
{
    return position + 1 == length ? 0 : position + 1;
}

// Where a run of numSamples consecutive slots of a ring from the slot at counter lies: the
// first slot, and how many lie before the ring's end (the rest wrap to its start).
struct RingRun
{
    int first, beforeEnd;
};

inline RingRun ringRun (unsigned counter, int mask, int numSamples)
{
    const auto first = (int) (counter & (unsigned) mask);
    return { first, mask + 1 - first < numSamples ? mask + 1 - first : numSamples };
}

// The delay of the blurred wall echo's read: shorter by the blur kernel's centre delay, which
// the kernel makes up for, and at least 1 sample: std::max (d - centre, one).
template <typename T>
inline T blurredDelay (T d, T centre, T one)
{
    const T shorter = d - centre;
    return shorter < one ? one : shorter;
}

// Householder feedback I - (2/8) J over the eight flutter lines: the share of their sum each
// line gives up, then a line's new input with the send.
template <typename T>
inline T householderShare (T lineSum)
{
    return lineSum * 0.25f;
}

// The flutter lines' outputs summed, line by line from 0.
template <typename T>
inline T addLine (T lineSum, T lineOutput)
{
    return lineSum + lineOutput;
}

template <typename T, typename U>
inline T flutterFeed (T send, U inGain, T lineOutput, T share)
{
    return send * inGain + (lineOutput - share);
}

// The flutter lines' outputs (lineOutput (i), line by line from 0) summed into the left and
// right output at their gains, and the share of their sum that each line gives up.
template <typename T>
struct FlutterSums
{
    T left, right, share;
};

template <typename T, typename Gains, typename LineOutput>
inline FlutterSums<T> sumFlutterLines (T zero, const Gains& outL, const Gains& outR, LineOutput lineOutput)
{
    T left = zero, right = zero, lineSum = zero;
    for (int i = 0; i < 8; ++i)
    {
        const T y = lineOutput (i);
        left = addTap (left, outL[i], y);
        right = addTap (right, outR[i], y);
        lineSum = addLine (lineSum, y);
    }
    return { left, right, householderShare (lineSum) };
}

// The eight flutter lines' filter memories, loaded into lanes (an array or a vector of eight)
// and stored back.
template <typename Lanes>
inline void loadFlutterStates (const FlutterLineState* state, Lanes& lp1, Lanes& lp2, Lanes& x1, Lanes& y1)
{
    for (int i = 0; i < 8; ++i)
    {
        lp1[i] = state[i].lp1;
        lp2[i] = state[i].lp2;
        x1[i] = state[i].x1;
        y1[i] = state[i].y1;
    }
}

template <typename Lanes>
inline void storeFlutterStates (FlutterLineState* state, const Lanes& lp1, const Lanes& lp2, const Lanes& x1, const Lanes& y1)
{
    for (int i = 0; i < 8; ++i)
        state[i] = { lp1[i], lp2[i], x1[i], y1[i] };
}

// One wall echo before its filters: the sharp ring read at the delay d, the blurred ring read
// at blurredDelay (d), cross-faded by blur (0 sharp, 1 blurred). readSharp and readSoft take
// their delay.
template <typename T, typename ReadSharp, typename ReadSoft>
inline T wallEcho (T d, T kernelCentre, T one, T blur, ReadSharp readSharp, ReadSoft readSoft)
{
    const T sharp = readSharp (d);
    const T soft = readSoft (blurredDelay (d, kernelCentre, one));
    return interpolate (sharp, soft, blur);
}

// A stereo pair of one signal.
template <typename T>
struct Stereo
{
    T left, right;
};

// A pair weighted and summed as each of its signals (two kernel sums side by side).
template <typename T, typename U>
inline Stereo<T> operator* (U weight, Stereo<T> x)
{
    return { weight * x.left, weight * x.right };
}

template <typename T>
inline Stereo<T> operator+ (Stereo<T> a, Stereo<T> b)
{
    return { a.left + b.left, a.right + b.right };
}

// The two wall echoes after their filters, each at its gain, placed in the image by their pan
// gains and summed from 0, wall 1 first; all at position t of the control period.
template <typename T>
inline Stereo<T> panWallEchoes (T zero, const T (&filtered)[2], const StreetTargets& from, const StreetTargets& to, T t)
{
    Stereo<T> walls { zero, zero };
    for (int k = 0; k < 2; ++k)
    {
        const T echo = atGain (filtered[k], interpolate (from.wallGain[k], to.wallGain[k], t));
        walls.left = addTap (walls.left, interpolate (from.wallLeft[k], to.wallLeft[k], t), echo);
        walls.right = addTap (walls.right, interpolate (from.wallRight[k], to.wallRight[k], t), echo);
    }
    return walls;
}

// The two low shelves of one channel in series (73 Hz, then 399 Hz), each a first-order
// section with its coefficients {b0, b1, a1} and memories.
template <typename T>
struct ShelfChain
{
    T bass[3], lowMid[3];
    T bassX1, bassY1, lowMidX1, lowMidY1;

    T run (T x) { return runFirstOrder (runFirstOrder (x, bass[0], bass[1], bass[2], bassX1, bassY1), lowMid[0], lowMid[1], lowMid[2], lowMidX1, lowMidY1); }
};

// The four paths of one channel summed in this order, each at its gain already.
template <typename T>
inline T sumOfPaths (T pavement, T direct, T walls, T flutter)
{
    return ((pavement + direct) + walls) + flutter;
}
} // namespace
} // namespace street
