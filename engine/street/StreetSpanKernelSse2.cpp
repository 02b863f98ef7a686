// The span kernel for SSE2, which every x86-64 processor has: four samples per vector.
#include "StreetSpanKernelImpl.h"

void street::processSpanSse2 (SignalState& state, const StreetSpan& span)
{
    SpanKernel<4>::process (state, span);
}
