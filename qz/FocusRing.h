#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qz
{
/** Where a control's keyboard focus ring lies: one pixel inside its area. */
juce::Rectangle<float> getFocusRingArea (juce::Rectangle<float> area);

/** The keyboard focus ring, 1.5 pixels wide in the accent colour, as an ellipse in the
    area (a round control), or as a rectangle with the given corner size. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area);
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);
} // namespace qz
