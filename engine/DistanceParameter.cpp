#include "DistanceParameter.h"
#include "TamselProcessor.h"
#include <cmath>

namespace tamsel::distance
{
// Both mappings are worked in double and rounded once to float. glibc's powf misses
// the nearest float by almost one unit at the default (powf (10, log10 (2)) gives
// 1.9999999), which would leave the default at 15.999999 m instead of 16 m and save
// it as such; rounded once, every value is the nearest float to the exact mapping on
// every platform.
float distanceFromNormalised (float rangeStart, float rangeEnd, float normalised)
{
    return (float) ((double) rangeStart * std::pow ((double) rangeEnd / (double) rangeStart, (double) normalised));
}

float distanceToNormalised (float rangeStart, float rangeEnd, float metres)
{
    return (float) (std::log ((double) metres / (double) rangeStart) / std::log ((double) rangeEnd / (double) rangeStart));
}

float snapDistance (float rangeStart, float rangeEnd, float metres)
{
    // A clamp and nothing else: the parameter is continuous. JUCE passes a NaN from
    // the host, a state or anywhere else through here (its own clamps let it pass), so
    // the shortest distance takes its place before the host, the text, a save or the
    // face can see it.
    if (std::isnan (metres))
        return rangeStart;

    if (metres < rangeStart)
        return rangeStart;

    if (metres > rangeEnd)
        return rangeEnd;

    return metres;
}

juce::String distanceToText (float metres, int)
{
    // The switch sits at the single-precision 9.95, so no value ever shows as "10.0 m".
    if (metres < 9.95f)
        return juce::String (metres, 1) + " m";

    return juce::String (juce::roundToInt (metres)) + " m";
}

float textToDistance (const juce::String& text)
{
    return text.retainCharacters ("0123456789.").getFloatValue();
}

std::unique_ptr<juce::AudioParameterFloat> createParameter()
{
    juce::NormalisableRange<float> range (minimumMetres, maximumMetres,
                                          distanceFromNormalised, distanceToNormalised, snapDistance);

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterId, 1 },
                                                        "Distance",
                                                        range,
                                                        defaultMetres,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withLabel ("m")
                                                            .withStringFromValueFunction (distanceToText)
                                                            .withValueFromStringFunction (textToDistance));
}
} // namespace tamsel::distance

juce::AudioProcessorValueTreeState::ParameterLayout TamselProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (tamsel::distance::createParameter());
    return layout;
}
