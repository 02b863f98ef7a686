#pragma once

// The samples that went through each span kernel, counted by the street's test executable
// itself: it wraps the kernels' entry points at link time (-Wl,--wrap, see
// tests/street/CMakeLists.txt), so the product carries no counter.
#include "StreetInstructionSet.h"
#include "StreetSignalState.h"

#include <cstdint>
#include <vector>

namespace streettest
{
// Samples a set's kernel rendered for this signal state since its count was started.
uint64_t samplesThroughSpanKernel (const street::SignalState& state, street::InstructionSet set);

// The same for every set, in the order of street::InstructionSet.
std::vector<uint64_t> samplesThroughSpanKernels (const street::SignalState& state);

// Starts a state's count from 0: counts are kept by the state's address, which a new model
// may take over from one that is gone.
void startCountingSpans (const street::SignalState& state);
} // namespace streettest
