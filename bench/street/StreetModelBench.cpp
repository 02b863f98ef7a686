// Speed of StreetModel::process: each vector path against the scalar model, in one process,
// over rates, mono or stereo input, host block sizes, and the distance fixed (at 8 to 80 m) or
// gliding.
//
// The two run in turns, a batch of blocks each, on the same input, so that whatever else
// loads the machine falls on both alike; the ratio of their CPU times is the figure to
// compare. Counters: ratio (vector path CPU time / scalar model CPU time), ns_per_frame and
// realtime_factor (seconds of audio rendered per second of CPU) of the vector path, and the
// same two for the scalar model. Run with denormals flushed to zero, as the processor runs
// the model.
#include "StreetInstructionSet.h"
#include "StreetModel.h"
#include "support/ScopedFlushDenormals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <time.h>
#include <vector>

namespace
{
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
}

// One model fed the same noise block by block, as a host would, on one signal path.
struct Runner
{
    Runner (street::InstructionSet setToRun, double sampleRate, double distanceMetres, int numInputChannels, int blockSize, const std::vector<float>* sourceChannels)
        : set (setToRun), rate (sampleRate), inputs (numInputChannels), block (blockSize), source (sourceChannels)
    {
        model.useInstructionSet (set);
        model.setTargetDistanceMetres (distanceMetres);
        model.prepare (sampleRate);
        for (auto& channel : work)
            channel.resize ((size_t) blockSize);
    }

    // Renders blocks; the time includes refilling each block, since the model overwrites
    // its input.
    double run (int numBlocks, bool gliding)
    {
        const double start = threadCpuSeconds();
        const auto sourceLength = source[0].size();
        const auto framesPerSwing = (long long) (rate * 0.5);
        float* channels[2] = { work[0].data(), work[1].data() };

        for (int b = 0; b < numBlocks; ++b)
        {
            if (position + (size_t) block > sourceLength)
                position = 0;
            for (int c = 0; c < 2; ++c)
                std::copy_n (source[c].begin() + (long) position, block, work[c].begin());
            position += (size_t) block;

            // Gliding: the target swings between the ends of the street twice a second.
            if (gliding && (framesSinceSwing += block) >= framesPerSwing)
            {
                framesSinceSwing = 0;
                model.setTargetDistanceMetres (model.getTargetDistanceMetres() < 40.0 ? 80.0 : 8.0);
            }

            model.process (channels, inputs, block);
            benchmark::DoNotOptimize (work[0].data());
            benchmark::DoNotOptimize (work[1].data());
            benchmark::ClobberMemory();
        }
        return threadCpuSeconds() - start;
    }

    street::InstructionSet set;
    double rate;
    int inputs, block;
    const std::vector<float>* source;
    StreetModel model;
    std::vector<float> work[2];
    size_t position = 0;
    long long framesSinceSwing = 0;
};

// Arguments: sample rate in Hz, input channels (1 or 2), host block size, gliding (0 or 1),
// the vector path's instruction set (street::InstructionSet), and the distance in metres
// (where a glide starts; 20 where not given).
void streetModelProcess (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto numInputChannels = (int) state.range (1);
    const auto blockSize = (int) state.range (2);
    const bool gliding = state.range (3) != 0;
    const auto set = (street::InstructionSet) state.range (4);
    const double distanceMetres = state.range (5);

    if (! street::canRun (set))
    {
        state.SkipWithError ("this processor lacks the instruction set");
        return;
    }

    const ScopedFlushDenormals flush;

    // One second of noise.
    const auto sourceLength = (size_t) sampleRate;
    std::vector<float> source[2] = { std::vector<float> (sourceLength), std::vector<float> (sourceLength) };
    std::mt19937 random (1u);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto& channel : source)
        for (auto& x : channel)
            x = uniform (random);

    Runner vector (set, sampleRate, distanceMetres, numInputChannels, blockSize, source);
    Runner scalar (street::InstructionSet::scalar, sampleRate, distanceMetres, numInputChannels, blockSize, source);

    // Batches of at least 4096 frames, so that reading the clock costs next to nothing.
    const int blocksPerBatch = std::max (1, 4096 / blockSize);
    double vectorSeconds = 0.0, scalarSeconds = 0.0;

    for (auto _ : state)
    {
        const double v = vector.run (blocksPerBatch, gliding);
        scalarSeconds += scalar.run (blocksPerBatch, gliding);
        vectorSeconds += v;
        state.SetIterationTime (v);
    }

    const auto frames = (double) state.iterations() * blocksPerBatch * blockSize;
    state.counters["ratio"] = vectorSeconds / scalarSeconds;
    state.counters["ns_per_frame"] = vectorSeconds * 1e9 / frames;
    state.counters["realtime_factor"] = frames / sampleRate / vectorSeconds;
    state.counters["scalar_ns_per_frame"] = scalarSeconds * 1e9 / frames;
    state.counters["scalar_realtime_factor"] = frames / sampleRate / scalarSeconds;
    state.SetItemsProcessed ((int64_t) frames);
}

constexpr auto sse2 = (long) street::InstructionSet::sse2;
constexpr auto avx2 = (long) street::InstructionSet::avx2;

// Stereo at the three rates, host blocks from 1 (automation sample by sample) to 4096.
BENCHMARK (streetModelProcess)
    ->ArgNames ({ "rate", "inputs", "block", "glide", "set", "metres" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 2 }, { 1, 32, 512, 4096 }, { 0, 1 }, { sse2, avx2 }, { 20 } })
    ->UseManualTime();

// At rest at either end of the street, the parameter's default (16 m) and between: the rings
// cut the spans at other lengths at each distance.
BENCHMARK (streetModelProcess)
    ->ArgNames ({ "rate", "inputs", "block", "glide", "set", "metres" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 2 }, { 512 }, { 0 }, { sse2, avx2 }, { 8, 16, 40, 80 } })
    ->UseManualTime();

// At rest at the parameter's default, host blocks from 64 up: what each block and span costs
// beyond its samples (blocks of 512 are in the list above).
BENCHMARK (streetModelProcess)
    ->ArgNames ({ "rate", "inputs", "block", "glide", "set", "metres" })
    ->ArgsProduct ({ { 48000 }, { 2 }, { 64, 128, 256, 4096 }, { 0 }, { sse2, avx2 }, { 16 } })
    ->UseManualTime();

// Mono input at 48 kHz.
BENCHMARK (streetModelProcess)
    ->ArgNames ({ "rate", "inputs", "block", "glide", "set", "metres" })
    ->ArgsProduct ({ { 48000 }, { 1 }, { 512 }, { 0, 1 }, { sse2, avx2 }, { 20 } })
    ->UseManualTime();
} // namespace

BENCHMARK_MAIN();
