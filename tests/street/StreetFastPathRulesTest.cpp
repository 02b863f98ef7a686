// The rules that let the fast path skip work and still give the scalar model's bits, one test
// each: rest begins only once two ticks have applied one design; the design cache is keyed by
// the rate as well as the distance; the longest kernel span and the pavement rings'
// write-ahead are worked out again at every tick of a block.
#include "StreetInstructionSet.h"
#include "StreetTestSupport.h"

#include <cstring>

namespace
{
using street::InstructionSet;

// What these tests read inside a model, and the only place where they reach its private state.
struct Inside
{
    double logDistance;
    int controlPhase;
    uint64_t kernelSamples; // through the span kernel of the model's set
};

Inside inside (const StreetModel& model)
{
    return { streetfields::logDistance (model), streetfields::controlPhase (model), streettest::samplesThroughSpanKernel (streetfields::signal (model), model.getInstructionSet()) };
}

// Renders noise (seed fixed by the caller's scenario) through a model in host blocks of
// blockSize, and appends both outputs to `output`.
void render (StreetModel& model, size_t numSamples, unsigned seed, int blockSize, std::vector<float>& output)
{
    auto buffer = streettest::noise (numSamples, seed);
    streettest::processInBlocks (model, buffer, blockSize);
    output.insert (output.end(), buffer.left.begin(), buffer.left.end());
    output.insert (output.end(), buffer.right.begin(), buffer.right.end());
}

// Lives the same host scenario on the scalar model and on the set's fast path, and expects the
// same output bits. `host` takes a path and returns what the model rendered.
template <typename Host>
void expectTheScalarBits (InstructionSet set, Host host)
{
    const std::vector<float> expected = host (InstructionSet::scalar);
    const std::vector<float> actual = host (set);
    ASSERT_EQ (expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp (&expected[i], &actual[i], sizeof (float)) != 0)
        {
            ADD_FAILURE() << "output " << i << " of " << expected.size() << " (left, then right): " << actual[i] << " from " << street::nameOf (set)
                          << ", " << expected[i] << " from the scalar model";
            return;
        }
}

// The distance whose logarithm is exactly logDistance (one of its neighbours in doubles).
double distanceWithLog (double logDistance)
{
    double distance = std::exp (logDistance);
    for (int step = 0; step < 8 && std::log (distance) != logDistance; ++step)
        distance = std::nextafter (distance, std::log (distance) < logDistance ? 100.0 : 0.0);
    EXPECT_EQ (std::log (distance), logDistance);
    return distance;
}
} // namespace

class StreetFastPathRules : public ::testing::TestWithParam<InstructionSet>
{
protected:
    void SetUp() override
    {
        if (! street::canRun (GetParam()))
            GTEST_SKIP() << street::nameOf (GetParam()) << " is not available on this processor";
    }
};

// At rest a span runs on over the coming ticks. That holds from the second tick that applies
// one design (the first makes it current, the second previous too), and not from the first:
// a glide that comes to rest right after a step still has the step's previous targets.
TEST_P (StreetFastPathRules, RestBeginsAtTheSecondTickOfOneDesign)
{
    StreetModel model = streettest::preparedModel (48000.0, 16.0, GetParam());
    std::vector<float> output;
    render (model, 32, 1u, 32, output); // the first tick
    render (model, 30, 2u, 30, output); // the second tick, then 30 samples
    const uint64_t before = inside (model).kernelSamples;
    render (model, 7, 3u, 7, output); // across the third tick
    EXPECT_EQ (inside (model).kernelSamples - before, 7u) << "a block of 7 across a tick at rest runs as one span";
}

TEST_P (StreetFastPathRules, NoRestWhileTheLastGlideStepsTargetsDiffer)
{
    expectTheScalarBits (GetParam(), [] (InstructionSet set) {
        StreetModel model = streettest::preparedModel (48000.0, 16.0, set);
        std::vector<float> output;
        model.setTargetDistanceMetres (60.0);
        render (model, 30000, 31u, 500, output);
        EXPECT_NE (inside (model).controlPhase, 0) << "the glide must stop mid-period";
        // A target whose logarithm is where the glide stands: the glide rests at once, while
        // the previous targets are still those of the step before.
        model.setTargetDistanceMetres (distanceWithLog (inside (model).logDistance));
        render (model, 4096, 32u, 512, output);
        return output;
    });
}

// A design depends on the distance and the rate: after a prepare at another rate the same
// distance must not find the old rate's design.
TEST_P (StreetFastPathRules, DesignCacheIsKeyedByTheRate)
{
    const struct
    {
        double from, to, distance;
    } moves[] = { { 44100.0, 48000.0, 16.0 }, { 48000.0, 96000.0, 40.0 }, { 96000.0, 44100.0, 80.0 }, { 48000.0, 8000.0, 8.0 } };
    for (const auto& move : moves)
    {
        SCOPED_TRACE (std::to_string (move.from) + " Hz, then " + std::to_string (move.to) + " Hz at " + std::to_string (move.distance) + " m");
        expectTheScalarBits (GetParam(), [&] (InstructionSet set) {
            StreetModel model = streettest::preparedModel (move.from, move.distance, set);
            std::vector<float> output;
            render (model, 4096, 41u, 512, output);
            model.prepare (move.to); // the distance stays where it rests
            render (model, 4096, 42u, 512, output);
            return output;
        });
    }
}

// A glide towards 8 m in one long host block, from `from` metres.
struct GlideRow
{
    double sampleRate, from;
};

void expectTheScalarBitsGlidingInOneBlock (InstructionSet set, const GlideRow& glide)
{
    SCOPED_TRACE (std::to_string (glide.sampleRate) + " Hz from " + std::to_string (glide.from) + " m");
    expectTheScalarBits (set, [&] (InstructionSet path) {
        StreetModel model = streettest::preparedModel (glide.sampleRate, glide.from, path);
        std::vector<float> output;
        model.setTargetDistanceMetres (8.0);
        render (model, 32768, 51u, 32768, output);
        return output;
    });
}

// During a glide the delays move from tick to tick, and with them the longest span that the
// wall echo ring lets a span write ahead of its reads. At 87.5 kHz that ring barely holds the
// echo at 8 m: gliding towards 8 m in one long host block, the span must shrink at the ticks
// where the echo's delay grows.
TEST_P (StreetFastPathRules, KernelSpanIsWorkedOutAgainAtEveryTick)
{
    for (const GlideRow glide : { GlideRow { 87500.0, 8.5 }, GlideRow { 43600.0, 8.5 }, GlideRow { 87500.0, 9.5 } })
        expectTheScalarBitsGlidingInOneBlock (GetParam(), glide);
}

// The same for the pavement rings, which a span writes and reads in runs as long as they let
// the writes run ahead of the reads. At 80 kHz their ring barely holds the reflection at 8 m:
// gliding there in one long host block, the runs must shorten at the ticks where the
// reflection's delay grows.
TEST_P (StreetFastPathRules, PavementWriteAheadIsWorkedOutAgainAtEveryTick)
{
    for (const GlideRow glide : { GlideRow { 80000.0, 12.0 }, GlideRow { 80000.0, 9.0 }, GlideRow { 81000.0, 20.0 } })
        expectTheScalarBitsGlidingInOneBlock (GetParam(), glide);
}

INSTANTIATE_TEST_SUITE_P (Sets, StreetFastPathRules, ::testing::Values (InstructionSet::sse2, InstructionSet::avx2), [] (const auto& info) { return std::string (street::nameOf (info.param)); });
