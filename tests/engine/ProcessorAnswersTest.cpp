// What the processor answers the host: buses, layout rule, MIDI, programs, tail, latency.
#include <gtest/gtest.h>
#include "EngineTestSupport.h"

using namespace tamsel::test;
using Set = juce::AudioChannelSet;

// A default-constructed processor that was never prepared gives every answer checked here, so none
// of them waits on prepareToPlay. The tail of 3 seconds is the length the grid test renders in
// full for its 250-sample rows.
TEST (ProcessorAnswers, FixedAnswers)
{
    TamselProcessor processor;

    EXPECT_EQ (processor.getName(), juce::String ("Tamsel"));
    EXPECT_EQ (processor.getTailLengthSeconds(), 3.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    // Exactly one host parameter. The tests below reach it through the parameter tree as
    // "distance".
    EXPECT_EQ (processor.getParameters().size(), 1);
    EXPECT_EQ (processor.getAlternateDisplayNames(), juce::StringArray ("Tamsel"));
}

namespace
{
// What a factory may hand back, without the face.
struct BlankEditor : juce::AudioProcessorEditor
{
    // Passing owner to the base class is what lets getAudioProcessor() name the processor that the
    // factory was handed.
    explicit BlankEditor (juce::AudioProcessor& owner) : juce::AudioProcessorEditor (owner) {}
    void paint (juce::Graphics&) override {}
};
} // namespace

// The editor comes from the factory that the processor was given, made for that
// processor; without a factory there is none, and the processor says so (JUCE asserts
// that the two answers agree).
TEST (ProcessorAnswers, EditorComesFromTheFactoryItWasGiven)
{
    // A processor built without a factory must give both answers: hasEditor false and createEditor
    // nullptr.
    TamselProcessor withoutFactory;
    EXPECT_FALSE (withoutFactory.hasEditor());
    EXPECT_EQ (withoutFactory.createEditor(), nullptr);

    // The factory writes down which processor it was called for, so the test can tell "made for
    // withFactory" apart from "made for some other processor".
    TamselProcessor* madeFor = nullptr;
    TamselProcessor withFactory ([&madeFor] (TamselProcessor& processor) -> juce::AudioProcessorEditor* {
        madeFor = &processor;
        return new BlankEditor (processor);
    });
    EXPECT_TRUE (withFactory.hasEditor());
    // The unique_ptr owns the raw editor the factory returned. It is declared after withFactory,
    // so it is destroyed first and the editor never outlives its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (withFactory.createEditor());
    // The cast shows that createEditor returned the factory's own object and not some other
    // editor.
    EXPECT_NE (dynamic_cast<BlankEditor*> (editor.get()), nullptr);
    EXPECT_EQ (madeFor, &withFactory);
    EXPECT_EQ (editor->getAudioProcessor(), &withFactory);
}

TEST (ProcessorAnswers, BusesAreOneStereoInputAndOneStereoOutput)
{
    TamselProcessor processor;

    // These are ASSERTs, so the getBus calls below never index a bus that is not there.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), juce::String ("Input"));
    EXPECT_EQ (processor.getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canAddBus (false));
    EXPECT_FALSE (processor.canRemoveBus (true));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

// The nonzero latency is set first, so a 0 after prepareToPlay shows that prepare sets it and does
// not just leave the default.
TEST (ProcessorAnswers, PrepareSetsNoLatency)
{
    TamselProcessor processor;
    processor.setLatencySamples (12);
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (ProcessorAnswers, ProgramCallsChangeNothing)
{
    TamselProcessor processor;
    // A distance away from the default is set first, so a program call that reset the parameters
    // would show in the check below.
    setDistance (processor, 30.0f);
    // Index 3 lies beyond the single program; the current program must still read 0.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Other");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("distance")->load(), 30.0f, 1.0e-4f);
}

TEST (ProcessorAnswers, ResetLeavesTheModelRunning)
{
    // reset keeps JUCE's default (it does nothing): the tail of earlier blocks plays on.
    auto withReset = makePreparedProcessor();
    auto without = makePreparedProcessor();
    // Both processors get the same noise and must agree first, so any difference on the silent
    // block can only come from reset.
    ASSERT_TRUE (sameOutputFor (*withReset, *without, noiseBlock (512, 11)));

    withReset->reset();

    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    // The earlier noise leaves a tail in the silent block's output. Had reset cleared the model,
    // withReset would output silence and differ from without.
    EXPECT_TRUE (sameOutputFor (*withReset, *without, silence));
}

namespace
{
struct LayoutRow
{
    const char* name;
    Set input;
    Set output;
    bool accepted;
};

class LayoutRule : public testing::TestWithParam<LayoutRow>
{
};

// Builds a layout with one input bus and one output bus. Set::disabled() gives a bus with no
// channels, which is not the same as the missing bus in MissingMainBusesAreRefused.
juce::AudioProcessor::BusesLayout makeLayout (const Set& input, const Set& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

TEST_P (LayoutRule, AcceptsExactlyMonoOrStereoIntoStereo)
{
    TamselProcessor processor;
    EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (GetParam().input, GetParam().output)),
               GetParam().accepted);
}

// DiscreteStereoToStereo has two channels, like stereo, and is still refused: the rule compares
// channel sets, not channel counts.
INSTANTIATE_TEST_SUITE_P (
    ProcessorAnswers,
    LayoutRule,
    testing::Values (LayoutRow { "MonoToStereo", Set::mono(), Set::stereo(), true },
                     LayoutRow { "StereoToStereo", Set::stereo(), Set::stereo(), true },
                     LayoutRow { "StereoToMono", Set::stereo(), Set::mono(), false },
                     LayoutRow { "MonoToMono", Set::mono(), Set::mono(), false },
                     LayoutRow { "NoInputToStereo", Set::disabled(), Set::stereo(), false },
                     LayoutRow { "StereoToNoOutput", Set::stereo(), Set::disabled(), false },
                     LayoutRow { "SurroundToStereo", Set::create5point1(), Set::stereo(), false },
                     LayoutRow { "StereoToSurround", Set::stereo(), Set::create5point1(), false },
                     LayoutRow { "QuadToQuad", Set::quadraphonic(), Set::quadraphonic(), false },
                     LayoutRow { "LcrToStereo", Set::createLCR(), Set::stereo(), false },
                     LayoutRow { "DiscreteStereoToStereo", Set::discreteChannels (2), Set::stereo(), false }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (ProcessorAnswers, MissingMainBusesAreRefused)
{
    TamselProcessor processor;
    // Unlike a disabled set, these layouts have empty bus arrays: none at all, or an output with
    // no input.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.isBusesLayoutSupported (noBuses));

    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (outputOnly));
}

namespace
{
struct PreparedRow
{
    const char* name;
    // An empty list means prepareToPlay is never called.
    std::vector<double> preparedAtHz; // in order
    bool processes;
};

class ProcessorPrepared : public testing::TestWithParam<PreparedRow>
{
};
} // namespace

// isPrepared says whether a block is processed: the street runs on it (noise in, noise
// out) or it comes back silent.
TEST_P (ProcessorPrepared, SaysWhetherBlocksAreProcessed)
{
    TamselProcessor processor;
    // The play configuration is fixed at stereo in and out at 48 kHz, so the prepareToPlay calls
    // are the only thing that differs between rows.
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);

    for (const auto rateHz : GetParam().preparedAtHz)
        processor.prepareToPlay (rateHz, 512);

    auto block = noiseBlock (512, 3);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    EXPECT_EQ (processor.isPrepared(), GetParam().processes);
    // A refused block comes back cleared, so its magnitude is 0; a processed block of noise comes
    // back with signal.
    EXPECT_EQ (block.getMagnitude (0, block.getNumSamples()) > 0.0f, GetParam().processes);
}

INSTANTIATE_TEST_SUITE_P (
    ProcessorAnswers,
    ProcessorPrepared,
    testing::Values (PreparedRow { "NeverPrepared", {}, false }, PreparedRow { "At48kHz", { 48000.0 }, true },
                     PreparedRow { "BelowTheLowestRate", { 500.0 }, false },
                     PreparedRow { "AboveTheHighestRate", { 800000.0 }, false },
                     // The street keeps the rate it last ran at.
                     PreparedRow { "OutsideTheRangeAfterARateInIt", { 48000.0, 500.0 }, true }),
    [] (const auto& row) { return std::string (row.param.name); });
