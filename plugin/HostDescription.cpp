/*
 * Rebuilds the description JUCE's AAX wrapper gives a host, using only the processor's own answers
 * and the build settings. The first processor made tries every pair of input and output stem
 * formats. Each pair that maps to a main-bus layout the processor accepts becomes one component. A
 * second processor is then prepared as a running instance and gives the parameters, the latency
 * and the state chunks. The static stem table is shared by the component loops and by the reverse
 * lookup in stemFormatFor.
 */
#include "HostDescription.h"
#include "TamselPlugin.h"

// The wrapper's own defaults for settings that the build does not define.
#ifndef JucePlugin_AAXDisableAudioSuite
#define JucePlugin_AAXDisableAudioSuite 0
#endif

namespace tamsel::host
{
namespace
{
using Set = juce::AudioChannelSet;

// The wrapper's state chunk 'juce' (JucePlugin_AAX_Chunk_Identifier unless a build sets it).
const auto chunkIdentifier = (int32_t) juce::ByteOrder::bigEndianInt ("juce");

// Packs the index into the high 16 bits and the channel count into the low 16, so stemCode (1, 2)
// is 0x00010002; a negative index is cut to its 16-bit pattern first.
constexpr uint32_t stemCode (int index, int numChannels)
{
    return ((uint32_t) (uint16_t) index << 16) | (uint32_t) (numChannels & 0xffff);
}

// The wrapper's default layout: every bus at its default set, all enabled.
juce::AudioProcessor::BusesLayout defaultLayoutWithAllBusesEnabled (const juce::AudioProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;

    // Inputs first, then outputs, each list in bus order; a bus the processor does not return is
    // skipped.
    for (auto isInput : { true, false })
        for (int i = 0; i < processor.getBusCount (isInput); ++i)
            if (auto* bus = processor.getBus (isInput, i))
                (isInput ? layout.inputBuses : layout.outputBuses).add (bus->getDefaultLayout());

    return layout;
}

// The wrapper's mapping from a pair of main stem formats to a full layout that the
// processor accepts, for processors with one main bus each way (side chains and aux
// outputs are not offered by this plug-in and are not followed here).
bool layoutForMainBuses (const juce::AudioProcessor& processor, const Set& mainInput, const Set& mainOutput,
                         juce::AudioProcessor::BusesLayout& fullLayout)
{
    // Bus::isLayoutSupported rewrites current to the full layout the processor would switch to, so
    // the output check below sees what the input check left.
    auto current = defaultLayoutWithAllBusesEnabled (processor);

    if (auto* bus = processor.getBus (true, 0))
        if (! bus->isLayoutSupported (mainInput, &current))
            return false;

    if (auto* bus = processor.getBus (false, 0))
        if (! bus->isLayoutSupported (mainOutput, &current))
            return false;

    // The output may have moved the input again.
    if (processor.getBusCount (true) > 0 && current.inputBuses.getReference (0) != mainInput)
        return false;

    // Only the main buses are offered, so every other bus is disabled before the whole layout is
    // checked once more.
    auto onlyMains = current;

    for (int i = 1; i < onlyMains.inputBuses.size(); ++i)
        onlyMains.inputBuses.getReference (i) = Set::disabled();

    for (int i = 1; i < onlyMains.outputBuses.size(); ++i)
        onlyMains.outputBuses.getReference (i) = Set::disabled();

    if (! processor.checkBusesLayoutSupported (onlyMains))
        return false;

    fullLayout = onlyMains;
    return true;
}

// Gives the code of the first table entry whose channel set matches exactly, the None code for a
// disabled set, and the INT32_MAX code when nothing matches.
uint32_t stemFormatFor (const Set& set)
{
    if (set.isDisabled())
        return stemCode (-100, 0); // AAX_eStemFormat_None

    for (const auto& format : aaxStemFormats())
        if (format.channels == set)
            return format.code;

    return 0x7fffffff; // AAX_eStemFormat_INT32_MAX: no AAX equivalent
}

ComponentDescription describeComponent (const juce::AudioProcessor& processor,
                                        const juce::AudioProcessor::BusesLayout& layout)
{
    const auto input = layout.getMainInputChannelSet();
    const auto output = layout.getMainOutputChannelSet();

    ComponentDescription component;
    component.inputStemFormat = stemFormatFor (input);
    component.outputStemFormat = stemFormatFor (output);
    component.nativePluginId = processor.getAAXPluginIDForMainBusConfig (input, output, false);
#if ! JucePlugin_AAXDisableAudioSuite
    component.audioSuitePluginId = processor.getAAXPluginIDForMainBusConfig (input, output, true);
#endif
    component.manufacturerId = JucePlugin_AAXManufacturerCode;
    component.productId = JucePlugin_AAXProductId;
    component.canBypass = ! JucePlugin_AAXDisableBypass;
    component.multiMono = ! JucePlugin_AAXDisableMultiMono;
    component.ownEditor = processor.hasEditor();
    component.midiInput = JucePlugin_WantsMidiInput || JucePlugin_IsMidiEffect;
    component.midiOutput = JucePlugin_ProducesMidiOutput || JucePlugin_IsSynth || JucePlugin_IsMidiEffect;
    // A side chain is reported only when a second input bus exists and is mono.
    component.sideChainInput = layout.inputBuses.size() > 1 && layout.getChannelSet (true, 1) == Set::mono();
    // Aux outputs are the output buses beyond the main one, clamped to 0..15: one bus gives 0,
    // twenty give 15.
    component.numAuxOutputs = juce::jmax (0, juce::jmin (15, layout.outputBuses.size() - 1));
    return component;
}

bool isMeter (const juce::AudioProcessorParameter& parameter)
{
    // JUCE keeps a category's group in its high 16 bits; group 2 holds the meter kinds, such as
    // the input and output meters.
    return (((uint32_t) parameter.getCategory() & 0xffff0000u) >> 16) == 2;
}

// The parameters as the wrapper registers them: the processor's own, meters aside, with
// their IDs, then a "Master Bypass" of the wrapper's when the processor has no bypass.
std::vector<ParameterDescription> describeParameters (juce::AudioProcessor& processor)
{
    std::vector<ParameterDescription> parameters;
    auto* bypass = processor.getBypassParameter();
    const auto& own = processor.getParameters();

    // The index i counts meters too, so a parameter without an ID is named by its place among all
    // the processor's parameters, not among those registered.
    for (int i = 0; i < own.size(); ++i)
    {
        const auto* parameter = own[i];

        if (isMeter (*parameter))
            continue;

        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);
        // Names are cut to 31 characters; the processor's bypass always takes the wrapper's bypass
        // ID, whatever its own ID is.
        parameters.push_back ({ parameter == bypass ? juce::String ("MasterBypassID")
                                                    : (withId != nullptr ? withId->paramID : juce::String (i)),
                                parameter->getName (31), parameter->getDefaultValue(), parameter->isAutomatable(),
                                false });
    }

