/*
 * Hands out the control property identifiers, each a function-local static built on its first call
 * and returned by reference.
 */
#include "qz/ControlProperties.h"

namespace qz
{
const juce::Identifier& controlParameterIndexKey()
{
    static const juce::Identifier key ("qzControlParameterIndex");
    return key;
}

const juce::Identifier& knobArtKey()
{
    static const juce::Identifier key ("qzKnobArt");
    return key;
}

const juce::Identifier& knobMarginKey()
{
    static const juce::Identifier key ("qzKnobMargin");
    return key;
}
} // namespace qz
