// The choice of the street model's signal path, made from what the processor reports at run
// time: nothing is assumed from the build's own flags beyond plain x86-64.
#include "StreetInstructionSet.h"

#include <atomic>

namespace
{
constexpr int notForced = -1;

// Written only by tests and the benchmark; read once per block. A plain load, no lock.
std::atomic<int> forcedSet { notForced };
static_assert (std::atomic<int>::is_always_lock_free, "the audio thread reads the choice without a lock");

street::InstructionSet widestAvailable()
{
#if defined(TAMSEL_STREET_SPAN_KERNELS)
    // Reads what the processor reported once, at the first call (from any static
    // initialiser too); no system call.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2")) // also checks that the system saves the wide registers
        return street::InstructionSet::avx2;
    return street::InstructionSet::sse2;
#else
    return street::InstructionSet::scalar;
#endif
}
} // namespace

const char* street::nameOf (InstructionSet set)
{
    switch (set)
    {
        case InstructionSet::scalar: return "scalar";
        case InstructionSet::sse2: return "sse2";
        case InstructionSet::avx2: return "avx2";
    }
    return "?";
}

bool street::canRun (InstructionSet set)
{
    return (int) set <= (int) widestAvailable();
}

street::InstructionSet street::chosenInstructionSet()
{
    const int forced = forcedSet.load (std::memory_order_relaxed);
    return forced == notForced ? widestAvailable() : (InstructionSet) forced;
}

bool street::forceInstructionSet (InstructionSet set)
{
    if (! canRun (set))
        return false;
    forcedSet.store ((int) set, std::memory_order_relaxed);
    return true;
}

void street::chooseAutomatically()
{
    forcedSet.store (notForced, std::memory_order_relaxed);
}

StreetSpanKernel street::chosenSpanKernel()
{
    switch (chosenInstructionSet())
    {
#if defined(TAMSEL_STREET_SPAN_KERNELS)
        case InstructionSet::sse2: return processSpanSse2;
        case InstructionSet::avx2: return processSpanAvx2;
#endif
        default: return nullptr;
    }
}
