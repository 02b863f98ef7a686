#include "StreetModel.h"

void StreetModel::prepare (double fs) { sampleRate = fs; }
void StreetModel::reset() {}
void StreetModel::snapToDistance (double distance) { targetDistance = distance; }

void StreetModel::process (float* const* channels, int numInputChannels, int numSamples)
{
    if (numInputChannels < 2)
        for (int i = 0; i < numSamples; ++i)
            channels[1][i] = channels[0][i];
}
