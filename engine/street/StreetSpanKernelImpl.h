#pragma once

// The street's signal path for one span of up to 32 samples, written once for vectors of
// W floats and compiled per instruction set (StreetSpanKernelSse2.cpp, StreetSpanKernelAvx2.cpp).
// Every float operation, and the order of every sum, is that of StreetModel::processSample
// (StreetSignalPath.cpp) for each sample; what changes is which independent operations run
// side by side:
//   - across time, one sample per lane: mid/side, the interpolated targets, the Gaussian
//     kernel sums, the cubic interpolating reads, the cross-fades, gains and sums;
//   - across the eight flutter lines, one line per lane: their loop filters;
//   - one sample after the other only where a result feeds the next sample: the one-pole
//     stages, the shelves and the flutter lines' recursions.
// Everything here has internal linkage and uses no standard library template, so that no
// inline function compiled with this file's instruction set can stand in for another
// file's copy at link time.
#include "StreetSpanKernel.h"

#include <cstring>

namespace
{
// GCC's generic vectors of W lanes (the compiler picks the instructions of the file's set).
template <int W>
struct VectorTypes;

template <>
struct VectorTypes<4>
{
    typedef float Vec __attribute__ ((vector_size (16)));
    typedef int32_t IntVec __attribute__ ((vector_size (16)));
    typedef uint32_t IndexVec __attribute__ ((vector_size (16)));
};

template <>
struct VectorTypes<8>
{
    typedef float Vec __attribute__ ((vector_size (32)));
    typedef int32_t IntVec __attribute__ ((vector_size (32)));
    typedef uint32_t IndexVec __attribute__ ((vector_size (32)));
};

// The eight flutter lines side by side, whatever W is (two halves where W is 4).
typedef float Lines __attribute__ ((vector_size (32)));

template <int W>
struct SpanKernel
{
    using Vec = typename VectorTypes<W>::Vec;
    using IntVec = typename VectorTypes<W>::IntVec;
    using IndexVec = typename VectorTypes<W>::IndexVec;

    static constexpr int maxSamples = StreetSpan::maxSamples;
    static constexpr int maxLinear = StreetSpan::maxKernelTaps - 1 + maxSamples;
    static_assert (maxSamples % W == 0, "a span is a whole number of vectors");

    static Vec load (const float* p)
    {
        Vec v;
        std::memcpy (&v, p, sizeof (v));
        return v;
    }

    static void store (float* p, Vec v) { std::memcpy (p, &v, sizeof (v)); }

    // A value in every lane, without arithmetic (0 + x would turn -0 into +0).
    static Vec splat (float x)
    {
        Vec v;
        for (int l = 0; l < W; ++l)
            v[l] = x;
        return v;
    }

    // Through a reference: a 32-byte vector returned by value would take another calling
    // convention where W is 4.
    static void loadLines (Lines& v, const float* p) { std::memcpy (&v, p, sizeof (v)); }

    static void storeLines (float* p, Lines v) { std::memcpy (p, &v, sizeof (v)); }

    // The sample's position in the control period and a target at that position, as
    // (current - previous) * t + previous in every lane.
    struct Position
    {
        Vec t;
        Vec at (float previousValue, float currentValue) const { return splat (currentValue - previousValue) * t + splat (previousValue); }
    };

    // Third-order Lagrange read of a ring at the fractional delays d (at least 1), one
    // sample per lane; the lane's newest sample sits at counter + lane.
    static Vec readLagrange (const float* ring, int mask, uint32_t counter, Vec d)
    {
        const IntVec wholeSamples = __builtin_convertvector (d, IntVec); // truncates, as (int)
        const Vec f = d - __builtin_convertvector (wholeSamples, Vec);
        const auto m = (uint32_t) mask;

        IndexVec n;
        for (int l = 0; l < W; ++l)
            n[l] = counter + (uint32_t) l - (uint32_t) wholeSamples[l];

        const Vec c0 = -f * (f - 1.0f) * (f - 2.0f) / 6.0f;
        const Vec c1 = (f + 1.0f) * (f - 1.0f) * (f - 2.0f) * 0.5f;
        const Vec c2 = -(f + 1.0f) * f * (f - 2.0f) * 0.5f;
        const Vec c3 = f * (f + 1.0f) * (f - 1.0f) / 6.0f;

        Vec newer, same, older, oldest;
        const uint32_t first = (n[0] - 2u) & m;
        if (wholeSamples[0] == wholeSamples[W - 1] && first + (uint32_t) W + 3u <= m + 1u)
        {
            // The delay's whole part is the same in every lane (it moves monotonically
            // within a span): the four taps are four runs of consecutive slots.
            oldest = load (ring + first);
            older = load (ring + first + 1);
            same = load (ring + first + 2);
            newer = load (ring + first + 3);
        }
        else
        {
            for (int l = 0; l < W; ++l)
            {
                newer[l] = ring[(n[l] + 1u) & m];
                same[l] = ring[n[l] & m];
                older[l] = ring[(n[l] - 1u) & m];
                oldest[l] = ring[(n[l] - 2u) & m];
            }
        }
        return c0 * newer + c1 * same + c2 * older + c3 * oldest;
    }

