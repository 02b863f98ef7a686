// The vector path against the scalar model: every instruction set this processor has, forced
// one at a time, must give the scalar model's output to the last bit over seconds of audio,
// at every kind of rate, host block, distance, input and life-cycle event.
#include "StreetFastPath.h"
#include "StreetInstructionSet.h"
#include "StreetTestSupport.h"
#include "support/ScopedFlushDenormals.h"

#include <cstring>
#include <limits>

namespace
{
using street::InstructionSet;

// Seconds of audio per case: several in an optimised build; a sanitizer build runs the same
// cases shorter.
#if defined(NDEBUG)
constexpr double secondsPerCase = 4.0;
#else
constexpr double secondsPerCase = 0.5;
#endif

enum class Distance
{
    fixed,   // snapped to `from` and left there
    glide,   // the target swings between `from` and `to` every half second
    hostile  // a new target every block: out of the street, infinite or not a number
};

enum class Input
{
    noise,
    hostile,    // noise with runs of NaN, infinities, huge values and denormals
    quietTail   // noise, then silence in which the filters decay towards denormals
};

enum class Events
{
    none,
    lifecycle,     // reset, a snap, a refused rate and a prepare at another rate on the way
    reprepare,     // half way, a prepare at another rate (the distance stays where it rests)
    alternate,     // the scalar model and the vector path take turns, block by block
    wrapCounters   // the write counters start just short of 2^32
};

struct FastPathCase
{
    const char* name;
    double sampleRate;
    int numInputChannels;
    int blockSize; // 0: a new size from 1 to 8192 every block
    double from, to;
    Distance distance;
    Input input;
    Events events;
    bool flushDenormals;
    double seconds; // of audio, before the sanitizer build's shortening
};

void PrintTo (const FastPathCase& c, std::ostream* out)
{
    *out << c.name;
}

const double nan = std::numeric_limits<double>::quiet_NaN();

const FastPathCase fastPathCases[] = {
    { "r48k_stereo_512_fixed_16m", 48000.0, 2, 512, 16.0, 16.0, Distance::fixed, Input::noise, Events::none, true, secondsPerCase },
    { "r44k1_stereo_32_fixed_80m", 44100.0, 2, 32, 80.0, 80.0, Distance::fixed, Input::noise, Events::none, true, secondsPerCase },
    { "r96k_mono_4096_fixed_8m", 96000.0, 1, 4096, 8.0, 8.0, Distance::fixed, Input::noise, Events::none, true, secondsPerCase },
    { "r48k_stereo_random_blocks_glide", 48000.0, 2, 0, 8.0, 80.0, Distance::glide, Input::noise, Events::none, true, secondsPerCase },
    { "r22050_stereo_blocks_of_1_glide", 22050.0, 2, 1, 12.0, 60.0, Distance::glide, Input::noise, Events::none, true, secondsPerCase },
    { "r192k_stereo_100_glide", 192000.0, 2, 100, 30.0, 9.0, Distance::glide, Input::noise, Events::none, true, secondsPerCase / 2 },
    { "r37123_mono_random_blocks_glide", 37123.0, 1, 0, 20.0, 75.0, Distance::glide, Input::noise, Events::none, true, secondsPerCase },
    { "r1k_stereo_7_glide", 1000.0, 2, 7, 8.0, 80.0, Distance::glide, Input::noise, Events::none, true, secondsPerCase },
    // Rings so short that the spans are 6 samples, at rest running on over control periods.
    { "r1k_stereo_300_fixed_8m", 1000.0, 2, 300, 8.0, 8.0, Distance::fixed, Input::noise, Events::none, true, 10 * secondsPerCase },
    { "r8k_stereo_random_blocks_hostile_targets", 8000.0, 2, 0, 16.0, 16.0, Distance::hostile, Input::noise, Events::none, true, secondsPerCase },
    { "r48k_stereo_random_blocks_hostile_targets", 48000.0, 2, 0, 16.0, 16.0, Distance::hostile, Input::noise, Events::none, true, secondsPerCase },
    { "r44k1_stereo_random_blocks_hostile_input", 44100.0, 2, 0, 25.0, 50.0, Distance::glide, Input::hostile, Events::none, true, secondsPerCase },
    { "r48k_stereo_333_denormals_kept", 48000.0, 2, 333, 35.0, 35.0, Distance::fixed, Input::quietTail, Events::none, false, secondsPerCase },
    { "r48k_stereo_256_quiet_tail_flushed", 48000.0, 2, 256, 35.0, 70.0, Distance::glide, Input::quietTail, Events::none, true, secondsPerCase },
    { "r44k1_stereo_random_blocks_lifecycle", 44100.0, 2, 0, 16.0, 60.0, Distance::glide, Input::noise, Events::lifecycle, true, secondsPerCase },
    { "r96k_mono_random_blocks_lifecycle", 96000.0, 1, 0, 70.0, 8.0, Distance::glide, Input::noise, Events::lifecycle, true, secondsPerCase / 2 },
    { "r44k1_stereo_512_fixed_then_48k", 44100.0, 2, 512, 23.0, 23.0, Distance::fixed, Input::noise, Events::reprepare, true, secondsPerCase },
    { "r48k_stereo_random_blocks_alternating_paths", 48000.0, 2, 0, 10.0, 40.0, Distance::glide, Input::noise, Events::alternate, true, secondsPerCase },
    { "r48k_stereo_512_counters_wrap", 48000.0, 2, 512, 8.0, 80.0, Distance::glide, Input::noise, Events::wrapCounters, true, secondsPerCase },
    // Rings that let a span write only part of a control period ahead of its reads.
    { "r80k_stereo_512_fixed_8m_short_ground_ring", 80000.0, 2, 512, 8.0, 8.0, Distance::fixed, Input::noise, Events::none, true, secondsPerCase },
    { "r87500_stereo_random_blocks_short_echo_ring", 87500.0, 2, 0, 8.0, 9.0, Distance::glide, Input::noise, Events::none, true, secondsPerCase },
    // Kernels too long for the vector path: the scalar model runs there.
    { "r700k_stereo_512_beyond_the_kernels", 700000.0, 2, 512, 8.0, 80.0, Distance::glide, Input::noise, Events::none, true, 0.1 },
};

streettest::StereoBuffer inputFor (const FastPathCase& c, size_t numSamples, unsigned seed)
{
    auto buffer = streettest::noise (numSamples, seed);
    std::mt19937 random (seed + 1);

    if (c.input == Input::hostile)
    {
        const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(), 1.0e30f, -3.0e38f, 1.0e-40f, -0.0f };
        // Runs of special values late in the second half, after plenty of ordinary signal.
        for (int run = 0; run < 6; ++run)
        {
            const size_t start = numSamples / 2 + random() % (numSamples / 2);
            const float value = specials[random() % std::size (specials)];
            for (size_t i = start; i < std::min (numSamples, start + 1 + random() % 40); ++i)
                (random() % 2 == 0 ? buffer.left : buffer.right)[i] = value;
        }
    }
    if (c.input == Input::quietTail)
    {
        // A tenth of the audio at full scale, then silence: the decay walks through the
        // denormal range, flushed or not.
        for (size_t i = numSamples / 10; i < numSamples; ++i)
            buffer.left[i] = buffer.right[i] = 0.0f;
    }
    return buffer;
}

