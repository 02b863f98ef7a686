// Which signal paths this processor can run, from what it reports at run time: nothing is
// assumed from the build's own flags beyond plain x86-64.
#include "StreetInstructionSet.h"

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

street::InstructionSet street::widestInstructionSet()
{
#if defined(TAMSEL_STREET_SPAN_KERNELS)
    // Reads what the processor reported once, at the first call (from any static
    // initialiser too); no system call.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2")) // also checks that the system saves the wide registers
        return InstructionSet::avx2;
    return InstructionSet::sse2;
#else
    return InstructionSet::scalar;
#endif
}

bool street::canRun (InstructionSet set)
{
    return (int) set >= 0 && (int) set <= (int) widestInstructionSet();
}
