#pragma once

// The signal paths StreetModel::process can run, and which of them this processor has.
namespace street
{
enum class InstructionSet
{
    scalar, // the model as written, sample by sample: every processor
    sse2,   // the span kernel, four samples per vector: every x86-64 processor
    avx2    // the span kernel, eight samples per vector
};

constexpr int numInstructionSets = 3;

const char* nameOf (InstructionSet set);

// Whether this processor can run a set.
bool canRun (InstructionSet set);

// The widest set this processor has (scalar where the build has no span kernels).
InstructionSet widestInstructionSet();
} // namespace street
