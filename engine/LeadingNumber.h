#pragma once

#include <juce_core/juce_core.h>

namespace tamsel::state
{
// The number at the start of a stored value, read as JUCE reads a number from text
// (white space skipped, then an optional sign and "nan", "inf" or a decimal number
// with an optional exponent; 0 when there is none), but correctly rounded and with a
// defined result for any length of digits or exponent: a value too large for a double
// is infinite, one too small is zero.
double readLeadingNumber (const juce::String& text);
} // namespace tamsel::state
