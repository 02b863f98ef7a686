// What an AAX host is told about the plug-in, derived as JUCE's AAX wrapper derives it.
#include <gtest/gtest.h>
#include "HostDescription.h"
#include "TamselPlugin.h"

using namespace tamsel::host;

namespace
{
// Packs four characters into an int32 with the first in the top byte, so "abcd" gives 0x61626364.
// Going through uint8_t stops characters above 127 from sign-extending into the higher bytes.
int32_t code (const char (&text)[5])
{
    return (int32_t) ((uint32_t) (uint8_t) text[0] << 24 | (uint32_t) (uint8_t) text[1] << 16
                      | (uint32_t) (uint8_t) text[2] << 8 | (uint32_t) (uint8_t) text[3]);
}

class HostDescriptionTest : public testing::Test
{
protected:
    // The description is built once for the whole suite, shared by every TEST_F, and freed after
    // the last one.
    static void SetUpTestSuite() { description = std::make_unique<HostDescription> (describeTamselForAax()); }
    static void TearDownTestSuite() { description.reset(); }

    static std::unique_ptr<HostDescription> description;
};

std::unique_ptr<HostDescription> HostDescriptionTest::description;
} // namespace

TEST_F (HostDescriptionTest, Package)
{
    EXPECT_EQ (description->manufacturer, juce::String ("Orvane Audio"));
    EXPECT_EQ (description->packageNames,
               juce::StringArray ("The track from across the street. One knob: how far away.", "Tamsel"));
    EXPECT_EQ (description->packageVersion, 0x000101u);
    EXPECT_EQ (description->effectIdentifier, juce::String ("com.orvane-audio.tamsel"));
}

TEST_F (HostDescriptionTest, Effect)
{
    EXPECT_EQ (description->effectNames, juce::StringArray ("Tamsel"));
    EXPECT_EQ (description->category, 0x2000u);
    EXPECT_EQ (description->numMeters, 0);
    EXPECT_EQ (description->pageTableFile, juce::String ("TamselPageTables.xml"));
    EXPECT_EQ (description->latencySamples, 0);
}

TEST_F (HostDescriptionTest, OneComponentPerAcceptedChannelConfiguration)
{
    struct Row
    {
        uint32_t input;
        uint32_t output;
        const char* native;
        const char* audioSuite;
    };

    // Two accepted configurations, in the order the description lists them. The first row's input
    // format differs from its output, and the second's are equal.
    const Row rows[] = { { 0x00000001, 0x00010002, "jcbc", "jybc" }, { 0x00010002, 0x00010002, "jccc", "jycc" } };

    // Asserted first so the loop below never indexes past the end of components.
    ASSERT_EQ (description->components.size(), std::size (rows));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        // Tags any failure with the one-based component number.
        SCOPED_TRACE ("component " + std::to_string (i + 1));
        const auto& component = description->components[i];
        EXPECT_EQ (component.inputStemFormat, rows[i].input);
        EXPECT_EQ (component.outputStemFormat, rows[i].output);
        EXPECT_EQ (fourCharCode (component.nativePluginId), juce::String (rows[i].native));
        EXPECT_EQ (fourCharCode (component.audioSuitePluginId), juce::String (rows[i].audioSuite));
        // Every component carries the same manufacturer and product codes, compared as integers
        // packed by code().
        EXPECT_EQ (component.manufacturerId, code ("Rvna"));
        EXPECT_EQ (component.productId, code ("Tmsl"));
        EXPECT_TRUE (component.canBypass);
        EXPECT_TRUE (component.multiMono);
        EXPECT_TRUE (component.ownEditor);
        EXPECT_FALSE (component.midiInput);
        EXPECT_FALSE (component.midiOutput);
        EXPECT_FALSE (component.sideChainInput);
        EXPECT_EQ (component.numAuxOutputs, 0);
    }
}

TEST_F (HostDescriptionTest, ParametersEndWithTheWrappersBypass)
{
    // Two entries in a fixed order: the plug-in's own parameter first, then the bypass added by
    // the wrapper.
    ASSERT_EQ (description->parameters.size(), 2u);

    const auto& distance = description->parameters[0];
    EXPECT_EQ (distance.aaxId, juce::String ("distance"));
    EXPECT_EQ (distance.name, juce::String ("Distance"));
    // Compared with a tolerance because the default is a normalised float.
    EXPECT_NEAR (distance.defaultValue, 0.30103f, 1.0e-5f);
    EXPECT_TRUE (distance.automatable);
    EXPECT_FALSE (distance.wrapperBypass);

    const auto& bypass = description->parameters[1];
    EXPECT_EQ (bypass.aaxId, juce::String ("MasterBypassID"));
    EXPECT_EQ (bypass.name, juce::String ("Master Bypass"));
    EXPECT_EQ (bypass.defaultValue, 0.0f);
    EXPECT_TRUE (bypass.wrapperBypass);
}

TEST_F (HostDescriptionTest, ChunksAreTheControlsThenTheStateBlock)
{
    ASSERT_EQ (description->chunks.size(), 2u);
    EXPECT_EQ (fourCharCode (description->chunks[0].id), juce::String ("elck"));
    EXPECT_EQ (description->chunks[0].name, juce::String ("Complete Controls State"));
    EXPECT_EQ (fourCharCode (description->chunks[1].id), juce::String ("juce"));

    // A newly built processor, so the second chunk must hold exactly the bytes of the default
    // state.
    TamselProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    EXPECT_EQ (description->chunks[1].bytes, state);
}

namespace
{
// The same plug-in with another layout rule: the description must follow the rule.
class StereoOrSurroundProcessor : public TamselProcessor
{
public:
    // Accepts only the same channel set in and out, stereo or 5.1. The description must be derived
    // from this rule instead of TamselProcessor's.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto input = layouts.getMainInputChannelSet();
        const auto output = layouts.getMainOutputChannelSet();
        return input == output && (output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::create5point1());
    }
};
} // namespace

TEST (HostDescription, ComponentsFollowTheProcessorsLayoutRule)
{
    // describeForAax takes a factory, so the components come from the subclass's layout rule.
    const auto description = describeForAax ([] { return std::make_unique<StereoOrSurroundProcessor>(); });

    // One component for each accepted layout. The rule requires the input and output sets to
    // match, and the second component's formats do.
    ASSERT_EQ (description.components.size(), 2u);
    EXPECT_EQ (description.components[0].inputStemFormat, 0x00010002u);
    EXPECT_EQ (fourCharCode (description.components[0].nativePluginId), juce::String ("jccc"));
    EXPECT_EQ (description.components[1].inputStemFormat, 0x00060006u);
    EXPECT_EQ (description.components[1].outputStemFormat, 0x00060006u);
    EXPECT_EQ (fourCharCode (description.components[1].nativePluginId), juce::String ("jchh"));
    EXPECT_EQ (fourCharCode (description.components[1].audioSuitePluginId), juce::String ("jyhh"));
}
