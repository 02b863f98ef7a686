// The span kernel for AVX2: eight samples per vector. This file alone is built with -mavx2
// (and never with -mfma, whose fused operations would round differently); it runs only where
// StreetInstructionSet.cpp has found AVX2 on the processor.
#include "StreetSpanKernelImpl.h"

void street::processSpanAvx2 (SignalState& state, const StreetSpan& span)
{
    SpanKernel<8>::process (state, span);
}
