#pragma once

// The street's signal path for one span of samples (the rest of a control period, or several
// periods where the targets rest), written once for vectors of W floats and compiled per
// instruction set (StreetSpanKernelSse2.cpp, StreetSpanKernelAvx2.cpp).
// Every float operation, and the order of every sum, is that of StreetModel::processSample
// (StreetSignalPath.cpp) for each sample; what changes is which independent operations run
// side by side:
//   - across time, one sample per lane: mid/side, the interpolated targets, the Gaussian
//     kernel sums, the cubic interpolating reads, the cross-fades, gains and sums;
//   - across the eight flutter lines, one line per lane: their loop filters;
//   - one sample after the other only where a result feeds the next sample: the one-pole
//     stages, the shelves and the flutter lines' recursions.
// Everything here has internal linkage and uses no standard library template beyond the
// state's data() and size(), so that no inline function compiled with this file's instruction
// set can stand in for another file's copy at link time.
#include "StreetFormulas.h"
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
};

template <>
struct VectorTypes<8>
{
    typedef float Vec __attribute__ ((vector_size (32)));
    typedef int32_t IntVec __attribute__ ((vector_size (32)));
};

// The eight flutter lines side by side, whatever W is (two halves where W is 4).
typedef float Lines __attribute__ ((vector_size (32)));

template <int W>
struct SpanKernel
{
    using Vec = typename VectorTypes<W>::Vec;
    using IntVec = typename VectorTypes<W>::IntVec;

    static constexpr int maxSamples = StreetSpan::maxSamples;
    static constexpr int maxLinear = StreetSpan::maxKernelTaps - 1 + maxSamples;
    static_assert (maxSamples % W == 0, "a span is a whole number of vectors");

