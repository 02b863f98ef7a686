#pragma once

// Helpers shared by the street model's tests.
#include "StreetModel.h"
#include "SpanKernelCounts.h"
#include "StreetModelTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace streettest
{
// A worked value printed with `decimals` places: within half a unit of its last place.
inline double toleranceFor (int decimals)
{
    return 0.5 * std::pow (10.0, -decimals) * (1.0 + 1e-6);
}

// A readable row name for a number, e.g. 1234.5678 -> "1234_5678".
inline std::string nameFor (double value)
{
    std::string s = std::to_string (value);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    for (auto& c : s)
        if (c == '.' || c == '-')
            c = '_';
    return s;
}

// A model prepared at a rate and snapped to a distance, as the processor leaves it.
inline StreetModel preparedModel (double sampleRate, double distance)
{
    StreetModel model;
    model.setTargetDistanceMetres (distance);
    model.prepare (sampleRate);
    return model;
}

// The same, running the signal path of `set` (which this processor must have).
inline StreetModel preparedModel (double sampleRate, double distance, street::InstructionSet set)
{
    StreetModel model;
    EXPECT_TRUE (model.useInstructionSet (set));
    model.setTargetDistanceMetres (distance);
    model.prepare (sampleRate);
    return model;
}

// A stereo pair of buffers with the channel pointer array the model takes.
struct StereoBuffer
{
    explicit StereoBuffer (size_t numSamples) : left (numSamples, 0.0f), right (numSamples, 0.0f) {}

    float* const* channels()
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }

    std::vector<float> left, right;
    float* pointers[2] = {};
};

// Runs the model over a whole buffer in host blocks of blockSize samples (stereo input).
inline void processInBlocks (StreetModel& model, StereoBuffer& buffer, int blockSize, int numInputChannels = 2)
{
    const auto total = (int) buffer.left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        float* block[2] = { buffer.left.data() + start, buffer.right.data() + start };
        model.process (block, numInputChannels, std::min (blockSize, total - start));
    }
}

// Noise in both channels from a fixed seed (callers print the seed on failure).
inline StereoBuffer noise (size_t numSamples, unsigned seed)
{
    StereoBuffer buffer (numSamples);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (size_t i = 0; i < numSamples; ++i)
    {
        buffer.left[i] = uniform (random);
        buffer.right[i] = uniform (random);
    }
    return buffer;
}

// The first index at which two signals differ, or -1.
inline long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i] && ! (std::isnan (a[i]) && std::isnan (b[i])))
            return (long) i;
    return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
}
// Feeds the same noise through two models and expects the same samples out of both.
inline void expectSameOutput (StreetModel& a, StreetModel& b, size_t numSamples, unsigned seed, int blockSize)
{
    SCOPED_TRACE ("seed " + std::to_string (seed));
    auto fromA = noise (numSamples, seed);
    auto fromB = fromA;
    processInBlocks (a, fromA, blockSize);
    processInBlocks (b, fromB, blockSize);
    EXPECT_EQ (firstDifference (fromA.left, fromB.left), -1) << "left";
    EXPECT_EQ (firstDifference (fromA.right, fromB.right), -1) << "right";
}
} // namespace streettest
