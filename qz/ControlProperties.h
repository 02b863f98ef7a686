#pragma once

#include <juce_core/juce_core.h>

namespace qz
{
// The component properties that tie the framework's controls to the editor base and the
// look and feel. Each identifier is made once, on first use: a static juce::Identifier
// would be made before JUCE's string pool exists, and a literal makes one on every call.

/** The component property under which a control (the knob, the button group, an editor's
    own controls) stores the host index of the parameter it drives, as an int. The editor
    base reads it back when the AAX wrapper asks which parameter a mouse action belongs to. */
const juce::Identifier& controlParameterIndexKey();

/** The slider property "qzKnobArt": the name of the knob picture (default "knob"),
    written by the knob, read by the look and feel when it draws the slider. */
const juce::Identifier& knobArtKey();

/** The slider property "qzKnobMargin": the knob's inset in pixels (default 6). */
const juce::Identifier& knobMarginKey();
} // namespace qz
