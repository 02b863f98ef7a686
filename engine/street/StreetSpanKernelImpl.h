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
// Its pieces: the vectors, loads, stores and transposes (StreetSpanVectors.h), the histories
// and rings with the Lagrange read (StreetSpanRings.h), the recursions (StreetSpanRecursions.h).
// Everything here has internal linkage and uses no standard library template beyond the
// state's containers' accessors (StreetSpanKernel.h), so that no inline function compiled with this file's instruction
// set can stand in for another file's copy at link time.
#include "StreetFormulas.h"
#include "StreetSpanRecursions.h"

namespace
{
template <int W>
struct SpanKernel : SpanRecursions<W>
{
    // The pieces' names, which a template does not see in its bases unless told.
    using Vectors = SpanVectors<W>;
    using Rings = SpanRings<W>;
    using Recursions = SpanRecursions<W>;
    using Vec = typename Vectors::Vec;
    using Quad = typename Vectors::Quad;
    using Lagrange = typename Rings::Lagrange;
    using DampedPaths = typename Recursions::DampedPaths;
    using FlutterFilters = typename Recursions::FlutterFilters;
    using Rings::convolve;
    using Rings::copyFromRing;
    using Rings::copyToRing;
    using Rings::groupSamples;
    using Rings::maxLinear;
    using Rings::pushHistory;
    using Rings::unrollHistory;
    using Vectors::copySamples;
    using Vectors::load;
    using Vectors::maxSamples;
    using Vectors::sameBits;
    using Vectors::splat;
    using Vectors::splatQuad;
    using Vectors::store;
    using Vectors::transpose;
    using Vectors::transposeRows;

    // The sample's position in the control period and a target at that position, as
    // (current - previous) * t + previous in every lane.
    struct Position
    {
        Vec t;
        Vec at (float previousValue, float currentValue) const { return street::interpolate (previousValue, currentValue, t); }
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
