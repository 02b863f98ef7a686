#pragma once

#include <juce_core/juce_core.h>

namespace qz
{

/** Splits a resource identifier into its base name, pixel density and extension.

    The split is at the last underscore: "panel2x_png" gives "panel", 2 and "png";
    "knob_2x_png" gives "knob", 2 and "png"; "art_json" gives "art", 1 and "json".
    Only 1x, 2x and 3x (with a lower-case x) are densities, and a base of two characters
    keeps its suffix ("2x_png" gives "2x", 1).

    Returns true when the base is not empty. Without an underscore, or with one only at
    the start, it returns false and leaves every out-parameter as it was; otherwise the
    extension, the scale and the base are written even when the result is false.
*/
bool parseResourceName (const juce::String& identifier, juce::String& base, int& scale, juce::String& extension);

} // namespace qz
