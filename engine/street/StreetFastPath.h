#pragma once

// StreetModel::process through a span kernel (StreetSpanKernel.h).
#include "StreetDesignCache.h"
#include "StreetInstructionSet.h"

#include <cstdint>

class StreetModel;
struct StreetSpan;

namespace street
{
// What the fast path keeps in each model between blocks.
struct FastPathState
{
    // Designs that its control ticks reuse.
    StreetDesignCache designCache;
    // Samples that went through each set's span kernel, so that tests can tell that it ran.
    uint64_t samplesThroughSpanKernel[numInstructionSets] = {};
};

// The same block loop as StreetModel::processScalar, with the same output bits: its control
// ticks reuse designs computed from equal inputs, and its samples run through the kernel of
// `set` (sse2 or avx2, which this processor must have) in spans wherever the rings allow,
// else through StreetModel::processSample.
class FastPath
{
public:
    static void process (StreetModel& model, InstructionSet set, float* const* channels, int numInputChannels, int numSamples);

    // The longest span that the rings and kernels allow the model to run now (0: none).
    static int longestKernelSpan (const StreetModel& model);

private:
    static int groundWriteAhead (const StreetModel& model);
    static void tick (StreetModel& model);
    static StreetSpan viewOf (StreetModel& model);
    static void processShortBlock (StreetModel& model, float* const* channels, int numInputChannels, int numSamples);
};
} // namespace street
