#pragma once

// The span kernels' histories and rings: the third-order Lagrange read (from runs of
// consecutive slots, or gathered lane by lane during a glide), the Gaussian kernel sums over
// a history unrolled behind the span, and the copies into and out of the rings.
#include "StreetFormulas.h"
#include "StreetSpanVectors.h"

namespace
{
template <int W>
struct SpanRings : SpanVectors<W>
{
    using Vectors = SpanVectors<W>;
    using Vec = typename Vectors::Vec;
    using IntVec = typename Vectors::IntVec;
    using Vectors::copySamples;
    using Vectors::load;
    using Vectors::maxSamples;
    using Vectors::splat;
    using Vectors::store;

    static constexpr int maxLinear = StreetSpan::maxKernelTaps - 1 + maxSamples;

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
            const Group sum = street::convolveTaps (zero, kernel, taps, [newest] (int j) {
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
};
} // namespace
