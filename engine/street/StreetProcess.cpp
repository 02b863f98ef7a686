// The block's signal path: the scalar model, which defines the output, or the span kernel of
// the model's instruction set, which gives the same bits.
#include "StreetModel.h"

#include <algorithm>

bool StreetModel::useInstructionSet (street::InstructionSet set)
{
    if (! street::canRun (set))
        return false;
    instructionSet = set;
    return true;
}

void StreetModel::process (float* const* channels, int numInputChannels, int numSamples)
{
    if (numSamples < 1)
        return;

    if (sampleRate <= 0.0) // never prepared: there are no buffers to run
    {
        std::fill (channels[0], channels[0] + numSamples, 0.0f);
        std::fill (channels[1], channels[1] + numSamples, 0.0f);
        return;
    }

    if (instructionSet == street::InstructionSet::scalar)
        processScalar (channels, numInputChannels, numSamples);
    else
        processFast (instructionSet, channels, numInputChannels, numSamples);
}
