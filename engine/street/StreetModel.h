#pragma once

// Placeholder interface: the full street model replaces this file.
class StreetModel
{
public:
    StreetModel() = default;

    void prepare (double sampleRate);
    void reset();
    void snapToDistance (double distance);
    void process (float* const* channels, int numInputChannels, int numSamples);

    double sampleRate = 0.0;
    double targetDistance = 16.0;
};
