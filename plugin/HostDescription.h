#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What JUCE's AAX wrapper tells an AAX host about the plug-in when the host registers
// the library, worked out the way the wrapper works it out: from the identity build
// settings and from a processor's own answers. The AAX SDK is not on every build
// machine, so this is our own record of that description, for the tests (and anyone
// who wants to see what a host will be told without Pro Tools at hand).
namespace tamsel::host
{
// An AAX stem format: the SDK's code (index << 16 | channel count) and JUCE's set.
struct StemFormat
{
    uint32_t code;
    const char* name;
    juce::AudioChannelSet channels;
};

// The stem formats in the order the wrapper walks them (both loops use it).
const std::vector<StemFormat>& aaxStemFormats();

struct ComponentDescription
{
    uint32_t inputStemFormat = 0;
    uint32_t outputStemFormat = 0;
    int32_t nativePluginId = 0;
    int32_t audioSuitePluginId = 0; // 0 when AudioSuite is disabled
    int32_t manufacturerId = 0;
    int32_t productId = 0;
    bool canBypass = false;
    bool multiMono = false;
    bool ownEditor = false;
    bool midiInput = false;
    bool midiOutput = false;
    bool sideChainInput = false;
    int numAuxOutputs = 0;
};

struct ParameterDescription
{
    juce::String aaxId;
    juce::String name;
    float defaultValue = 0.0f; // normalised
    bool automatable = false;
    bool wrapperBypass = false; // added by the wrapper because the processor has none
};

struct ChunkDescription
{
    int32_t id = 0;
    juce::String name;
    juce::MemoryBlock bytes; // the plug-in's own chunk only; the SDK fills its own
};

struct HostDescription
{
    // The package
    juce::String manufacturer;
    juce::StringArray packageNames;
    uint32_t packageVersion = 0;
    juce::String effectIdentifier;

    // The effect
    juce::StringArray effectNames;
    uint32_t category = 0;
    int numMeters = 0;
    juce::String pageTableFile;
    std::vector<ComponentDescription> components;

    // One running instance
    std::vector<ParameterDescription> parameters;
    std::vector<ChunkDescription> chunks;
    int latencySamples = 0;
};

using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

// The wrapper makes one processor to register the library (never prepared) and another
// for each instance; the factory stands for both.
HostDescription describeForAax (const ProcessorFactory& makeProcessor);

// The description of this plug-in, with its processors made as
// the AAX wrapper makes them.
HostDescription describeTamselForAax();

juce::String fourCharCode (int32_t code);
} // namespace tamsel::host
