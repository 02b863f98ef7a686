#include "qz/ControlProperties.h"

namespace qz
{
const juce::Identifier& controlParameterIndexKey()
{
    static const juce::Identifier key ("qzControlParameterIndex");
    return key;
}
} // namespace qz
