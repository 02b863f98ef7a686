// Real-time rules of the street model, checked: process allocates and frees nothing, and
// with denormals flushed to zero (as the processor runs it) silence decays to exact zeros.
//
// Its own executable: it replaces the global operator new and delete to count the calls.
// The replacements allocate through malloc and free, so AddressSanitizer still sees them.
#include "StreetInstructionSet.h"
#include "StreetTestSupport.h"
#include "support/ScopedFlushDenormals.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

namespace
{
// Atomics, so a call from any thread updates the counters without a data race. Counting is off
// except while a HeapWatch lives.
std::atomic<bool> countingArmed { false };
std::atomic<long> heapCalls { 0 };

void* countedAllocate (std::size_t size)
{
    if (countingArmed.load (std::memory_order_relaxed))
        heapCalls.fetch_add (1, std::memory_order_relaxed);
    // malloc (0) may return null, but operator new must return a unique non-null pointer even for
    // size 0, so at least one byte is asked for.
    return std::malloc (size == 0 ? 1 : size);
}

void countedFree (void* pointer)
{
    // Deleting null does nothing and is not counted, so a moved-from or empty object freed during
    // a watch does not fail a test.
    if (pointer != nullptr && countingArmed.load (std::memory_order_relaxed))
        heapCalls.fetch_add (1, std::memory_order_relaxed);
    std::free (pointer);
}

// The plain forms of operator new must throw std::bad_alloc on failure instead of returning null;
// only the nothrow forms return null.
void* countedAllocateOrThrow (std::size_t size)
{
    if (void* p = countedAllocate (size))
        return p;
    throw std::bad_alloc();
}

// Counts every operator new and delete on this thread's watch while alive.
struct HeapWatch
{
    // The count is zeroed before arming, so allocations from earlier tests cannot leak into this
    // watch. Allocations and frees both add to the count.
    HeapWatch()
    {
        heapCalls = 0;
        countingArmed = true;
    }
    ~HeapWatch() { countingArmed = false; }
    long calls() const { return heapCalls.load(); }
};

// True only for nonzero subnormals. With flush-to-zero on, the model's output must never contain
// one.
bool isDenormal (float x)
{
    return x != 0.0f && std::fpclassify (x) == FP_SUBNORMAL;
}
} // namespace

