#pragma once

// StreetModel::process through a span kernel (StreetSpanKernel.h).
#include "StreetInstructionSet.h"

class StreetModel;

namespace street
{
// The same block loop as StreetModel::processScalar, with the same output bits: its control
// ticks reuse designs computed from equal inputs, and its samples run through the kernel of
// `set` (sse2 or avx2, which this processor must have) in spans wherever the rings allow,
// else through StreetModel::processSample.
void processWithSpanKernel (StreetModel& model, InstructionSet set, float* const* channels, int numInputChannels, int numSamples);
} // namespace street