// The next host block size: mostly large, often tiny.
int nextBlockSize (const FastPathCase& c, std::mt19937& random)
{
    if (c.blockSize > 0)
        return c.blockSize;
    switch (random() % 4)
    {
        case 0: return 1 + (int) (random() % 4);
        case 1: return 5 + (int) (random() % 60);
        default: return 1 + (int) (random() % 8192);
    }
}

double hostileTarget (std::mt19937& random)
{
    const double targets[] = { nan, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), -5.0, 0.0, 1.0e300, 8.0, 80.0 };
    if (random() % 2 == 0)
        return targets[random() % std::size (targets)];
    return std::uniform_real_distribution<double> (0.0, 120.0) (random);
}

// What a case's run gives: the output, and how many samples went through each span kernel.
struct CaseResult
{
    streettest::StereoBuffer output;
    uint64_t kernelSamples[street::numInstructionSets];
};

// Runs a case with one instruction set (the alternating case takes turns between it and the
// scalar model).
CaseResult runCase (const FastPathCase& c, InstructionSet set)
{
    const ScopedFlushDenormals flush (c.flushDenormals);
    const auto numSamples = (size_t) (c.sampleRate * c.seconds);
    const unsigned seed = 1234u;
    auto buffer = inputFor (c, numSamples, seed);

    StreetModel model;
    streettest::startCountingSpans (streetfields::signal (model));
    EXPECT_TRUE (model.useInstructionSet (set));
    model.setTargetDistanceMetres (c.from);
    model.prepare (c.sampleRate);
    if (c.events == Events::wrapCounters)
    {
        streetfields::signal (model).ringWritePos = 0xFFFFFFFFu - 3000u;
        streetfields::signal (model).flutterWritePos = 0xFFFFFFFFu - 17u;
    }

    std::mt19937 random (seed + 2);
    bool lifecycleDone[4] = {};
    size_t sinceSwing = 0;
    int blockNumber = 0;

    for (size_t start = 0; start < numSamples; ++blockNumber)
    {
        const auto blockSize = (size_t) std::min<size_t> ((size_t) nextBlockSize (c, random), numSamples - start);

        if (c.distance == Distance::glide && (sinceSwing += blockSize) >= (size_t) (c.sampleRate / 2))
        {
            sinceSwing = 0;
            model.setTargetDistanceMetres (model.getTargetDistanceMetres() == c.to ? c.from : c.to);
        }
        else if (c.distance == Distance::glide && start == 0)
            model.setTargetDistanceMetres (c.to);
        if (c.distance == Distance::hostile)
            model.setTargetDistanceMetres (hostileTarget (random));

        if (c.events == Events::lifecycle)
        {
            const double done = (double) start / (double) numSamples;
            if (done > 0.2 && ! lifecycleDone[0])
                lifecycleDone[0] = true, model.reset();
            if (done > 0.4 && ! lifecycleDone[1])
                lifecycleDone[1] = true, model.snapToDistance (31.5);
            if (done > 0.6 && ! lifecycleDone[2])
                lifecycleDone[2] = true, model.prepare (nan); // refused: nothing changes
            if (done > 0.7 && ! lifecycleDone[3])
                lifecycleDone[3] = true, model.prepare (c.sampleRate == 44100.0 ? 48000.0 : 44100.0);
        }
        if (c.events == Events::reprepare && ! lifecycleDone[0] && start >= numSamples / 2)
            lifecycleDone[0] = true, model.prepare (48000.0);
        if (c.events == Events::alternate)
            model.useInstructionSet (blockNumber % 2 == 0 ? InstructionSet::scalar : set);

        float* block[2] = { buffer.left.data() + start, buffer.right.data() + start };
        model.process (block, c.numInputChannels, (int) blockSize);
        start += blockSize;
    }

    CaseResult result { std::move (buffer), {} };
    const auto counts = streettest::samplesThroughSpanKernels (streetfields::signal (model));
    std::copy (counts.begin(), counts.end(), result.kernelSamples);
    return result;
}

