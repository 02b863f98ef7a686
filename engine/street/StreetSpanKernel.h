#pragma once

// The span kernels' entry points: the signal state and one span of the block.
//
// The kernels' translation units are built with their own instruction-set flags; of the
// state's containers they call only data(), size() and the pavement rings' operator[]: pointer
// arithmetic with no vector instruction (so in an unoptimised build too), which runs on any
// x86-64 processor whichever object's copy the linker keeps. Everything else they use has
// internal linkage (StreetSpanKernelImpl.h).
#include "StreetSignalState.h"

// One span of the block. A span lies within one control period, or runs on over the next ones
// where their ticks change nothing; it holds at most maxSamples.
struct StreetSpan
{
    static constexpr int maxSamples = 128;    // four control periods
    static constexpr int maxKernelTaps = 255; // longer kernels (rates above ~640 kHz) run the scalar model

    // The block: input and output at the span's first sample (input may equal output).
    const float* inLeft;
    const float* inRight;
    float* outLeft;
    float* outRight;
    int numSamples;   // 1 to maxSamples
    int controlPhase; // samples of the control period before the span
    // How many samples the pavement rings may be written ahead of their reads: a longer span
    // writes and reads them in runs of at most this many.
    int groundWriteAhead;
};

// Renders one span exactly as StreetModel::processSample would, sample by sample. The caller
// guarantees what lets a span's ring writes run ahead of its reads (StreetFastPath.cpp).
using StreetSpanKernel = void (*) (street::SignalState&, const StreetSpan&);

namespace street
{
void processSpanSse2 (SignalState&, const StreetSpan&);
void processSpanAvx2 (SignalState&, const StreetSpan&);
} // namespace street
