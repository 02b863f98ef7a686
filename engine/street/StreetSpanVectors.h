#pragma once

// The span kernels' vectors: GCC's generic vectors of W lanes (the compiler picks the
// instructions of the file's set), their loads, stores and splats, short copies, and the
// transposes between a layout across time and one across paths or lines. Internal linkage,
// as everything a kernel's file compiles (StreetSpanKernelImpl.h).
#include "StreetSpanKernel.h"

#include <cstdint>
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
struct SpanVectors
{
    using Vec = typename VectorTypes<W>::Vec;
    using IntVec = typename VectorTypes<W>::IntVec;

    static constexpr int maxSamples = StreetSpan::maxSamples;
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
};
} // namespace
