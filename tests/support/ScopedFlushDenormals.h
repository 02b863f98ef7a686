#pragma once

// Flush-to-zero and denormals-are-zero for the scope (or both off, to keep denormals), as a
// host's audio thread runs the processor, then the caller's setting back. For the street
// model's tests and benchmark.
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

struct ScopedFlushDenormals
{
#if defined(__SSE__) || defined(__x86_64__)
    static constexpr bool available = true;
    explicit ScopedFlushDenormals (bool flush = true) : saved (_mm_getcsr()) { _mm_setcsr (flush ? (saved | flushBits) : (saved & ~flushBits)); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    static constexpr unsigned flushBits = 0x8040u; // FTZ and DAZ in MXCSR
    unsigned saved;
#else
    static constexpr bool available = false;
    explicit ScopedFlushDenormals (bool = true) {}
#endif
};
