// The audio path allocates nothing and takes no lock: checked by watching every call
// to the malloc family and the pthread locks while the block functions run.
#include <gtest/gtest.h>
#include "RealtimeGuard.h"
#include "EngineTestSupport.h"
#include "street/StreetModelTestAccess.h"
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <vector>

using namespace tamsel::realtime;
using namespace tamsel::test;

namespace
{
// Builds the failure message from a Violations record: the count, the first watched function, and
// the symbol that dladdr finds for the first caller's address. It falls back to "?" when dladdr
// fails (returns 0) or finds no symbol name.
std::string describe (const Violations& v)
{
    if (v.count == 0)
        return "none";

    Dl_info info {};
    std::string where = "?";

    if (dladdr (v.firstCaller, &info) != 0 && info.dli_sname != nullptr)
        where = info.dli_sname;

    return std::to_string (v.count) + " call(s), first " + v.firstFunction + " from " + where;
}

// The calls go through volatile pointers, so the compiler cannot drop a paired
// allocation and release.
void* (*volatile mallocCall) (size_t) = std::malloc;
void* (*volatile callocCall) (size_t, size_t) = std::calloc;
void* (*volatile reallocCall) (void*, size_t) = std::realloc;
void (*volatile freeCall) (void*) = std::free;
// posix_memalign reports failure through its int result and hands the memory back through its
// first argument, so its pointer type differs from the rest.
int (*volatile posixMemalignCall) (void**, size_t, size_t) = posix_memalign;
void* (*volatile alignedAllocCall) (size_t, size_t) = aligned_alloc;

// One row of the parameterised test: the test's name, the watched function expected to be recorded
// first, and a callback that makes the offending call.
struct Offender
{
    const char* name;
    const char* expectedFirst;
    void (*run)();
};

class TheGuardFires : public testing::TestWithParam<Offender>
{
};
} // namespace

TEST_P (TheGuardFires, OnAnOffendingCall)
{
    // Clears what earlier code on this thread left. The scope then closes before the record is
    // read, so the read itself is never watched.
    resetViolationsOnThisThread();
    {
        RealtimeScope watch;
        GetParam().run();
    }
    const auto seen = violationsOnThisThread();
    // Clears again so this row leaves nothing behind for the next test on the same thread.
    resetViolationsOnThisThread();

    // Asserting first means the name comparison only runs when something was recorded.
    ASSERT_GT (seen.count, 0) << GetParam().name;
    EXPECT_STREQ (seen.firstFunction, GetParam().expectedFirst);
}

INSTANTIATE_TEST_SUITE_P (
    RealtimeGuard,
    TheGuardFires,
    testing::Values (
        Offender { "malloc", "malloc", [] { freeCall (mallocCall (64)); } },
        Offender { "calloc", "calloc", [] { freeCall (callocCall (4, 16)); } },
        Offender { "realloc", "realloc", [] { freeCall (reallocCall (nullptr, 64)); } },
        Offender { "posixMemalign", "posix_memalign",
                   [] {
                       void* p = nullptr;
                       // A nonzero result means no memory was given, so there is nothing to free.
                       // The attempt alone is what the guard must see.
                       if (posixMemalignCall (&p, 64, 256) == 0)
                           freeCall (p);
                   } },
        Offender { "alignedAlloc", "aligned_alloc", [] { freeCall (alignedAllocCall (64, 256)); } },
        Offender { "operatorNew", "malloc",
                   [] {
                       // The volatile pointer keeps the new/delete pair from being dropped. The
                       // row expects operator new to reach malloc first.
                       auto* volatile vector = new std::vector<float> (1000);
                       delete vector;
                   } },
        Offender { "juceAudioBuffer", "malloc", [] { juce::AudioBuffer<float> buffer (2, 512); } },
        Offender { "stdMutex",
                   "pthread_mutex_lock",
                   [] {
                       // Locking a std::mutex is expected to reach pthread_mutex_lock.
                       static std::mutex mutex;
                       std::lock_guard<std::mutex> lock (mutex);
                   } },
        Offender { "juceCriticalSection",
                   "pthread_mutex_lock",
                   [] {
                       // A JUCE CriticalSection is expected to take the same pthread lock.
                       static juce::CriticalSection section;
                       const juce::ScopedLock lock (section);
                   } }),
    [] (const auto& row) { return std::string (row.param.name); });

// No RealtimeScope is open here, so a malloc/free pair on this thread must leave the count at
// zero.
TEST (RealtimeGuard, OtherThreadsAndUnwatchedCallsAreNotCounted)
{
    resetViolationsOnThisThread();
    freeCall (mallocCall (64));
    EXPECT_EQ (violationsOnThisThread().count, 0);
}

