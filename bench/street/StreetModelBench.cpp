// Speed of StreetModel::process: rates, mono or stereo input, host block sizes, and the
// distance fixed or gliding. Counters: nanoseconds per sample frame and the real-time factor
// (seconds of audio rendered per second of CPU). Run with denormals flushed to zero, as the
// processor runs the model.
#include "StreetModel.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
    #include <xmmintrin.h>
#endif

namespace
{
struct ScopedFlushDenormals
{
#if defined(__SSE__) || defined(__x86_64__)
    ScopedFlushDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }
    unsigned saved;
#endif
};

// Arguments: sample rate in Hz, input channels (1 or 2), host block size, gliding (0 or 1).
void streetModelProcess (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto numInputChannels = (int) state.range (1);
    const auto blockSize = (int) state.range (2);
    const bool gliding = state.range (3) != 0;

    const ScopedFlushDenormals flush;
    StreetModel model;
    model.targetDistance = 20.0;
    model.prepare (sampleRate);

    // One second of noise, fed block by block; the working block is refilled from it each
    // time, since the model overwrites its input.
    const auto sourceLength = (size_t) sampleRate;
    std::vector<float> source[2] = { std::vector<float> (sourceLength), std::vector<float> (sourceLength) };
    std::mt19937 random (1u);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto& channel : source)
        for (auto& x : channel)
            x = uniform (random);

    std::vector<float> work[2] = { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };
    float* channels[2] = { work[0].data(), work[1].data() };
    size_t position = 0;
    long long framesSinceFlip = 0;
    const auto framesPerFlip = (long long) (sampleRate * 0.5);

    const std::clock_t cpuStart = std::clock();

    for (auto _ : state)
    {
        if (position + (size_t) blockSize > sourceLength)
            position = 0;
        for (int c = 0; c < 2; ++c)
            std::copy_n (source[c].begin() + (long) position, blockSize, work[(size_t) c].begin());
        position += (size_t) blockSize;

        // Gliding: the target swings between the ends of the street twice a second.
        if (gliding && (framesSinceFlip += blockSize) >= framesPerFlip)
        {
            framesSinceFlip = 0;
            model.targetDistance = model.targetDistance < 40.0 ? 80.0 : 8.0;
        }

        model.process (channels, numInputChannels, blockSize);
        benchmark::DoNotOptimize (work[0].data());
        benchmark::DoNotOptimize (work[1].data());
        benchmark::ClobberMemory();
    }

    // Per second of this process's CPU time, the refill of the block included.
    const double cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const auto frames = (double) state.iterations() * blockSize;
    state.counters["ns_per_frame"] = cpuSeconds * 1e9 / frames;
    state.counters["realtime_factor"] = frames / sampleRate / cpuSeconds;
    state.SetItemsProcessed ((int64_t) frames);
}

BENCHMARK (streetModelProcess)
    ->ArgNames ({ "rate", "inputs", "block", "glide" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 1, 2 }, { 32, 512, 4096 }, { 0, 1 } });
} // namespace

BENCHMARK_MAIN();