// Where the span kernel must carry most of a case: at a fixed distance in host blocks of 64
// or more.
bool kernelCarriesMost (const FastPathCase& c)
{
    return c.distance == Distance::fixed && c.blockSize >= 64;
}

// The first sample whose bits differ, or -1. A NaN matches any NaN: which sign and payload
// a NaN carries out of an operation on two NaNs depends on which operand the compiler puts
// first, which the scalar model's source does not fix either.
long firstDifferentBits (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0 && ! (std::isnan (a[i]) && std::isnan (b[i])))
            return (long) i;
    return -1;
}
} // namespace

class StreetFastPath : public ::testing::TestWithParam<std::tuple<FastPathCase, InstructionSet>>
{
};

TEST_P (StreetFastPath, GivesTheScalarModelsBits)
{
    const auto& [c, set] = GetParam();
    if (! street::canRun (set))
        GTEST_SKIP() << street::nameOf (set) << " is not available on this processor";

    const auto scalarRun = runCase (c, InstructionSet::scalar);
    const auto vectorRun = runCase (c, set);
    const auto& expected = scalarRun.output;
    const auto& actual = vectorRun.output;

    const long left = firstDifferentBits (expected.left, actual.left);
    const long right = firstDifferentBits (expected.right, actual.right);
    EXPECT_EQ (left, -1) << "left differs from sample " << left << ": " << expected.left[(size_t) std::max (left, 0L)] << " expected, "
                         << actual.left[(size_t) std::max (left, 0L)] << " from " << street::nameOf (set);
    EXPECT_EQ (right, -1) << "right differs from sample " << right << ": " << expected.right[(size_t) std::max (right, 0L)] << " expected, "
                          << actual.right[(size_t) std::max (right, 0L)] << " from " << street::nameOf (set);

    // The comparison proves something only where the kernel ran: the scalar model runs none,
    // and the vector path runs the kernel of the width it was given, no other.
    const uint64_t totalSamples = actual.left.size();
    for (int other = 0; other < street::numInstructionSets; ++other)
    {
        EXPECT_EQ (scalarRun.kernelSamples[other], 0u) << street::nameOf ((InstructionSet) other) << " kernel in the scalar run";
        if (other != (int) set)
            EXPECT_EQ (vectorRun.kernelSamples[other], 0u) << street::nameOf ((InstructionSet) other) << " kernel in the " << street::nameOf (set) << " run";
    }
    if (kernelCarriesMost (c))
        EXPECT_GT (vectorRun.kernelSamples[(int) set], totalSamples / 2) << "of " << totalSamples << " samples through the " << street::nameOf (set) << " kernel";
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          StreetFastPath,
                          ::testing::Combine (::testing::ValuesIn (fastPathCases), ::testing::Values (InstructionSet::sse2, InstructionSet::avx2)),
                          [] (const auto& info) { return std::string (std::get<0> (info.param).name) + "_" + street::nameOf (std::get<1> (info.param)); });