    // There are three cases: with no bypass the wrapper adds its own, marked wrapperBypass; a
    // bypass that sits outside the processor's list is added with its own name and default; one in
    // the list is already in the output.
    if (bypass == nullptr)
        parameters.push_back ({ "MasterBypassID", "Master Bypass", 0.0f, true, true });
    else if (! own.contains (bypass))
        parameters.push_back ({ "MasterBypassID", bypass->getName (31), bypass->getDefaultValue(),
                                bypass->isAutomatable(), false });

    return parameters;
}

// Uses the same test that describeParameters uses to skip, so the meters counted here are exactly
// the parameters left out there.
int countMeters (juce::AudioProcessor& processor)
{
    int meters = 0;

    for (auto* parameter : processor.getParameters())
        if (isMeter (*parameter))
            ++meters;

    return meters;
}
} // namespace

// The codes are not in index order (7.0.2 comes before 7.1.2), and stemFormatFor returns the first
// match, so the entry order matters.
const std::vector<StemFormat>& aaxStemFormats()
{
    // Codes as the AAX SDK defines them; JUCE's AAX wrapper walks them in this order.
    static const std::vector<StemFormat> formats {
        { stemCode (0, 1), "Mono", Set::mono() },
        { stemCode (1, 2), "Stereo", Set::stereo() },
        { stemCode (2, 3), "LCR", Set::createLCR() },
        { stemCode (3, 4), "LCRS", Set::createLCRS() },
        { stemCode (4, 4), "Quad", Set::quadraphonic() },
        { stemCode (5, 5), "5.0", Set::create5point0() },
        { stemCode (6, 6), "5.1", Set::create5point1() },
        { stemCode (7, 6), "6.0", Set::create6point0() },
        { stemCode (8, 7), "6.1", Set::create6point1() },
        { stemCode (9, 7), "7.0 SDDS", Set::create7point0SDDS() },
        { stemCode (10, 8), "7.1 SDDS", Set::create7point1SDDS() },
        { stemCode (11, 7), "7.0 DTS", Set::create7point0() },
        { stemCode (12, 8), "7.1 DTS", Set::create7point1() },
        { stemCode (20, 9), "7.0.2", Set::create7point0point2() },
        { stemCode (13, 10), "7.1.2", Set::create7point1point2() },
        { stemCode (14, 4), "Ambisonics 1", Set::ambisonic (1) },
        { stemCode (15, 9), "Ambisonics 2", Set::ambisonic (2) },
        { stemCode (16, 16), "Ambisonics 3", Set::ambisonic (3) },
    };
    return formats;
}