    static bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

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
        if constexpr (W == 4)
            return Vec { x, x, x, x };
        else
            return Vec { x, x, x, x, x, x, x, x };
    }

    // Through a reference: a 32-byte vector returned by value would take another calling
    // convention where W is 4.
    static void loadLines (Lines& v, const float* p) { std::memcpy (&v, p, sizeof (v)); }

    static void storeLines (float* p, const Lines& v) { std::memcpy (p, &v, sizeof (v)); }

    // Copies a few samples inline: a call into the library's memcpy costs more than the
    // copy itself at these lengths (the build keeps the compiler from making it a call).
    static void copySamples (float* to, const float* from, int numSamples)
    {
        if (numSamples < W)
        {
            for (int k = 0; k < numSamples; ++k)
                to[k] = from[k];
            return;
        }
        // Whole vectors, the last one overlapping the one before where the length is not a
        // multiple of W (the two buffers never overlap each other).
        for (int k = 0; k + W < numSamples; k += W)
            store (to + k, load (from + k));
        store (to + numSamples - W, load (from + numSamples - W));
    }

    // The sample's position in the control period and a target at that position, as
    // (current - previous) * t + previous in every lane.
    struct Position
    {
        Vec t;
        Vec at (float previousValue, float currentValue) const { return street::interpolate (previousValue, currentValue, t); }
    };

    // Third-order Lagrange reads at the fractional delays d (at least 1), one sample per
    // lane: the weights, which the two pavement rings share, then the read of one ring.
    struct Lagrange
    {
        IntVec wholeSamples;
        street::LagrangeWeights<Vec> weights;

        explicit Lagrange (Vec d)
            : wholeSamples (__builtin_convertvector (d, IntVec)), // truncates, as (int)
              weights (street::delayFraction (d, __builtin_convertvector (wholeSamples, Vec)))
        {
        }

        // The lane's newest sample sits at counter + lane.
        Vec read (const float* ring, int mask, uint32_t counter) const
        {
            const auto m = (uint32_t) mask;
            if (wholeSamples[0] == wholeSamples[W - 1])
            {
                // The delay's whole part is the same in every lane (it moves monotonically
                // across the lanes, as their positions rise): the four taps are four
                // overlapping runs of consecutive slots, W + 3 of them from the oldest; where
                // they wrap, they are copied out first.
                const uint32_t first = street::ringSlot (counter, wholeSamples[0], 2, m);
                const float* run = ring + first;
                float unwrapped[W + 3];
                if (first + (uint32_t) W + 3u > m + 1u)
                {
                    for (int k = 0; k < W + 3; ++k)
                        unwrapped[k] = ring[(first + (uint32_t) k) & m];
                    run = unwrapped;
                }
                return weights.readTaps ([run] (int olderThanWhole) { return load (run + 2 - olderThanWhole); });
            }
            Vec newer, same, older, oldest;
            gather (ring, m, counter, wholeSamples, newer, same, older, oldest);
            return weights.read (newer, same, older, oldest);
        }

        // Lane by lane, where the whole part changes within the vector (during a glide).
        // Out of line: inlined, the compiler would work out these addresses before it knows
        // that they are needed.
        [[gnu::noinline]] static void gather (const float* ring, uint32_t m, uint32_t counter, IntVec wholeSamples, Vec& newer, Vec& same, Vec& older, Vec& oldest)
        {
            for (int l = 0; l < W; ++l)
            {
                const uint32_t laneCounter = counter + (uint32_t) l;
                newer[l] = ring[street::ringSlot (laneCounter, wholeSamples[l], -1, m)];
                same[l] = ring[street::ringSlot (laneCounter, wholeSamples[l], 0, m)];
                older[l] = ring[street::ringSlot (laneCounter, wholeSamples[l], 1, m)];
                oldest[l] = ring[street::ringSlot (laneCounter, wholeSamples[l], 2, m)];
            }
        }
    };

    // The kernel sums run over groups of this many vectors.
    static constexpr int sumGroup = 4;
    static constexpr int groupSamples = sumGroup * W;
    static_assert (maxSamples % groupSamples == 0, "a span holds whole groups");

    // Gaussian kernel sums: out[n] = sum over j of kernel[j] * linear[taps - 1 + n - j], j
    // rising from 0, one output per lane. linear holds the taps - 1 samples before the span,
    // oldest first, then the span (silence past its end), numSamples a multiple of
    // groupSamples. Each tap goes to a group of vectors before the next tap: their sums are
    // independent chains of additions, which the processor overlaps.
    struct Group
    {
        Vec v[sumGroup];

        friend Group operator* (float weight, const Group& x)
        {
            Group product;
            for (int k = 0; k < sumGroup; ++k)
                product.v[k] = weight * x.v[k];
            return product;
        }

        friend Group operator+ (const Group& a, const Group& b)
        {
            Group sum;
            for (int k = 0; k < sumGroup; ++k)
                sum.v[k] = a.v[k] + b.v[k];
            return sum;
        }
    };

    static void convolve (const float* kernel, int taps, const float* linear, float* out, int numSamples)
    {
        Group zero;
        for (auto& v : zero.v)
            v = splat (0.0f);
        for (int n = 0; n < numSamples; n += groupSamples)
        {
            const float* newest = linear + taps - 1 + n;
            const Group sum = street::convolveTaps (zero, kernel, taps, [newest] (int j)
            {
                Group aged;
                for (int v = 0; v < sumGroup; ++v)
                    aged.v[v] = load (newest + v * W - j);
                return aged;
            });
            for (int v = 0; v < sumGroup; ++v)
                store (out + n + v * W, sum.v[v]);
        }
    }

    // Unrolls a circular kernel history (next write at position) into linear order, oldest
    // first, leaving taps - 1 samples: the slots after position, then those before it.
    static void unrollHistory (const float* history, int position, int taps, float* linear)
    {
        const int after = taps - 1 - position;
        copySamples (linear, history + position + 1, after);
        copySamples (linear + after, history, position);
    }

    // Appends a span to a circular kernel history; only its last taps samples stay.
    static void pushHistory (float* history, int& position, int taps, const float* samples, int numSamples)
    {
        const int kept = numSamples < taps ? numSamples : taps;
        const int start = (position + numSamples - kept) % taps;
        const int first = taps - start < kept ? taps - start : kept;
        copySamples (history + start, samples + numSamples - kept, first);
        copySamples (history, samples + numSamples - kept + first, kept - first);
        position = (position + numSamples) % taps;
    }

    // A run of consecutive slots of a ring from the one at counter, as one or two copies.
    static void copyFromRing (const float* ring, int mask, uint32_t counter, float* samples, int numSamples)
    {
        const street::RingRun run = street::ringRun (counter, mask, numSamples);
        copySamples (samples, ring + run.first, run.beforeEnd);
        copySamples (samples + run.beforeEnd, ring, numSamples - run.beforeEnd);
    }

    static void copyToRing (float* ring, int mask, uint32_t counter, const float* samples, int numSamples)
    {
        const street::RingRun run = street::ringRun (counter, mask, numSamples);
        copySamples (ring + run.first, samples, run.beforeEnd);
        copySamples (ring, samples + run.beforeEnd, numSamples - run.beforeEnd);
    }

    // Transposes a rows x columns matrix (both multiples of W) in blocks of W x W, with
    // the usual unpack and shuffle steps.
    typedef float Quad __attribute__ ((vector_size (16)));
    typedef int32_t QuadIndex __attribute__ ((vector_size (16)));
    typedef int32_t LinesIndex __attribute__ ((vector_size (32)));

    static Quad splatQuad (float x) { return Quad { x, x, x, x }; }

    // rows[k] points at the block's first column in its row k.
    static void transposeBlock (const float* const* rows, float* to, int toStride)
    {
        if constexpr (W == 4)
        {
            Quad q[4];
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                std::memcpy (&q[k], rows[k], sizeof (Quad));
            const Quad t0 = __builtin_shuffle (q[0], q[1], QuadIndex { 0, 4, 1, 5 });
            const Quad t1 = __builtin_shuffle (q[0], q[1], QuadIndex { 2, 6, 3, 7 });
            const Quad t2 = __builtin_shuffle (q[2], q[3], QuadIndex { 0, 4, 1, 5 });
            const Quad t3 = __builtin_shuffle (q[2], q[3], QuadIndex { 2, 6, 3, 7 });
            const Quad out[4] = { __builtin_shuffle (t0, t2, QuadIndex { 0, 1, 4, 5 }), __builtin_shuffle (t0, t2, QuadIndex { 2, 3, 6, 7 }),
                                  __builtin_shuffle (t1, t3, QuadIndex { 0, 1, 4, 5 }), __builtin_shuffle (t1, t3, QuadIndex { 2, 3, 6, 7 }) };
            for (int k = 0; k < 4; ++k)
                std::memcpy (to + k * toStride, &out[k], sizeof (Quad));
        }
        else
        {
            Lines r[8], t[8], u[8];
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k)
                loadLines (r[k], rows[k]);
            // Within each half: pairs of rows interleaved, then pairs of pairs.
            for (int k = 0; k < 8; k += 2)
            {
                t[k] = __builtin_shuffle (r[k], r[k + 1], LinesIndex { 0, 8, 1, 9, 4, 12, 5, 13 });
                t[k + 1] = __builtin_shuffle (r[k], r[k + 1], LinesIndex { 2, 10, 3, 11, 6, 14, 7, 15 });
            }
            for (int k = 0; k < 8; k += 4)
            {
                u[k] = __builtin_shuffle (t[k], t[k + 2], LinesIndex { 0, 1, 8, 9, 4, 5, 12, 13 });
                u[k + 1] = __builtin_shuffle (t[k], t[k + 2], LinesIndex { 2, 3, 10, 11, 6, 7, 14, 15 });
                u[k + 2] = __builtin_shuffle (t[k + 1], t[k + 3], LinesIndex { 0, 1, 8, 9, 4, 5, 12, 13 });
                u[k + 3] = __builtin_shuffle (t[k + 1], t[k + 3], LinesIndex { 2, 3, 10, 11, 6, 7, 14, 15 });
            }
            // Then the halves of rows 0 to 3 and 4 to 7 side by side.
            for (int k = 0; k < 4; ++k)
            {
                storeLines (to + k * toStride, __builtin_shuffle (u[k], u[k + 4], LinesIndex { 0, 1, 2, 3, 8, 9, 10, 11 }));
                storeLines (to + (k + 4) * toStride, __builtin_shuffle (u[k], u[k + 4], LinesIndex { 4, 5, 6, 7, 12, 13, 14, 15 }));
            }
        }
    }

    // Transposes rows given by pointers (their number and columns multiples of W).
    static void transposeRows (const float* const* rows, int numRows, float* to, int toStride, int columns)
    {
        for (int r = 0; r < numRows; r += W)
        {
            const float* block[W];
#pragma GCC unroll 8
            for (int k = 0; k < W; ++k)
                block[k] = rows[r + k];
            for (int c = 0; c < columns; c += W)
            {
                transposeBlock (block, to + c * toStride + r, toStride);
#pragma GCC unroll 8
                for (int k = 0; k < W; ++k)
                    block[k] += W;
            }
        }
    }

    static void transpose (const float* from, int fromStride, float* to, int toStride, int numRows, int columns)
    {
        const float* rows[maxSamples];
        for (int r = 0; r < numRows; ++r)
            rows[r] = from + r * fromStride;
        transposeRows (rows, numRows, to, toStride, columns);
    }

    // The six damped paths (direct left and right, pavement left and right, wall 1 and
    // wall 2), each two one-pole stages in series: one path per lane (the last two lanes
    // idle at zero), one sample at a time.
    enum Path
    {
        directLeft,
        directRight,
        pavementLeft,
        pavementRight,
        wall1,
        wall2,
        numPathRows = 8
    };

    struct DampedPaths
    {
        Lines damping, s0, s1;
        float* states[6];

        void begin (street::SignalState& s)
        {
            const float* pd = s.pathDamping;
            damping = Lines { pd[0], pd[0], pd[1], pd[1], pd[2], pd[3], 0.0f, 0.0f };
            float* const pairs[6] = { s.directState, s.directState + 2, s.groundState, s.groundState + 2, s.wallState, s.wallState + 2 };
            s0 = Lines {};
            s1 = Lines {};
            for (int p = 0; p < 6; ++p)
            {
                states[p] = pairs[p];
                s0[p] = pairs[p][0];
                s1[p] = pairs[p][1];
            }
        }

        // Takes the six paths' inputs and leaves their outputs in their place.
        void step (float* samples)
        {
            Lines x;
            loadLines (x, samples);
            storeLines (samples, street::lowPassTwice (x, s0, s1, damping));
        }

        void end()
        {
            for (int p = 0; p < 6; ++p)
            {
                states[p][0] = s0[p];
                states[p][1] = s1[p];
            }
        }
    };

    // The eight flutter lines' loop filters, one line per lane, one sample at a time.
    struct FlutterFilters
    {
        FlutterLineState* state;
        Lines damping, b0, b1, a1, lp1, lp2, x1, y1;

        void begin (street::SignalState& s)
        {
            state = s.flutterState;
            loadLines (damping, s.flutterDamping);
            loadLines (b0, s.flutterB0);
            loadLines (b1, s.flutterB1);
            loadLines (a1, s.flutterA1);
            street::loadFlutterStates (state, lp1, lp2, x1, y1);
        }

        // Takes the eight lines' read samples and leaves their outputs in their place.
        void step (float* samples)
        {
            Lines x;
            loadLines (x, samples);
            storeLines (samples, street::flutterLoop (x, damping, b0, b1, a1, lp1, lp2, x1, y1));
        }

        void end() { street::storeFlutterStates (state, lp1, lp2, x1, y1); }
    };

    // One span's working buffers, in the order of the signal path's steps. The lanes past
    // the span's end hold silence or whatever follows; their results are never stored.
    struct Work
    {
        street::SignalState& s;
        const StreetSpan& span;
        int m, padded, grouped;
        int groundTaps, echoTaps;
        uint32_t counter; // the rings' write position at the span's first sample

        // The span's input, read whole before any output is written (the block may be
        // processed in place), and each sample's position in the control period.
        alignas (32) float inL[maxSamples], inR[maxSamples], ts[maxSamples];
        // The six damped paths' signals, path by path: their inputs, then (after the
        // recursions) their outputs.
        alignas (32) float paths[numPathRows][maxSamples];
        alignas (32) float mid[maxSamples];
        // The inputs of the two Gaussian kernels in linear order behind their histories.
        alignas (32) float groundLinear[2][maxLinear + W], echoLinear[maxLinear + W];
        alignas (32) float lineSamples[8][maxSamples]; // line by line: outputs, then inputs
        alignas (32) float linesByTime[maxSamples][8]; // sample by sample: reads, then outputs
        alignas (32) float flutterL[maxSamples], flutterR[maxSamples];
        alignas (32) float sum[2][maxSamples];

        Work (street::SignalState& state, const StreetSpan& block)
            : s (state), span (block), m (block.numSamples), padded ((m + W - 1) / W * W), grouped ((m + groupSamples - 1) / groupSamples * groupSamples),
              groundTaps ((int) state.groundKernel.size()), echoTaps ((int) state.echoKernel.size()), counter (state.ringWritePos)
        {
        }
    };

    static void process (street::SignalState& state, const StreetSpan& span)
    {
        Work work (state, span);
        readInput (work);
        midSide (work);
        // 2. The direct path's filters run with the others, in runRecursions.
        pavement (work);
        wallEchoes (work);
        // 5. The four rings move on together.
        state.ringWritePos = work.counter + (uint32_t) work.m;
        readFlutterLines (work);
        runRecursions (work);
        feedFlutterLines (work);
        sumPaths (work);
        shelveAndWrite (work);
    }

    static void readInput (Work& w)
    {
        copySamples (w.inL, w.span.inLeft, w.m);
        copySamples (w.inR, w.span.inRight, w.m);
        for (int n = w.m; n < w.grouped; ++n)
            w.inL[n] = w.inR[n] = 0.0f;
        // The position rises on past 1 in a span that runs on into the next periods, which
        // it may only where the previous and current targets are the same and the position
        // therefore changes nothing; and it rises on in the lanes past the span, so that an
        // interpolated delay moves monotonically across all lanes of a vector.
        for (int n = 0; n < w.grouped; ++n)
            w.ts[n] = street::periodPosition (w.span.controlPhase + n);
    }

    // 1. Mid, side and width, and the inputs of the two Gaussian kernels.
    static void midSide (Work& w)
    {
        // Local copies of everything the vector loops read more than once: through pointers
        // the compiler would have to read them again after every store.
        const StreetTargets from = w.s.previous;
        const StreetTargets to = w.s.current;
        const int groundTaps = w.groundTaps;
        const int echoTaps = w.echoTaps;
        for (int r = wall2 + 1; r < numPathRows; ++r)
            for (int n = 0; n < w.padded; n += W)
                store (w.paths[r] + n, splat (0.0f));
        unrollHistory (w.s.groundKernelHistory[0].data(), w.s.groundKernelPos, groundTaps, w.groundLinear[0]);
        unrollHistory (w.s.groundKernelHistory[1].data(), w.s.groundKernelPos, groundTaps, w.groundLinear[1]);
        unrollHistory (w.s.echoKernelHistory.data(), w.s.echoKernelPos, echoTaps, w.echoLinear);

        for (int n = 0; n < w.grouped; n += W)
        {
            const Position at { load (w.ts + n) };
            const auto image = street::midSide (load (w.inL + n), load (w.inR + n), at.at (from.width, to.width));
            store (w.mid + n, image.mid);
            store (w.paths[directLeft] + n, image.left);
            store (w.paths[directRight] + n, image.right);
            store (w.groundLinear[0] + groundTaps - 1 + n, image.left);
            store (w.groundLinear[1] + groundTaps - 1 + n, image.right);
            store (w.echoLinear + echoTaps - 1 + n, image.mid);
        }
    }

    // 3. Pavement reflection: the kernel over the span, then the ring writes and reads, in
    //    runs that the rings let the writes run ahead of the reads.
    static void pavement (Work& w)
    {
        street::SignalState& s = w.s;
        const StreetSpan& span = w.span;
        const StreetTargets from = s.previous;
        const StreetTargets to = s.current;
        const int taps = w.groundTaps;
        const float* kernel = s.groundKernel.data();
        float* const rings[2] = { s.groundRing[0].data(), s.groundRing[1].data() };
        const int mask = s.groundMask;
        alignas (32) float blurred[2][maxSamples];
        convolve (kernel, taps, w.groundLinear[0], blurred[0], w.grouped);
        convolve (kernel, taps, w.groundLinear[1], blurred[1], w.grouped);
        {
            // Both histories share one position.
            int position = s.groundKernelPos;
            pushHistory (s.groundKernelHistory[0].data(), position, taps, w.paths[directLeft], w.m);
            position = s.groundKernelPos;
            pushHistory (s.groundKernelHistory[1].data(), position, taps, w.paths[directRight], w.m);
            s.groundKernelPos = position;
        }
        // Where a delay stays the same over the span (at rest), so do the weights of its
        // reads: they are worked out once, from the first vector's delays.
        const bool delayHolds = sameBits (from.groundDelay, to.groundDelay);
        const Lagrange held (Position { load (w.ts) }.at (from.groundDelay, to.groundDelay));

        // The rings are written, then read, in runs of whole vectors that their write-ahead
        // allows (the whole span where it allows less than a vector, which the caller then
        // keeps the span within).
        const int run = span.groundWriteAhead >= W ? span.groundWriteAhead / W * W : w.m;
        for (int first = 0; first < w.m; first += run)
        {
            const int count = w.m - first < run ? w.m - first : run;
            for (int c = 0; c < 2; ++c)
                copyToRing (rings[c], mask, w.counter + (uint32_t) first, blurred[c] + first, count);
            const int end = first + count == w.m ? w.padded : first + count;
            for (int n = first; n < end; n += W)
            {
                const Position at { load (w.ts + n) };
                const Lagrange read = delayHolds ? held : Lagrange (at.at (from.groundDelay, to.groundDelay));
                for (int c = 0; c < 2; ++c)
                    store (w.paths[pavementLeft + c] + n, read.read (rings[c], mask, w.counter + (uint32_t) n));
            }
        }
    }

    // 4. Wall echoes: the sharp ring, the kernel, the blurred ring, then the reads, cross-faded
    //    from sharp to blurred.
    static void wallEchoes (Work& w)
    {
        street::SignalState& s = w.s;
        const StreetTargets from = s.previous;
        const StreetTargets to = s.current;
        float* const echoRing = s.echoRing.data();
        float* const echoBlurRing = s.echoBlurRing.data();
        const int mask = s.echoMask;
        copyToRing (echoRing, mask, w.counter, w.mid, w.m);
        alignas (32) float blurredMid[maxSamples];
        convolve (s.echoKernel.data(), w.echoTaps, w.echoLinear, blurredMid, w.grouped);
        pushHistory (s.echoKernelHistory.data(), s.echoKernelPos, w.echoTaps, w.mid, w.m);
        copyToRing (echoBlurRing, mask, w.counter, blurredMid, w.m);

        const Vec one = splat (1.0f);
        const Vec kernelCentre = splat ((float) s.echoKernelHalf);
        const Position first { load (w.ts) };
        bool delayHolds[2];
        Lagrange sharpWeights[2] = { Lagrange (one), Lagrange (one) }, softWeights[2] = { Lagrange (one), Lagrange (one) };
        for (int k = 0; k < 2; ++k)
        {
            delayHolds[k] = sameBits (from.wallDelay[k], to.wallDelay[k]);
            const Vec d = first.at (from.wallDelay[k], to.wallDelay[k]);
            sharpWeights[k] = Lagrange (d);
            softWeights[k] = Lagrange (street::blurredDelay (d, kernelCentre, one));
        }
        for (int n = 0; n < w.padded; n += W)
        {
            const Position at { load (w.ts + n) };
            const Vec b = at.at (from.blur, to.blur);
            const uint32_t counter = w.counter + (uint32_t) n;
            for (int k = 0; k < 2; ++k)
            {
                const auto readSharp = [&] (Vec d) { return (delayHolds[k] ? sharpWeights[k] : Lagrange (d)).read (echoRing, mask, counter); };
                const auto readSoft = [&] (Vec d) { return (delayHolds[k] ? softWeights[k] : Lagrange (d)).read (echoBlurRing, mask, counter); };
                store (w.paths[wall1 + k] + n, street::wallEcho (at.at (from.wallDelay[k], to.wallDelay[k]), kernelCentre, one, b, readSharp, readSoft));
            }
        }
    }

    // 6. Flutter, first its reads: the span's reads all lie before the span (every line is
    //    longer than it), so all of them come first, as runs of consecutive slots, straight
    //    from the lines unless a run wraps (lanes past the span read whatever follows; their
    //    results are never stored), laid out sample by sample for the loop filters.
    static void readFlutterLines (Work& w)
    {
        const street::SignalState& s = w.s;
        const uint32_t counter = s.flutterWritePos;
        const auto mask = (uint32_t) s.flutterMask;
        const float* runs[8];
        for (int i = 0; i < 8; ++i)
        {
            const float* line = s.flutterLine[i].data();
            const uint32_t first = street::ringSlot (counter, s.flutterLength[i], 0, mask);
            if (first + (uint32_t) w.padded <= mask + 1u)
            {
                runs[i] = line + first;
                continue;
            }
            copyFromRing (line, s.flutterMask, first, w.lineSamples[i], w.m);
            for (int n = w.m; n < w.padded; ++n)
                w.lineSamples[i][n] = 0.0f;
            runs[i] = w.lineSamples[i];
        }
        transposeRows (runs, 8, &w.linesByTime[0][0], 8, w.padded);
    }

    // The recursions, one sample after the other: the six damped paths (2, 3 and 4 above) and
    // the flutter lines' loop filters run in one loop, so that the processor overlaps their
    // chains. Both work across paths or lines, one per lane; the signals, laid out across
    // time, meet them in transposes.
    static void runRecursions (Work& w)
    {
        alignas (32) float pathsByTime[maxSamples][numPathRows];
        transpose (&w.paths[0][0], maxSamples, &pathsByTime[0][0], numPathRows, numPathRows, w.padded);
        DampedPaths dampedPaths;
        FlutterFilters lines;
        dampedPaths.begin (w.s);
        lines.begin (w.s);
        for (int n = 0; n < w.m; ++n)
        {
            dampedPaths.step (pathsByTime[n]);
            lines.step (w.linesByTime[n]);
        }
        dampedPaths.end();
        lines.end();
        transpose (&pathsByTime[0][0], numPathRows, &w.paths[0][0], maxSamples, w.padded, numPathRows);
        transpose (&w.linesByTime[0][0], 8, &w.lineSamples[0][0], maxSamples, w.padded, 8);
    }

    // 6, then: the two output sums and the Householder feedback, lines in order 0 to 7, and
    //    the lines' writes.
    static void feedFlutterLines (Work& w)
    {
        street::SignalState& s = w.s;
        const StreetTargets from = s.previous;
        const StreetTargets to = s.current;
        Vec outGainL[8], outGainR[8], inGain[8];
        for (int i = 0; i < 8; ++i)
        {
            outGainL[i] = splat (s.flutterOutL[i]);
            outGainR[i] = splat (s.flutterOutR[i]);
            inGain[i] = splat (s.flutterIn[i]);
        }
        for (int n = 0; n < w.padded; n += W)
        {
            const Position at { load (w.ts + n) };
            const Vec send = street::atGain (at.at (from.flutterSend, to.flutterSend), load (w.mid + n));
            const auto sums = street::sumFlutterLines (splat (0.0f), outGainL, outGainR, [&] (int i) { return load (w.lineSamples[i] + n); });
            store (w.flutterL + n, sums.left);
            store (w.flutterR + n, sums.right);
            for (int i = 0; i < 8; ++i)
                store (w.lineSamples[i] + n, street::flutterFeed (send, inGain[i], load (w.lineSamples[i] + n), sums.share));
        }
        const uint32_t counter = s.flutterWritePos;
        for (int i = 0; i < 8; ++i)
            copyToRing (s.flutterLine[i].data(), s.flutterMask, counter, w.lineSamples[i], w.m);
        s.flutterWritePos = counter + (uint32_t) w.m;
    }

    // 7. The paths summed, with their gains and pans at each sample's position.
    static void sumPaths (Work& w)
    {
        const StreetTargets from = w.s.previous;
        const StreetTargets to = w.s.current;
        for (int n = 0; n < w.padded; n += W)
        {
            const Position at { load (w.ts + n) };
            const Vec directGain = at.at (from.directGain, to.directGain);
            const Vec groundGain = at.at (from.groundGain, to.groundGain);
            const Vec filtered[2] = { load (w.paths[wall1] + n), load (w.paths[wall2] + n) };
            const auto walls = street::panWallEchoes (splat (0.0f), filtered, from, to, at.t);
            const Vec pavementL = street::atGain (load (w.paths[pavementLeft] + n), groundGain);
            const Vec pavementR = street::atGain (load (w.paths[pavementRight] + n), groundGain);
            const Vec directL = street::atGain (load (w.paths[directLeft] + n), directGain);
            const Vec directR = street::atGain (load (w.paths[directRight] + n), directGain);
            store (w.sum[0] + n, street::sumOfPaths (pavementL, directL, walls.left, load (w.flutterL + n)));
            store (w.sum[1] + n, street::sumOfPaths (pavementR, directR, walls.right, load (w.flutterR + n)));
        }
    }

    // 8. The shelves, one sample after the other (left and right side by side in the lanes
    //    of one short vector, the other two idle at zero), then the loudness gain; the output
    //    is written last.
    static void shelveAndWrite (Work& w)
    {
        street::SignalState& s = w.s;
        const StreetSpan& span = w.span;
        alignas (32) float shelved[2][maxSamples];
        street::ShelfChain<Quad> shelves { { splatQuad (s.bassShelf[0]), splatQuad (s.bassShelf[1]), splatQuad (s.bassShelf[2]) },
                                           { splatQuad (s.lowMidShelf[0]), splatQuad (s.lowMidShelf[1]), splatQuad (s.lowMidShelf[2]) },
                                           Quad { s.bassShelfX1[0], s.bassShelfX1[1], 0.0f, 0.0f },
                                           Quad { s.bassShelfY1[0], s.bassShelfY1[1], 0.0f, 0.0f },
                                           Quad { s.lowMidShelfX1[0], s.lowMidShelfX1[1], 0.0f, 0.0f },
                                           Quad { s.lowMidShelfY1[0], s.lowMidShelfY1[1], 0.0f, 0.0f } };
        for (int n = 0; n < w.m; ++n)
        {
            const Quad z = shelves.run (Quad { w.sum[0][n], w.sum[1][n], 0.0f, 0.0f });
            shelved[0][n] = z[0];
            shelved[1][n] = z[1];
        }
        for (int c = 0; c < 2; ++c)
        {
            s.bassShelfX1[c] = shelves.bassX1[c];
            s.bassShelfY1[c] = shelves.bassY1[c];
            s.lowMidShelfX1[c] = shelves.lowMidX1[c];
            s.lowMidShelfY1[c] = shelves.lowMidY1[c];
        }

        const StreetTargets from = s.previous;
        const StreetTargets to = s.current;
        for (int n = 0; n < w.padded; n += W)
        {
            const Vec outputGain = Position { load (w.ts + n) }.at (from.outputGain, to.outputGain);
            const Vec outL = street::atGain (load (shelved[0] + n), outputGain);
            const Vec outR = street::atGain (load (shelved[1] + n), outputGain);
            if (n + W <= w.m)
            {
                store (span.outLeft + n, outL);
                store (span.outRight + n, outR);
            }
            else
            {
                for (int k = 0; n + k < w.m; ++k)
                    span.outLeft[n + k] = outL[k];
                for (int k = 0; n + k < w.m; ++k)
                    span.outRight[n + k] = outR[k];
            }
        }
    }
};
} // namespace