TEST (StreetInstructionSet, EachModelRunsTheSetItWasGiven)
{
    // The samples a block sends through a span kernel, by set.
    auto kernelSamplesOfOneBlock = [] (StreetModel& model) {
        streettest::startCountingSpans (streetfields::signal (model));
        model.prepare (48000.0);
        streettest::StereoBuffer buffer (256);
        model.process (buffer.channels(), 2, 256);
        return streettest::samplesThroughSpanKernels (streetfields::signal (model));
    };

    StreetModel automatic;
    EXPECT_EQ (automatic.getInstructionSet(), street::widestInstructionSet()) << "a new model runs the widest set";
#if defined(TAMSEL_STREET_SPAN_KERNELS)
    EXPECT_TRUE (street::canRun (InstructionSet::sse2));
    EXPECT_NE (street::widestInstructionSet(), InstructionSet::scalar);
#endif

    for (auto set : { InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2 })
    {
        SCOPED_TRACE (street::nameOf (set));
        StreetModel model, neighbour;
        ASSERT_TRUE (neighbour.useInstructionSet (InstructionSet::scalar));
        const InstructionSet before = model.getInstructionSet();
        const bool chosen = model.useInstructionSet (set);
        EXPECT_EQ (chosen, street::canRun (set));
        if (! chosen)
        {
            EXPECT_EQ (model.getInstructionSet(), before) << "a refused set changes nothing";
            continue;
        }
        // Most of the block through this set's kernel (a span may not reach the end of a
        // period whose rest is too short for one), none through another's.
        const auto counts = kernelSamplesOfOneBlock (model);
        for (int other = 0; other < street::numInstructionSets; ++other)
            if (other != (int) set || set == InstructionSet::scalar)
                EXPECT_EQ (counts[(size_t) other], 0u) << street::nameOf ((InstructionSet) other);
        if (set != InstructionSet::scalar)
            EXPECT_GT (counts[(size_t) set], 128u);
        EXPECT_EQ (kernelSamplesOfOneBlock (neighbour), std::vector<uint64_t> (street::numInstructionSets, 0u)) << "another model's choice";
    }
}

namespace
{
struct AtRestCase
{
    double sampleRate;
    double distance;
    int blockSize;
};

void PrintTo (const AtRestCase& c, std::ostream* out)
{
    *out << c.sampleRate << " Hz, " << c.distance << " m, blocks of " << c.blockSize;
}

std::vector<AtRestCase> atRestCases()
{
    // (At 1 kHz and 8 m the rings allow spans of 6 samples at most, and a block of 7 cannot
    // be shared between two spans of at least four.) Blocks of 130 and 257 leave one to three
    // samples after the longest spans, which the span before them must take up.
    std::vector<AtRestCase> cases;
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (double distance : { 8.0, 16.0, 20.0, 40.0, 80.0 })
            for (int blockSize : { 4, 5, 7, 100, 130, 257, 512, 4096 })
                cases.push_back ({ rate, distance, blockSize });
    return cases;
}
} // namespace

class StreetFastPathAtRest : public ::testing::TestWithParam<std::tuple<AtRestCase, InstructionSet>>
{
};

