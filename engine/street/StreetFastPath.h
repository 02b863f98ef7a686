#pragma once

// The spans that StreetModel's fast path (StreetFastPath.cpp) may run through a kernel.
#include "StreetSignalState.h"

namespace street
{
// The longest span that the rings and kernels allow the kernel to run now (0: none).
int longestKernelSpan (const SignalState& state);
} // namespace street
