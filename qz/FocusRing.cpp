/*
 * Draws the accent-coloured keyboard focus ring for controls, as an ellipse or a rounded
 * rectangle, both one pixel inside the area with a 1.5-pixel stroke.
 */
#include "qz/FocusRing.h"
#include "qz/Palette.h"

namespace qz
{
namespace
{
constexpr float ringThickness = 1.5f;
}

juce::Rectangle<float> getFocusRingArea (juce::Rectangle<float> area)
{
    // Each size shrinks by 2, clamped at zero: a 1.5-wide area gives width 0.
    return { area.getX() + 1.0f, area.getY() + 1.0f,
             juce::jmax (0.0f, area.getWidth() - 2.0f),
             juce::jmax (0.0f, area.getHeight() - 2.0f) };
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (Palette::accent);
    g.drawEllipse (getFocusRingArea (area), ringThickness);
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    g.setColour (Palette::accent);
    g.drawRoundedRectangle (getFocusRingArea (area), cornerSize, ringThickness);
}
} // namespace qz
