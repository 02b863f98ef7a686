// The built VST3 and LV2 bundles, loaded through JUCE's own plug-in hosting as a host
// loads them: the parameter, the sound and the state, compared with the processor run
// in-process (by tamsel-render, which links the same shared code).
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>

namespace
{
// The plug-in instances and the in-process render both run at this rate and block size, so their
// outputs can be compared sample for sample.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// One row per plug-in format: the parameterised test makes the format from the row, finds the
// bundle's identifier with it, and compares displayed values with the metres plus unitSuffix.
struct FormatRow
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    std::function<juce::String (juce::AudioPluginFormat&)> findIdentifier;
    // VST3 carries the plug-in's own text form; LV2 has no text function, so JUCE's LV2
    // host shows the control port's value, which is in metres.
    const char* unitSuffix;
};

// VST3 identifies a plug-in by its bundle path, fixed at build time.
juce::String vst3Bundle (juce::AudioPluginFormat&)
{
    return juce::File (TAMSEL_VST3_BUNDLE).getFullPathName();
}

// LV2 plug-ins are found by their URI once their folder has been searched.
juce::String lv2Uri (juce::AudioPluginFormat& format)
{
    // Searches the folder recursively and takes the first URI that contains the plug-in's name in
    // any case. An empty string comes back when none matches, and the test reports that as a
    // missing bundle.
    for (const auto& uri : format.searchPathsForPlugins (juce::FileSearchPath (TAMSEL_LV2_FOLDER), true, false))
        if (uri.containsIgnoreCase ("tamsel"))
            return uri;

    return {};
}

// Creates the instance directly where the format allows it. Otherwise it asks for the instance
// asynchronously and pumps the message loop until the callback has run.
std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::AudioPluginFormat& format,
                                                           const juce::PluginDescription& description,
                                                           juce::String& error)
{
    if (! format.requiresUnblockedMessageThreadDuringCreation (description))
        return format.createInstanceFromDescription (description, sampleRate, blockSize, error);

    std::unique_ptr<juce::AudioPluginInstance> instance;
    bool done = false;
    format.createPluginInstanceAsync (description, sampleRate, blockSize,
                                      [&] (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& message) {
                                          instance = std::move (created);
                                          error = message;
                                          done = true;
                                      });

    // At most 500 turns of 10 ms, about five seconds. If the callback never arrives, the result
    // stays null and the caller's assertion reports the error text.
    for (int i = 0; i < 500 && ! done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return instance;
}

// Compares the name, cut to 100 characters, exactly. Returns null when no parameter has that name,
// and callers assert against that.
juce::AudioProcessorParameter* findDistance (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == "Distance")
            return parameter;

    return nullptr;
}

// One second of noise on both channels, then silence through the plug-in's 3 s tail.
juce::AudioBuffer<float> makeInput()
{
    // Four seconds at 48 kHz is 192000 samples per channel. The first 48000 hold noise within
    // ±0.3, and clear() leaves the rest at zero.
    juce::AudioBuffer<float> input (2, (int) (4 * sampleRate));
    input.clear();
    // A fixed seed gives the same noise on every run, so the expected render can be reproduced.
    juce::Random random (20261217);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < (int) sampleRate; ++i)
            input.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

    return input;
}

// The processor in-process: tamsel-render over the same samples, at its default distance.
juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, const juce::File& folder)
{
    const auto inputFile = folder.getChildFile ("input.wav");
    const auto outputFile = folder.getChildFile ("rendered.wav");

    {
        auto stream = inputFile.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));
        // On success the writer takes ownership of the stream, so the unique pointer lets go of it
        // here.
        stream.release();
        writer->writeFromAudioSampleBuffer (input, 0, (int) sampleRate); // the noise; the render adds the tail
    }

    juce::ChildProcess program;
    // Distance 16 is the default that the test checks first, so the render and the newly loaded
    // plug-in start from the same setting.
    const juce::StringArray command { TAMSEL_RENDER_PROGRAM, "--distance", "16", "--block", juce::String (blockSize),
                                      "--output", outputFile.getFullPathName(), inputFile.getFullPathName() };

    // A failure to start, a run longer than 60 s or a non-zero exit code gives an empty buffer,
    // and the caller's sample-count assertion catches it.
    if (! program.start (command) || ! program.waitForProcessToFinish (60000) || program.getExitCode() != 0)
        return {};

    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (outputFile.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    // The length comes from the file, so it includes the tail the program adds. The caller
    // requires it to equal the four-second input.
    juce::AudioBuffer<float> output ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&output, 0, output.getNumSamples(), 0, true, true);
    return output;
}

// Runs the whole buffer through the plug-in in blocks of blockSize.
void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // 192000 samples split into 375 full blocks of 512. jmin shortens the last block only when the
    // length is not a multiple of blockSize.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The block points into the buffer's own channels at an offset, so the plug-in processes
        // in place and nothing has to be copied back.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (blockSize, buffer.getNumSamples() - start));
        plugin.processBlock (block, midi);
    }
}

// A block runs after each change: an LV2 plug-in reads its control ports as it runs.
void runSilentBlock (juce::AudioPluginInstance& plugin, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    plugin.processBlock (silence, midi);
}

struct Difference
{
    double largest = 0.0;
    // Identical buffers leave largest at 0 and where at -1.
    int where = -1;
};

