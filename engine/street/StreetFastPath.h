#pragma once

// What StreetModel's fast path (StreetFastPath.cpp) keeps between blocks, and the spans it may
// run through a kernel.
#include "StreetDesignCache.h"
#include "StreetInstructionSet.h"
#include "StreetSignalState.h"

#include <cstdint>

namespace street
{
struct FastPathState
{
    // Designs that its control ticks reuse.
    StreetDesignCache designCache;
    // Samples that went through each set's span kernel, so that tests can tell that it ran.
    uint64_t samplesThroughSpanKernel[numInstructionSets] = {};
};

// The longest span that the rings and kernels allow the kernel to run now (0: none).
int longestKernelSpan (const SignalState& state);
} // namespace street