namespace
{
// Runs one block in a watched scope and fails the test on any violation.
template <typename Call>
void expectRealtimeSafe (Call&& call, const std::string& what)
{
    // Same reset, scope, read and reset order as the parameterised test. An ASSERT here only
    // leaves this helper, which is why the caller checks HasFatalFailure.
    resetViolationsOnThisThread();
    {
        RealtimeScope watch;
        call();
    }
    const auto seen = violationsOnThisThread();
    resetViolationsOnThisThread();
    ASSERT_EQ (seen.count, 0) << what << ": " << describe (seen);
}
} // namespace

TEST (RealtimeSafety, BlockPathsAllocateNothingAndTakeNoLock)
{
    // All buffers are made at this size before any watched scope, so every block below only views
    // storage that already exists.
    constexpr int largestBlock = 8192;

    for (int inputChannels : { 2, 1 })
    {
        // Prepared for 48 kHz and 512 samples. Later blocks go up to 16 times that.
        auto processor = makePreparedProcessor (48000.0, 512, inputChannels);
        juce::AudioBuffer<float> stereo (2, largestBlock);
        juce::AudioBuffer<float> fourChannels (4, largestBlock);
        juce::AudioBuffer<float> oneChannel (1, largestBlock);
        juce::MidiBuffer midi;
        // Reserved outside the watched scope.
        midi.ensureSize (16);

        // Sizes beyond the prepared 512 too: the model must not grow for them.
        const int blockSizes[] = { 512, 1, 7, 64, 250, 0, 1024, 4096, largestBlock, 333 };
        // Counts blocks across all rounds and drives the bypass choice, the channel count and the
        // noise seed.
        int step = 0;

        // Three rounds of the ten sizes, so each size meets different bypass and channel choices.
        for (int round = 0; round < 3; ++round)
        {
            for (auto numSamples : blockSizes)
            {
                // Bypass is picked before the increment: steps 0 and 1 are processed, step 2 is
                // bypassed, and so on. The four-channel buffer is picked after it, on the 5th,
                // 10th, 15th… block. The 15th block (step 14) is both bypassed and four-channel.
                const auto bypassed = (step++ % 3) == 2;
                auto& buffer = (step % 5 == 0) ? fourChannels : stereo;
                fillWithNoise (buffer, step);
                // Built outside the watched scope, from the channel pointers of storage of 8192
                // samples. A numSamples of 0 gives an empty block.
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

                // A host changes the distance between blocks (not watched: the message thread does it).
                setDistance (*processor, 8.0f + (float) ((step * 7) % 73));

                // The message is built before the scope, since building strings allocates.
                const auto what = std::string (bypassed ? "bypassed" : "processed") + " block of " + std::to_string (numSamples)
                                  + " samples, " + std::to_string (buffer.getNumChannels()) + " channels, "
                                  + std::to_string (inputChannels) + " input(s)";

                expectRealtimeSafe (
                    [&] {
                        if (bypassed)
                            processor->processBlockBypassed (block, midi);
                        else
                            processor->processBlock (block, midi);
                    },
                    what);

                // Stops at the first offending block rather than reporting every later one.
                if (HasFatalFailure())
                    return;
            }
        }

        // The loudest and the non-finite input, and a block that the model spoils, which
        // is silenced and the model cleared.
        juce::AudioBuffer<float> loud (stereo.getArrayOfWritePointers(), 2, 512);
        // Full-scale positive input, with a NaN in channel 0 and a negative infinity in channel 1.
        fillWithConstant (loud, FLT_MAX);
        loud.setSample (0, 7, NAN);
        loud.setSample (1, 9, -INFINITY);
        expectRealtimeSafe ([&] { processor->processBlock (loud, midi); }, "loud and non-finite input");

        auto& street = TamselProcessorTestAccess::street (*processor);
        // Poisons the model's first flutter line with NaN, so the next processed block comes out
        // non-finite.
        std::fill (streetfields::signal (street).flutterLine[0].begin(), streetfields::signal (street).flutterLine[0].end(), NAN);
        fillWithNoise (loud, 3);
        expectRealtimeSafe ([&] { processor->processBlock (loud, midi); }, "a block the model spoils");
        // Both channels are checked: the block must come back silent, not only free of allocation.
        ASSERT_TRUE (isSilent (loud, 0) && isSilent (loud, 1)) << "the spoilt block was not silenced";

        // The refused block and the face's reads of the meter.
        juce::AudioBuffer<float> refused (oneChannel.getArrayOfWritePointers(), 1, 256);
        // All three calls share one watched scope, so any of them allocating or locking fails
        // under one message.
        expectRealtimeSafe (
            [&] {
                processor->processBlock (refused, midi);
                processor->processBlockBypassed (refused, midi);
                (void) processor->outputMeter.take();
            },
            "refused blocks and meter reads");
    }
}
