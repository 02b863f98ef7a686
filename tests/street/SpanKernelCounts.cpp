// The wrappers that the linker puts in place of the span kernels' entry points for the street's
// test executable: each counts the span's samples for its signal state, then runs the kernel.
#include "SpanKernelCounts.h"
#include "StreetSpanKernel.h"

#include <cstddef>
#include <map>

namespace
{
std::map<const street::SignalState*, std::vector<uint64_t>>& counts()
{
    static std::map<const street::SignalState*, std::vector<uint64_t>> perState;
    return perState;
}

std::vector<uint64_t>& countsOf (const street::SignalState& state)
{
    auto& entry = counts()[&state];
    entry.resize (street::numInstructionSets, 0u);
    return entry;
}
} // namespace

uint64_t streettest::samplesThroughSpanKernel (const street::SignalState& state, street::InstructionSet set)
{
    return countsOf (state)[(size_t) set];
}

std::vector<uint64_t> streettest::samplesThroughSpanKernels (const street::SignalState& state)
{
    return countsOf (state);
}

void streettest::startCountingSpans (const street::SignalState& state)
{
    counts().erase (&state);
}

#if defined(TAMSEL_STREET_SPAN_KERNELS)
// The linker sends the library's calls of the kernels here (__wrap_) and these calls on to the
// kernels (__real_). The names are the kernels' mangled names: should a kernel's signature
// change, the __real_ name below no longer links, rather than the count silently staying 0.
extern "C" void __real__ZN6street15processSpanSse2ERNS_11SignalStateERK10StreetSpan (street::SignalState&, const StreetSpan&);
extern "C" void __real__ZN6street15processSpanAvx2ERNS_11SignalStateERK10StreetSpan (street::SignalState&, const StreetSpan&);

extern "C" void __wrap__ZN6street15processSpanSse2ERNS_11SignalStateERK10StreetSpan (street::SignalState& state, const StreetSpan& span)
{
    countsOf (state)[(size_t) street::InstructionSet::sse2] += (uint64_t) span.numSamples;
    __real__ZN6street15processSpanSse2ERNS_11SignalStateERK10StreetSpan (state, span);
}

extern "C" void __wrap__ZN6street15processSpanAvx2ERNS_11SignalStateERK10StreetSpan (street::SignalState& state, const StreetSpan& span)
{
    countsOf (state)[(size_t) street::InstructionSet::avx2] += (uint64_t) span.numSamples;
    __real__ZN6street15processSpanAvx2ERNS_11SignalStateERK10StreetSpan (state, span);
}
#endif
