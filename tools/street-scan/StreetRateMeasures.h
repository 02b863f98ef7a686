#pragma once

// What a listener notices first when the street model is designed badly for a sample rate:
// a tail that rings on, and a level unlike that of the rates next to it. Shared by the
// rate scan and the street model's tests.
#include "StreetModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace streetscan
{
// The tail the render tool gives a file: the input's end plus this long.
constexpr double tailSeconds = 3.0;
// The end of the tail that must have fallen by 60 dB.
constexpr double tailEndSeconds = 0.1;

// Renders a model freshly prepared at a rate and a fixed distance over a stereo signal that
// starts in `left` and `right` (both as long as the render), in place.
inline void renderAt (StreetModel& model, double sampleRate, double distanceMetres, std::vector<float>& left, std::vector<float>& right)
{
    model.setTargetDistanceMetres (distanceMetres);
    model.prepare (sampleRate);
    float* channels[2] = { left.data(), right.data() };
    const int numSamples = (int) left.size();
    constexpr int blockSize = 4096;
    for (int start = 0; start < numSamples; start += blockSize)
    {
        float* block[2] = { channels[0] + start, channels[1] + start };
        model.process (block, 2, std::min (blockSize, numSamples - start));
    }
}

// The loudest sample in the last tailEndSeconds of the tail after a unit impulse on both
// inputs, in dB under the loudest sample of the whole response (0 for a silent response).
inline double impulseTailDb (StreetModel& model, double sampleRate, double distanceMetres)
{
    const auto numSamples = (size_t) std::ceil (sampleRate * tailSeconds);
    std::vector<float> left (numSamples, 0.0f), right (numSamples, 0.0f);
    left[0] = right[0] = 1.0f;
    renderAt (model, sampleRate, distanceMetres, left, right);

    const auto tailStart = numSamples - (size_t) (sampleRate * tailEndSeconds);
    double peak = 0.0, tail = 0.0;
    for (size_t i = 0; i < numSamples; ++i)
    {
        const double magnitude = std::max (std::abs (left[i]), std::abs (right[i]));
        peak = std::max (peak, magnitude);
        if (i >= tailStart)
            tail = std::max (tail, magnitude);
    }
    return peak > 0.0 ? 20.0 * std::log10 (tail / peak) : 0.0;
}

// The output's RMS level in dBFS over the second second of full-scale white noise (the same
// noise at every rate, from a fixed seed), both channels together.
inline double noiseLevelDb (StreetModel& model, double sampleRate, double distanceMetres)
{
    const auto numSamples = (size_t) (sampleRate * 2.0);
    std::vector<float> left (numSamples), right (numSamples);
    uint32_t state = 1;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) * 0x1p-23f - 1.0f;
    };
    for (size_t i = 0; i < numSamples; ++i)
    {
        left[i] = next();
        right[i] = next();
    }
    renderAt (model, sampleRate, distanceMetres, left, right);

    double sum = 0.0;
    for (size_t i = numSamples / 2; i < numSamples; ++i)
        sum += (double) left[i] * left[i] + (double) right[i] * right[i];
    return 10.0 * std::log10 (sum / (double) (numSamples - numSamples / 2) / 2.0);
}
} // namespace streetscan
