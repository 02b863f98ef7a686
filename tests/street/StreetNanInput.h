#pragma once

// Hostile input for the NaN recordings: noise with NaNs of random payload and sign, infinities,
// denormals and huge finite values, in host blocks of random length (mono now and then), with
// the distance moved, set to NaN, reset and snapped between blocks. Everything comes from one
// linear congruential generator, so the input is the same bits on every platform.
#include "StreetModel.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace streettest
{
// Runs one and a half seconds of hostile input through the model and hands each block's output
// (left, then right, numSamples each) to takeBlock.
template <typename TakeBlock>
void runNanHeavyInput (StreetModel& model, double sampleRate, TakeBlock&& takeBlock)
{
    uint32_t state = 12345u;
    auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8; // 24 bits
    };
    auto bitsToFloat = [] (uint32_t bits)
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    };

    model.targetDistance = 20.0;
    model.prepare (sampleRate);
    const int total = (int) (sampleRate * 1.5);
    std::vector<float> left (2048), right (2048);
    for (int done = 0, block = 0; done < total; ++block)
    {
        int n = (int) (next() % 4 == 0 ? 1 + next() % 8 : 1 + next() % 2048);
        n = std::min (n, total - done);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = (float) next() * 0x1p-23f - 1.0f;
            right[(size_t) i] = (float) next() * 0x1p-23f - 1.0f;
            const uint32_t k = next() % 1000;
            const uint32_t nan = 0x7fc00000u | (next() & 0x3fffffu) | (next() % 2 ? 0x80000000u : 0u);
            if (k < 6)
                left[(size_t) i] = bitsToFloat (nan);
            else if (k < 9)
                right[(size_t) i] = bitsToFloat (nan);
            else if (k < 11)
                left[(size_t) i] = (k % 2 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
            else if (k < 13)
                right[(size_t) i] = 1e-40f * (float) (k - 11);
            else if (k < 15)
                left[(size_t) i] = 3e38f;
        }
        if (block % 7 == 0)
            model.targetDistance = 8.0 + (double) (next() % 73);
        if (block % 53 == 0)
            model.targetDistance = std::numeric_limits<double>::quiet_NaN();
        if (block == 40)
            model.reset();
        if (block == 70)
            model.snapToDistance (33.0);
        float* channels[2] = { left.data(), right.data() };
        model.process (channels, block % 5 != 0 ? 2 : 1, n);
        takeBlock (left.data(), right.data(), n);
        done += n;
    }
}
} // namespace streettest