    // Gaussian kernel sums for a span: out[n] = sum over j of kernel[j] * linear[taps - 1 + n - j],
    // j rising from 0, one output per lane. linear holds the taps - 1 samples before the
    // span, oldest first, then the span.
    static void convolve (const float* kernel, int taps, const float* linear, float* out, int numSamples)
    {
        for (int n = 0; n < numSamples; n += W)
        {
            Vec sum = splat (0.0f);
            const float* newest = linear + taps - 1 + n;
            for (int j = 0; j < taps; ++j)
                sum = sum + splat (kernel[j]) * load (newest - j);
            store (out + n, sum);
        }
    }

    // Unrolls a circular kernel history (next write at position) into linear order, oldest
    // first, leaving taps - 1 samples.
    static void unrollHistory (const float* history, int position, int taps, float* linear)
    {
        int index = position + 1 == taps ? 0 : position + 1;
        for (int j = 0; j < taps - 1; ++j)
        {
            linear[j] = history[index];
            index = index + 1 == taps ? 0 : index + 1;
        }
    }

    static void pushHistory (float* history, int& position, int taps, const float* samples, int numSamples)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            history[position] = samples[n];
            position = position + 1 == taps ? 0 : position + 1;
        }
    }

    static void writeRing (float* ring, int mask, uint32_t counter, const float* samples, int numSamples)
    {
        for (int n = 0; n < numSamples; ++n)
            ring[(counter + (uint32_t) n) & (uint32_t) mask] = samples[n];
    }

    // Two one-pole stages in series over the span: one sample after the other, as each
    // output feeds the next sample.
    static void lowPassTwice (const float* in, float* out, float* states, float damping, int numSamples)
    {
        float s0 = states[0];
        float s1 = states[1];
        for (int n = 0; n < numSamples; ++n)
        {
            s0 = (in[n] - s0) * damping + s0;
            s1 = (s0 - s1) * damping + s1;
            out[n] = s1;
        }
        states[0] = s0;
        states[1] = s1;
    }

    static void process (const StreetSpan& span)
    {
        const int m = span.numSamples;
        const int padded = (m + W - 1) / W * W;
        const StreetTargets& from = *span.previous;
        const StreetTargets& to = *span.current;

        // The span's input, read whole before any output is written (the block may be
        // processed in place); the lanes past the span hold silence.
        alignas (32) float inL[maxSamples], inR[maxSamples], ts[maxSamples];
        for (int n = 0; n < padded; ++n)
        {
            inL[n] = n < m ? span.inLeft[n] : 0.0f;
            inR[n] = n < m ? span.inRight[n] : 0.0f;
            ts[n] = (float) (span.controlPhase + n + 1) * 0.03125f;
        }

        // 1. Mid, side and width, and the inputs of the two Gaussian kernels in linear order
        //    behind their histories.
        const int groundTaps = span.groundKernelTaps;
        const int echoTaps = span.echoKernelTaps;
        alignas (32) float mid[maxSamples], left[maxSamples], right[maxSamples];
        alignas (32) float groundLinear[2][maxLinear + W], echoLinear[maxLinear + W];
        unrollHistory (span.groundKernelHistory[0], *span.groundKernelPos, groundTaps, groundLinear[0]);
        unrollHistory (span.groundKernelHistory[1], *span.groundKernelPos, groundTaps, groundLinear[1]);
        unrollHistory (span.echoKernelHistory, *span.echoKernelPos, echoTaps, echoLinear);

        for (int n = 0; n < padded; n += W)
        {
            const Position at { load (ts + n) };
            const Vec l = load (inL + n);
            const Vec r = load (inR + n);
            const Vec side = (l - r) * 0.5f;
            const Vec middle = (l + r) * 0.5f;
            const Vec s = at.at (from.width, to.width) * side;
            store (mid + n, middle);
            store (left + n, s + middle);
            store (right + n, middle - s);
            store (groundLinear[0] + groundTaps - 1 + n, s + middle);
            store (groundLinear[1] + groundTaps - 1 + n, middle - s);
            store (echoLinear + echoTaps - 1 + n, middle);
        }

        // 2. Direct path.
        alignas (32) float directL[maxSamples], directR[maxSamples];
        lowPassTwice (left, directL, span.directState, span.pathDamping[0], m);
        lowPassTwice (right, directR, span.directState + 2, span.pathDamping[0], m);

        // 3. Pavement reflection: the kernel over the span, then the span's ring writes, then
        //    its reads (the caller has checked that the ring is long enough for the writes
        //    to run ahead).
        const uint32_t counter = *span.ringWritePos;
        alignas (32) float blurred[2][maxSamples];
        convolve (span.groundKernel, groundTaps, groundLinear[0], blurred[0], padded);
        convolve (span.groundKernel, groundTaps, groundLinear[1], blurred[1], padded);
        {
            // Both histories share one position.
            int position = *span.groundKernelPos;
            pushHistory (span.groundKernelHistory[0], position, groundTaps, left, m);
            position = *span.groundKernelPos;
            pushHistory (span.groundKernelHistory[1], position, groundTaps, right, m);
            *span.groundKernelPos = position;
        }
        writeRing (span.groundRing[0], span.groundMask, counter, blurred[0], m);
        writeRing (span.groundRing[1], span.groundMask, counter, blurred[1], m);

        alignas (32) float pavementIn[2][maxSamples], pavement[2][maxSamples];
        for (int n = 0; n < padded; n += W)
        {
            const Position at { load (ts + n) };
            const Vec d = at.at (from.groundDelay, to.groundDelay);
            for (int c = 0; c < 2; ++c)
                store (pavementIn[c] + n, readLagrange (span.groundRing[c], span.groundMask, counter + (uint32_t) n, d));
        }
        lowPassTwice (pavementIn[0], pavement[0], span.groundState, span.pathDamping[1], m);
        lowPassTwice (pavementIn[1], pavement[1], span.groundState + 2, span.pathDamping[1], m);

        // 4. Wall echoes: the sharp ring, the kernel, the blurred ring, then the reads.
        writeRing (span.echoRing, span.echoMask, counter, mid, m);
        alignas (32) float blurredMid[maxSamples];
        convolve (span.echoKernel, echoTaps, echoLinear, blurredMid, padded);
        pushHistory (span.echoKernelHistory, *span.echoKernelPos, echoTaps, mid, m);
        writeRing (span.echoBlurRing, span.echoMask, counter, blurredMid, m);

        alignas (32) float wallIn[2][maxSamples], wall[2][maxSamples];
        const Vec one = splat (1.0f);
        const Vec kernelCentre = splat ((float) span.echoKernelHalf);
        for (int n = 0; n < padded; n += W)
        {
            const Position at { load (ts + n) };
            const Vec b = at.at (from.blur, to.blur);
            for (int k = 0; k < 2; ++k)
            {
                const Vec d = at.at (from.wallDelay[k], to.wallDelay[k]);
                const Vec sharp = readLagrange (span.echoRing, span.echoMask, counter + (uint32_t) n, d);
                const Vec shorter = d - kernelCentre;
                const Vec softDelay = shorter < one ? one : shorter; // std::max (shorter, 1)
                const Vec soft = readLagrange (span.echoBlurRing, span.echoMask, counter + (uint32_t) n, softDelay);
                store (wallIn[k] + n, (soft - sharp) * b + sharp);
            }
        }
        lowPassTwice (wallIn[0], wall[0], span.wallState, span.pathDamping[2], m);
        lowPassTwice (wallIn[1], wall[1], span.wallState + 2, span.pathDamping[3], m);

        // 5. The four rings move on together.
        *span.ringWritePos = counter + (uint32_t) m;

        // 6. Flutter: the span's reads all lie before the span (every line is longer than
        //    it), so the lines run their loop filters side by side, one sample after the
        //    other, and are written afterwards.
        alignas (32) float lineOut[maxSamples][8];
        const uint32_t flutterCounter = *span.flutterWritePos;
        const auto flutterMask = (uint32_t) span.flutterMask;
        {
            Lines damping, b0, b1, a1, lp1, lp2, x1, y1;
            loadLines (damping, span.flutterDamping);
            loadLines (b0, span.flutterB0);
            loadLines (b1, span.flutterB1);
            loadLines (a1, span.flutterA1);
            uint32_t readIndex[8];
            for (int i = 0; i < 8; ++i)
            {
                lp1[i] = span.flutterState[i].lp1;
                lp2[i] = span.flutterState[i].lp2;
                x1[i] = span.flutterState[i].x1;
                y1[i] = span.flutterState[i].y1;
                readIndex[i] = flutterCounter - (uint32_t) span.flutterLength[i];
            }
            for (int n = 0; n < m; ++n)
            {
                Lines x;
                for (int i = 0; i < 8; ++i)
                    x[i] = span.flutterLine[i][(readIndex[i] + (uint32_t) n) & flutterMask];
                lp1 = (x - lp1) * damping + lp1;
                lp2 = (lp1 - lp2) * damping + lp2;
                const Lines y = (b0 * lp2 + b1 * x1) - a1 * y1;
                x1 = lp2;
                y1 = y;
                storeLines (lineOut[n], y);
            }
            for (int i = 0; i < 8; ++i)
                span.flutterState[i] = { lp1[i], lp2[i], x1[i], y1[i] };
        }

        alignas (32) float flutterL[maxSamples], flutterR[maxSamples], send[maxSamples];
        for (int n = 0; n < padded; n += W)
        {
            const Position at { load (ts + n) };
            store (send + n, at.at (from.flutterSend, to.flutterSend) * load (mid + n));
        }
        for (int n = 0; n < m; ++n)
        {
            const float* y = lineOut[n];
            float sumL = 0.0f, sumR = 0.0f, lineSum = 0.0f;
            for (int i = 0; i < 8; ++i)
            {
                sumL = sumL + span.flutterOutL[i] * y[i];
                sumR = sumR + span.flutterOutR[i] * y[i];
                lineSum = lineSum + y[i];
            }
            flutterL[n] = sumL;
            flutterR[n] = sumR;
            const float q = lineSum * 0.25f;
            const uint32_t writeIndex = (flutterCounter + (uint32_t) n) & flutterMask;
            for (int i = 0; i < 8; ++i)
                span.flutterLine[i][writeIndex] = send[n] * span.flutterIn[i] + (y[i] - q);
        }
        *span.flutterWritePos = flutterCounter + (uint32_t) m;

        // 7. The paths summed, with their gains and pans at each sample's position.
        alignas (32) float sum[2][maxSamples];
        for (int n = 0; n < padded; n += W)
        {
            const Position at { load (ts + n) };
            const Vec directGain = at.at (from.directGain, to.directGain);
            const Vec groundGain = at.at (from.groundGain, to.groundGain);
            const Vec echo0 = load (wall[0] + n) * at.at (from.wallGain[0], to.wallGain[0]);
            const Vec echo1 = load (wall[1] + n) * at.at (from.wallGain[1], to.wallGain[1]);
            const Vec zero = splat (0.0f);
            const Vec wallsL = (zero + at.at (from.wallLeft[0], to.wallLeft[0]) * echo0) + at.at (from.wallLeft[1], to.wallLeft[1]) * echo1;
            const Vec wallsR = (zero + at.at (from.wallRight[0], to.wallRight[0]) * echo0) + at.at (from.wallRight[1], to.wallRight[1]) * echo1;
            store (sum[0] + n, ((load (pavement[0] + n) * groundGain + load (directL + n) * directGain) + wallsL) + load (flutterL + n));
            store (sum[1] + n, ((load (pavement[1] + n) * groundGain + load (directR + n) * directGain) + wallsR) + load (flutterR + n));
        }

        // 8. The shelves, one sample after the other, then the loudness gain; the output
        //    is written last.
        alignas (32) float shelved[2][maxSamples];
        for (int c = 0; c < 2; ++c)
        {
            const float* bass = span.bassShelf;
            const float* lowMid = span.lowMidShelf;
            float bx1 = span.bassShelfX1[c], by1 = span.bassShelfY1[c];
            float lx1 = span.lowMidShelfX1[c], ly1 = span.lowMidShelfY1[c];
            for (int n = 0; n < m; ++n)
            {
                const float x = sum[c][n];
                const float y = (bass[0] * x + bass[1] * bx1) - bass[2] * by1;
                bx1 = x;
                by1 = y;
                const float z = (lowMid[0] * y + lowMid[1] * lx1) - lowMid[2] * ly1;
                lx1 = y;
                ly1 = z;
                shelved[c][n] = z;
            }
            span.bassShelfX1[c] = bx1;
            span.bassShelfY1[c] = by1;
            span.lowMidShelfX1[c] = lx1;
            span.lowMidShelfY1[c] = ly1;
        }
        for (int n = 0; n < padded; n += W)
        {
            const Position at { load (ts + n) };
            const Vec outputGain = at.at (from.outputGain, to.outputGain);
            store (shelved[0] + n, outputGain * load (shelved[0] + n));
            store (shelved[1] + n, outputGain * load (shelved[1] + n));
        }
        for (int n = 0; n < m; ++n)
            span.outLeft[n] = shelved[0][n];
        for (int n = 0; n < m; ++n)
            span.outRight[n] = shelved[1][n];
    }
};
} // namespace