// Once the first control period has passed at a fixed distance, every sample of a host block
// of four or more goes through the span kernel: none is left to the per-sample code at the end
// of a period or of a block.
TEST_P (StreetFastPathAtRest, RunsEverySampleThroughTheKernelAfterTheFirstPeriod)
{
    const auto& [c, set] = GetParam();
    if (! street::canRun (set))
        GTEST_SKIP() << street::nameOf (set) << " is not available on this processor";

    StreetModel model = streettest::preparedModel (c.sampleRate, c.distance);
    ASSERT_TRUE (model.useInstructionSet (set));
    auto buffer = streettest::noise ((size_t) (StreetModel::controlPeriod + 20 * c.blockSize), 7u);
    float* firstPeriod[2] = { buffer.left.data(), buffer.right.data() };
    model.process (firstPeriod, 2, StreetModel::controlPeriod);
    const uint64_t before = streettest::samplesThroughSpanKernel (streetfields::signal (model), set);

    for (int block = 0; block < 20; ++block)
    {
        float* channels[2] = { firstPeriod[0] + StreetModel::controlPeriod + block * c.blockSize, firstPeriod[1] + StreetModel::controlPeriod + block * c.blockSize };
        model.process (channels, 2, c.blockSize);
    }
    EXPECT_EQ (streettest::samplesThroughSpanKernel (streetfields::signal (model), set) - before, (uint64_t) (20 * c.blockSize));
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          StreetFastPathAtRest,
                          ::testing::Combine (::testing::ValuesIn (atRestCases()), ::testing::Values (InstructionSet::sse2, InstructionSet::avx2)),
                          [] (const auto& info) {
                              const auto& c = std::get<0> (info.param);
                              return "r" + streettest::nameFor (c.sampleRate) + "_" + streettest::nameFor (c.distance) + "m_blocks_of_" + std::to_string (c.blockSize) + "_"
                                     + street::nameOf (std::get<1> (info.param));
                          });

// The fast path runs a span on over the coming control periods only where their ticks would
// change nothing: the glide at rest, and the previous and current targets one design. A target
// whose logarithm is exactly the log distance reached mid-glide rests the glide at once, while
// the previous targets are still those of the step before.
TEST (StreetFastPathRest, WaitsForTheTargetsOfTheLastGlideStepToMeet)
{
    for (auto set : { InstructionSet::sse2, InstructionSet::avx2 })
    {
        if (! street::canRun (set))
            continue;
        SCOPED_TRACE (street::nameOf (set));
        StreetModel scalar = streettest::preparedModel (48000.0, 16.0);
        ASSERT_TRUE (scalar.useInstructionSet (InstructionSet::scalar));
        StreetModel vector = scalar;
        ASSERT_TRUE (vector.useInstructionSet (set));
        scalar.setTargetDistanceMetres (60.0);
        vector.setTargetDistanceMetres (60.0);

        auto gliding = streettest::noise (30000, 31u);
        auto glidingOnVector = gliding;
        streettest::processInBlocks (scalar, gliding, 500);
        streettest::processInBlocks (vector, glidingOnVector, 500);
        ASSERT_EQ (streettest::firstDifference (gliding.left, glidingOnVector.left), -1);
        ASSERT_NE (streetfields::controlPhase (scalar), 0) << "the glide must stop mid-period";

        // A distance whose logarithm is the log distance the glide has reached.
        const double logDistance = streetfields::logDistance (scalar);
        double distance = std::exp (logDistance);
        for (int step = 0; step < 8 && std::log (distance) != logDistance; ++step)
            distance = std::nextafter (distance, std::log (distance) < logDistance ? 100.0 : 0.0);
        ASSERT_EQ (std::log (distance), logDistance);
        scalar.setTargetDistanceMetres (distance);
        vector.setTargetDistanceMetres (distance);

        streettest::expectSameOutput (scalar, vector, 4096, 32u, 512);
    }
}

// A span reads all of its samples from the flutter lines before it writes any, which holds
// only where every line is at least as long as the span: the spans that the rings and the
// kernels allow are never longer, at any rate the model runs at.
class StreetFastPathFlutterLines : public ::testing::TestWithParam<double>
{
};

TEST_P (StreetFastPathFlutterLines, OutlastTheLongestSpan)
{
    for (double distance : { 8.0, 80.0 })
    {
        SCOPED_TRACE (std::to_string (distance) + " m");
        const StreetModel model = streettest::preparedModel (GetParam(), distance);
        const auto& lengths = streetfields::signal (model).flutterLength;
        const int shortestLine = *std::min_element (std::begin (lengths), std::end (lengths));
        EXPECT_GE (shortestLine, street::longestKernelSpan (streetfields::signal (model)));
    }
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          StreetFastPathFlutterLines,
                          ::testing::Values (1000.0, 1001.0, 1500.0, 2000.0, 3000.0, 4000.0, 6000.0, 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 639999.0, 768000.0),
                          [] (const auto& info) { return "r" + streettest::nameFor (info.param); });
