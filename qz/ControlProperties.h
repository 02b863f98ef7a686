#pragma once

#include <juce_core/juce_core.h>

namespace qz
{
/** The component property under which a control (the knob, the button group, an editor's
    own controls) stores the host index of the parameter it drives, as an int. The editor
    base reads it back when the AAX wrapper asks which parameter a mouse action belongs to.

    One identifier for the whole library, made on first use: a static juce::Identifier
    would be made before JUCE's string pool exists.
*/
const juce::Identifier& controlParameterIndexKey();
} // namespace qz