Difference largestDifference (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& expected)
{
    Difference difference;

    // Only the first two channels are compared, and the length is taken from output, so expected
    // must be at least as long.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (const auto d = std::abs ((double) output.getSample (ch, i) - expected.getSample (ch, i)); d > difference.largest)
                difference.largest = d, difference.where = i;

    return difference;
}

class PluginHost : public testing::TestWithParam<FormatRow>
{
protected:
    // createTempFile only supplies a unique name. SetUp makes it a directory, and TearDown deletes
    // it together with the WAV files rendered into it.
    juce::File folder = juce::File::createTempFile ("tamsel-host-test");
    juce::MidiBuffer midi;

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Builds the text the format should show: "40" becomes "40 m" for VST3 and stays "40" for LV2.
    juce::String shown (const char* metres) const { return metres + juce::String (GetParam().unitSuffix); }

    // The sound: the same samples as the processor in-process.
    void expectTheInProcessSound (juce::AudioPluginInstance& instance)
    {
        const auto input = makeInput();
        const auto expected = renderInProcess (input, folder);
        ASSERT_EQ (expected.getNumSamples(), input.getNumSamples());

        // Two inputs and two outputs are set before prepareToPlay, to match the two-channel
        // buffer.
        instance.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> output (input);
        processInBlocks (instance, output, midi);

        const auto difference = largestDifference (output, expected);
        // Exact equality: the hosted plug-in must reproduce the in-process render bit for bit.
        EXPECT_EQ (difference.largest, 0.0) << "largest difference at sample " << difference.where;
        // Keeps two silent outputs from passing as equal: the first second, where the noise is,
        // must peak above 0.01.
        EXPECT_GT (output.getMagnitude (0, (int) sampleRate), 0.01f);
    }

    // The state through the format: save at 40 m, move away, load.
    void expectStateKept (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& distance, juce::MemoryBlock& state)
    {
        // getValueForText turns "40" into the normalised value. The silent block lets an LV2
        // instance pick up the change before its text is read.
        distance.setValueNotifyingHost (distance.getValueForText ("40"));
        runSilentBlock (instance, midi);
        ASSERT_EQ (distance.getCurrentValueAsText(), shown ("40"));
        // Kept so that, after the reload, the normalised value is checked as well as its text.
        const auto savedValue = distance.getValue();

        instance.getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);

        // 1.0 is the top of the normalised range, shown as 80. Loading the state must therefore
        // visibly move the value back to 40.
        distance.setValueNotifyingHost (1.0f);
        runSilentBlock (instance, midi);
        ASSERT_EQ (distance.getCurrentValueAsText(), shown ("80"));
        instance.setStateInformation (state.getData(), (int) state.getSize());
        runSilentBlock (instance, midi);
        EXPECT_EQ (distance.getCurrentValueAsText(), shown ("40"));
        EXPECT_NEAR (distance.getValue(), savedValue, 1.0e-6f);
        instance.releaseResources();
    }

    // The saved state loaded in a new instance.
    void expectNewInstanceLoads (juce::AudioPluginFormat& format, const juce::PluginDescription& description,
                                 const juce::MemoryBlock& state)
    {
        juce::String error;
        // A separate instance shows that the saved block alone carries the setting, independent of
        // anything the first instance still holds.
        auto second = createInstance (format, description, error);
        ASSERT_NE (second, nullptr) << error;
        second->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        second->prepareToPlay (sampleRate, blockSize);
        second->setStateInformation (state.getData(), (int) state.getSize());
        runSilentBlock (*second, midi);
        ASSERT_NE (findDistance (*second), nullptr);
        EXPECT_EQ (findDistance (*second)->getCurrentValueAsText(), shown ("40"));
        second->releaseResources();
    }
};
} // namespace

TEST_P (PluginHost, LoadsProcessesAndKeepsItsState)
{
    auto format = GetParam().makeFormat();
    const auto identifier = GetParam().findIdentifier (*format);
    ASSERT_TRUE (identifier.isNotEmpty()) << "the bundle was not found";

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, identifier);
    // Exactly one description is expected. An ASSERT rather than an EXPECT, because types[0] below
    // would not exist otherwise.
    ASSERT_EQ (types.size(), 1) << identifier;
    EXPECT_EQ (types[0]->name, juce::String ("Tamsel"));
    EXPECT_EQ (types[0]->manufacturerName, juce::String ("Orvane Audio"));

    juce::String error;
    auto instance = createInstance (*format, *types[0], error);
    ASSERT_NE (instance, nullptr) << error;

    // The one parameter, found by its name, at its default.
    auto* distance = findDistance (*instance);
    ASSERT_NE (distance, nullptr);
    // Before any change, the parameter shows its default, 16, the same distance given to the
    // in-process render.
    EXPECT_EQ (distance->getCurrentValueAsText(), shown ("16"));

    // ASSERT_NO_FATAL_FAILURE stops the test here, because an ASSERT failing inside a helper only
    // returns from that helper.
    ASSERT_NO_FATAL_FAILURE (expectTheInProcessSound (*instance));

    juce::MemoryBlock state;
    // The state saved here is passed to the new instance, so a failure while saving must end the
    // test.
    ASSERT_NO_FATAL_FAILURE (expectStateKept (*instance, *distance, state));
    expectNewInstanceLoads (*format, *types[0], state);
}

// One test per format. The row's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P (
    Bundles,
    PluginHost,
    testing::Values (FormatRow { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, vst3Bundle, " m" },
                     FormatRow { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, lv2Uri, "" }),
    [] (const auto& row) { return std::string (row.param.name); });