// Every plain, array, sized and nothrow form goes through the counters. The sized forms ignore the
// size because free needs none.
void* operator new (std::size_t size) { return countedAllocateOrThrow (size); }
void* operator new[] (std::size_t size) { return countedAllocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return countedAllocate (size); }
void operator delete (void* pointer) noexcept { countedFree (pointer); }
void operator delete[] (void* pointer) noexcept { countedFree (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { countedFree (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { countedFree (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { countedFree (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { countedFree (pointer); }

TEST (StreetRealtime, TheCounterSeesAnAllocation)
{
    // Proof that the watch can fail: a vector that grows is counted.
    HeapWatch watch;
    std::vector<float> grows;
    grows.resize (100);
    EXPECT_GE (watch.calls(), 1);
}

// Each signal path the processor can run, forced in turn.
class StreetRealtimePaths : public ::testing::TestWithParam<street::InstructionSet>
{
};

// The model is prepared and its instruction set chosen before the watch starts, since only
// process, snap and reset must not touch the heap. The test uses random block sizes up to the
// buffer's 4096 samples and distances outside the street.
TEST_P (StreetRealtimePaths, ProcessAllocatesNothing)
{
    if (! street::canRun (GetParam()))
        GTEST_SKIP() << street::nameOf (GetParam()) << " is not available on this processor";

    const unsigned seed = 77u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> blockSizes (1, 4096);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::uniform_real_distribution<double> distances (0.0, 120.0); // outside the street too

    for (double fs : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (std::to_string (fs) + " Hz");
        StreetModel model = streettest::preparedModel (fs, 16.0);
        ASSERT_TRUE (model.useInstructionSet (GetParam()));
        streettest::StereoBuffer buffer (4096);
        for (auto& x : buffer.left)
            x = uniform (random);
        for (auto& x : buffer.right)
            x = uniform (random);

        HeapWatch watch;
        for (int block = 0; block < 80; ++block)
        {
            if (block % 20 == 0)
                model.setTargetDistanceMetres (distances (random));
            // 1 + block % 2 alternates mono and stereo blocks.
            model.process (buffer.channels(), 1 + block % 2, blockSizes (random));
        }
        model.snapToDistance (33.0);
        model.reset();
        EXPECT_EQ (watch.calls(), 0);
    }
}

// Each path is skipped where the processor cannot run it.
INSTANTIATE_TEST_SUITE_P (InstructionSets, StreetRealtimePaths, ::testing::Values (street::InstructionSet::scalar, street::InstructionSet::sse2, street::InstructionSet::avx2), [] (const auto& info) { return std::string (street::nameOf (info.param)); });

class StreetDenormals : public ::testing::TestWithParam<double>
{
};

// 48000 / 512 gives 93 blocks, about 0.99 s, for both the noise and the required silent run.
// Blocks at 8 and 80 m are fed silence until 93 consecutive blocks are exact zeros, giving up
// after 60 s.
TEST_P (StreetDenormals, SilenceAfterLoudInputDecaysToExactZeros)
{
    if (! ScopedFlushDenormals::available)
        GTEST_SKIP() << "no flush-to-zero control on this processor";

    const ScopedFlushDenormals flush;
    const double fs = 48000.0;
    StreetModel model = streettest::preparedModel (fs, GetParam());
    const unsigned seed = 5u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    // One second of full-scale noise.
    streettest::StereoBuffer buffer (512);
    for (int block = 0; block < (int) fs / 512; ++block)
    {
        for (auto& x : buffer.left)
            x = uniform (random);
        for (auto& x : buffer.right)
            x = uniform (random);
        model.process (buffer.channels(), 2, 512);
    }

    // Then silence, until a whole second comes out as exact zeros.
    const int blocksPerSecond = (int) fs / 512;
    const int maximumSeconds = 60;
    int silentBlocks = 0;
    int block = 0;
    for (; block < maximumSeconds * blocksPerSecond && silentBlocks < blocksPerSecond; ++block)
    {
        std::fill (buffer.left.begin(), buffer.left.end(), 0.0f);
        std::fill (buffer.right.begin(), buffer.right.end(), 0.0f);
        model.process (buffer.channels(), 2, 512);

        bool silent = true;
        for (size_t i = 0; i < buffer.left.size(); ++i)
        {
            ASSERT_FALSE (isDenormal (buffer.left[i]) || isDenormal (buffer.right[i])) << "block " << block;
            silent = silent && buffer.left[i] == 0.0f && buffer.right[i] == 0.0f;
        }
        // Any nonzero sample restarts the run of silent blocks.
        silentBlocks = silent ? silentBlocks + 1 : 0;
    }

    // block − silentBlocks is the first block of the final silent run, so the printed time is when
    // exact silence began.
    std::printf ("[ info ] %g m: exact silence after %.1f s\n", GetParam(), (block - silentBlocks) * 512.0 / fs);
    EXPECT_EQ (silentBlocks, blocksPerSecond) << "still sounding after " << maximumSeconds << " s of silence";
    // Nothing is left circulating in the flutter lines either.
    for (const auto& line : streetfields::signal (model).flutterLine)
        EXPECT_EQ (std::count (line.begin(), line.end(), 0.0f), (long) line.size());
}

// The two ends of the street, the nearest and farthest distances the model accepts.
INSTANTIATE_TEST_SUITE_P (Distances, StreetDenormals, ::testing::Values (8.0, 80.0), [] (const auto& info) { return streettest::nameFor (info.param) + "m"; });
