#pragma once

// Which signal path StreetModel::process runs: the one place that chooses it.
#include "StreetSpanKernel.h"

namespace street
{
enum class InstructionSet
{
    scalar, // the model as written, sample by sample: every processor
    sse2,   // the span kernel, four samples per vector: every x86-64 processor
    avx2    // the span kernel, eight samples per vector
};

const char* nameOf (InstructionSet set);

// Whether this processor can run a set.
bool canRun (InstructionSet set);

// The set that process runs: the forced one, or else the widest this processor has.
InstructionSet chosenInstructionSet();

// For tests and the benchmark: runs a set from now on, in every model of the process.
// Returns false, and changes nothing, where this processor cannot run it.
bool forceInstructionSet (InstructionSet set);

// Back to the widest set this processor has.
void chooseAutomatically();

// The span kernel of the chosen set, or null when the scalar model runs.
StreetSpanKernel chosenSpanKernel();
} // namespace street
