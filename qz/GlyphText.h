#pragma once

#include "Skin.h"

namespace qz
{

/** Draws a short text from the skin's glyph sheet (one row of equal character cells in
    the order of "glyphs.order"), each character in a box as high as the area; characters
    the sheet lacks (also as capitals) leave a blank box. Glyphs keep their own colours.

    Without a usable sheet, or for an empty text, the text is drawn in the plain font as
    high as the area in the fallback colour; that colour and font stay set on g.
*/
void drawGlyphText (juce::Graphics& g,
                    const Skin& skin,
                    const juce::String& text,
                    juce::Rectangle<float> area,
                    juce::Justification justification,
                    float imageScale,
                    juce::Colour fallbackColour);

} // namespace qz
