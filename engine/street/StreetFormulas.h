#pragma once

// The signal path's arithmetic, written once for the scalar model (T = float, one sample)
// and the span kernels (T = a GCC vector of floats, one sample or one line per lane). Every
// operation and its order here is the output's definition: a change shows in both paths.
//
// Internal linkage (an unnamed namespace) and no standard library: each instruction set's
// file compiles its own copies with its own flags, and none can stand in for another's at
// link time.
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
};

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

// The four paths of one channel summed in this order, each at its gain already.
template <typename T>
inline T sumOfPaths (T pavement, T direct, T walls, T flutter)
{
    return ((pavement + direct) + walls) + flutter;
}
} // namespace
} // namespace street