HostDescription describeForAax (const ProcessorFactory& makeProcessor)
{
    HostDescription description;

    // Registration: one processor, asked and deleted without being prepared.
    {
        // This processor is destroyed at the end of the block, before the instance below is made.
        auto processor = makeProcessor();

        description.manufacturer = JucePlugin_Manufacturer;
        description.packageNames = { JucePlugin_Desc, JucePlugin_Name };
        description.packageVersion = (uint32_t) JucePlugin_VersionCode;
        description.effectIdentifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);

        description.effectNames = processor->getAlternateDisplayNames();
        description.effectNames.insert (0, JucePlugin_Name);
        description.effectNames.removeDuplicates (false);

        description.category = (uint32_t) JucePlugin_AAXCategory;
        description.numMeters = countMeters (*processor);
#ifdef JucePlugin_AAXPageTableFile
        description.pageTableFile = JucePlugin_AAXPageTableFile;
#endif

        const auto hasInputs = processor->getBusCount (true) > 0;
        const auto hasOutputs = processor->getBusCount (false) > 0;
        const auto& formats = aaxStemFormats();
        // A side with no buses runs its loop once with this disabled set; layoutForMainBuses then
        // skips that side's check because the bus is missing.
        const StemFormat none { stemCode (-100, 0), "None", Set::disabled() };

        // The input format in the outer loop, the output format in the inner one; a host
        // that supports every stem format is assumed.
        for (size_t in = 0; in < (hasInputs ? formats.size() : 1); ++in)
        {
            // For a processor with buses both ways this tries all 18 × 18 = 324 pairs and keeps
            // only the accepted ones.
            for (size_t out = 0; out < (hasOutputs ? formats.size() : 1); ++out)
            {
                const auto& inFormat = hasInputs ? formats[in] : none;
                const auto& outFormat = hasOutputs ? formats[out] : none;
                juce::AudioProcessor::BusesLayout layout;

                if (layoutForMainBuses (*processor, inFormat.channels, outFormat.channels, layout))
                    description.components.push_back (describeComponent (*processor, layout));
            }
        }
    }

    // One instance as the host runs it: prepared, its parameters and its chunks.
    {
        auto processor = makeProcessor();
        // Latency is read after prepareToPlay, so a value the processor sets while preparing is
        // counted.
        processor->setRateAndBufferSizeDetails (48000.0, 1024);
        processor->prepareToPlay (48000.0, 1024);

        description.parameters = describeParameters (*processor);
        description.latencySamples = processor->getLatencySamples();

        // The controls chunk goes first and has no bytes of its own; the processor's state chunk
        // follows it.
        description.chunks.push_back ({ (int32_t) juce::ByteOrder::bigEndianInt ("elck"), "Complete Controls State", {} });
        ChunkDescription state { chunkIdentifier, "juce", {} };
        processor->getStateInformation (state.bytes);
        description.chunks.push_back (std::move (state));
    }

    return description;
}

HostDescription describeTamselForAax()
{
    return describeForAax ([] {
        // The wrapper type is set before the processor is constructed so that it sees AAX. It is
        // cleared afterwards so that later processors are not tagged.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    });
}

juce::String fourCharCode (int32_t code)
{
    juce::String text;

    // The high byte comes first, so the code that bigEndianInt ("juce") makes reads back as
    // "juce"; the 0xff mask keeps a sign-extended shift to one byte.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += (juce::juce_wchar) ((code >> shift) & 0xff);

    return text;
}
} // namespace tamsel::host
