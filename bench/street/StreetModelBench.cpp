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

// One second of noise in each channel, the same for every benchmark.
void fillWithOneSecondOfNoise (std::vector<float> (&source)[2], double sampleRate)
{
    std::mt19937 random (1u);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto& channel : source)
    {
        channel.resize ((size_t) sampleRate);
        for (auto& x : channel)
            x = uniform (random);
    }
}

// Whether this processor has the instruction set; the benchmark is skipped where not.
bool canRunOrSkip (benchmark::State& state, street::InstructionSet set)
{
    if (street::canRun (set))
        return true;
    state.SkipWithError ("this processor lacks the instruction set");
    return false;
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

    if (! canRunOrSkip (state, set))
        return;

    const ScopedFlushDenormals flush;

    std::vector<float> source[2];
    fillWithOneSecondOfNoise (source, sampleRate);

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

// The seconds after a distance move, 16 to 40 m at 48 kHz in blocks of 512, one model on one
// path: "glide" is the first 1.5 s (the move all but done), "creep" from there to 4.4 s (the
// last millimetres, until the glide comes to rest bit for bit) and "rest" a second at 40 m
// once at rest. Each iteration snaps back to 16 m and times the three windows apart, so
// their ratios to rest come from the same stretch of time. Counters: ns per frame of each
// window, and glide_ratio and creep_ratio over rest.
void streetModelAfterMove (benchmark::State& state)
{
    const double sampleRate = 48000.0;
    const int blockSize = 512;
    const auto set = (street::InstructionSet) state.range (0);
    if (! canRunOrSkip (state, set))
        return;

    const ScopedFlushDenormals flush;
    std::vector<float> source[2];
    fillWithOneSecondOfNoise (source, sampleRate);

    Runner runner (set, sampleRate, 16.0, 2, blockSize, source);
    const auto blocksFor = [&] (double seconds) { return (int) (seconds * sampleRate / blockSize); };
    const int glideBlocks = blocksFor (1.5);
    const int creepBlocks = blocksFor (4.4) - glideBlocks;
    const int settleBlocks = blocksFor (5.0) - glideBlocks - creepBlocks;
    const int restBlocks = blocksFor (1.0);
    double glideSeconds = 0.0, creepSeconds = 0.0, restSeconds = 0.0;

    for (auto _ : state)
    {
        runner.model.snapToDistance (16.0);
        runner.model.setTargetDistanceMetres (40.0);
        const double glide = runner.run (glideBlocks, false);
        creepSeconds += runner.run (creepBlocks, false);
        runner.run (settleBlocks, false);
        restSeconds += runner.run (restBlocks, false);
        glideSeconds += glide;
        state.SetIterationTime (glide);
    }

    const auto framesOf = [&] (int blocks) { return (double) state.iterations() * blocks * blockSize; };
    const double glideNs = glideSeconds * 1e9 / framesOf (glideBlocks);
    const double creepNs = creepSeconds * 1e9 / framesOf (creepBlocks);
    const double restNs = restSeconds * 1e9 / framesOf (restBlocks);
    state.counters["glide_ns_per_frame"] = glideNs;
    state.counters["creep_ns_per_frame"] = creepNs;
    state.counters["rest_ns_per_frame"] = restNs;
    state.counters["glide_ratio"] = glideNs / restNs;
    state.counters["creep_ratio"] = creepNs / restNs;
}

BENCHMARK (streetModelAfterMove)->ArgNames ({ "set" })->Arg (sse2)->Arg (avx2)->UseManualTime();

// One control tick's design while the distance glides (StreetModel::designFor at 48 kHz over
// distances from 16 to 40 m), the part of the seconds after a move that comes with every tick
// whatever the signal path does. Counter: ns_per_frame, its cost spread over the 32 samples of
// a control period, to set beside rest_ns_per_frame above.
void streetModelDesignPerTick (benchmark::State& state)
{
    StreetModel model;
    model.prepare (48000.0);
    double distance = 16.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (model.designFor (distance));
        distance = distance < 40.0 ? distance * 1.0001 : 16.0;
    }
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * StreetModel::controlPeriod, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (streetModelDesignPerTick);
} // namespace

BENCHMARK_MAIN();
