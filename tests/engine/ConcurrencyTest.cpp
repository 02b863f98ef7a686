// The host's threads at once: audio blocks on one thread while another saves and
// restores the state and moves the parameter, and a third reads the meter as the face
// does. Also built under ThreadSanitizer by tools/test.sh.
#include <gtest/gtest.h>
#include "EngineTestSupport.h"
#include <atomic>
#include <cmath>
#include <thread>

using namespace tamsel::test;

namespace
{
float distanceInState (const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr)
        return -1.0f;

    if (auto* param = xml->getChildByAttribute ("id", "distance"))
        return (float) param->getDoubleAttribute ("value", -1.0);

    return -1.0f;
}

// The distances the host thread sets or restores: every save must hold one of them.
const float hostDistances[] = { 8.0f, 12.5f, 16.0f, 40.0f, 80.0f };

// What the three threads share.
struct SharedRun
{
    std::atomic<bool> audioDone { false };
    std::atomic<int> blocksRun { 0 };
    std::atomic<bool> outputFinite { true };
};

// The audio thread: blocks of mixed sizes, some bypassed, every sample checked.
void runAudioBlocks (TamselProcessor& processor, SharedRun& run)
{
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    const int sizes[] = { 64, 512, 1, 1024, 333 };

    for (int block = 0; block < 3000; ++block)
    {
        fillWithNoise (buffer, block, 0.25f);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, sizes[block % 5]);

        if (block % 7 == 3)
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < view.getNumSamples(); ++i)
                if (! std::isfinite (view.getSample (ch, i)))
                    run.outputFinite = false;

        ++run.blocksRun;
    }

    run.audioDone = true;
}

// The face's thread: takes the meter as the editor does until audio ends.
void takeMeterUntilAudioEnds (TamselProcessor& processor, SharedRun& run)
{
    while (! run.audioDone)
    {
        const auto meter = processor.outputMeter.take();

        if (! (meter.peak >= 0.0f && std::isfinite (meter.peak)))
            run.outputFinite = false;

        std::this_thread::yield();
    }
}

struct Saves
{
    int total = 0;
    int bad = 0; // holding none of the distances set
};

// The host's thread: saves, restores and parameter moves while audio runs.
Saves saveRestoreAndMoveWhileAudioRuns (TamselProcessor& processor, const SharedRun& run)
{
    Saves saves;

    for (int i = 0; ! run.audioDone || i < 50; ++i)
    {
        const auto metres = hostDistances[i % 5];

        if (i % 2 == 0)
        {
            setDistance (processor, metres);
        }
        else
        {
            TamselProcessor source;
            setDistance (source, metres);
            juce::MemoryBlock block;
            source.getStateInformation (block);
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        ++saves.total;

        const auto savedMetres = distanceInState (saved);

        if (std::none_of (std::begin (hostDistances), std::end (hostDistances),
                          [savedMetres] (float d) { return std::abs (d - savedMetres) < 1.0e-3f; }))
            ++saves.bad;
    }

    return saves;
}
} // namespace

TEST (Concurrency, StateAndParameterChangesWhileAudioRuns)
{
    auto processor = makePreparedProcessor (48000.0, 512);
    SharedRun run;

    std::thread audio ([&] { runAudioBlocks (*processor, run); });
    std::thread face ([&] { takeMeterUntilAudioEnds (*processor, run); });

    // This thread is the host's.
    const auto saves = saveRestoreAndMoveWhileAudioRuns (*processor, run);

    audio.join();
    face.join();

    EXPECT_EQ (saves.bad, 0) << "of " << saves.total << " saves";
    EXPECT_TRUE (run.outputFinite);
    EXPECT_EQ (processor->outputMeter.read().blocks, (std::uint16_t) run.blocksRun.load());
}
