#pragma once

// StreetModel::process through a span kernel (see StreetInstructionSet.h).
#include "StreetSpanKernel.h"

class StreetModel;

namespace street
{
// The same block loop as StreetModel::process, with the same output bits: its control ticks
// reuse designs computed from equal inputs, and its samples run through the kernel in spans
// wherever the rings allow, else through StreetModel::processSample.
void processWithSpanKernel (StreetModel& model, StreetSpanKernel kernel, float* const* channels, int numInputChannels, int numSamples);
} // namespace street
