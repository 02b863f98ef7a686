#pragma once

#include "StreetConstants.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The one parameter, "distance": 8 to 80 metres on a logarithmic mapping (8 * 10^p for
// the normalised value p), default 16 m. The functions are the ones the parameter's
// range and attributes hold; they are here on their own so they can be checked alone.
namespace tamsel::distance
{
inline constexpr const char* parameterId = "distance";
inline constexpr float minimumMetres = (float) street::minDistance;
inline constexpr float maximumMetres = (float) street::maxDistance;
inline constexpr float defaultMetres = 16.0f;

// The range: JUCE passes its own start and end, so these always see 8 and 80.
float distanceFromNormalised (float rangeStart, float rangeEnd, float normalised);
float distanceToNormalised (float rangeStart, float rangeEnd, float metres);
// A clamp to the range; NaN becomes the start of the range.
float snapDistance (float rangeStart, float rangeEnd, float metres);

// The text form: one decimal below 9.95 m, whole metres from there, then " m".
juce::String distanceToText (float metres, int maximumStringLength);
// Typed text: only digits and points count ("1e2" reads as 12), unclamped.
float textToDistance (const juce::String& text);

std::unique_ptr<juce::AudioParameterFloat> createParameter();
} // namespace tamsel::distance
