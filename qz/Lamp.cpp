/*
 * Draws a small state lamp, either as one frame of the skin's lamp strip or as a vector disc, and
 * keeps its accessible description in step with the state. setState stores the state and the
 * description, notifies assistive technology and repaints. paint takes the art path when the skin
 * has a lamp image with a scale, and falls back to paintVector when there is none or drawFrame
 * reports that it drew nothing.
 */
#include "qz/Lamp.h"
#include "qz/Palette.h"
#include "qz/Skin.h"

namespace qz
{

namespace
{
// The strip's frames: off, then the three lit states.
int frameForState (int state)
{
    // Negative values and values above 2 all land on frame 3.
    return (state == 0 || state == 1 || state == 2) ? state : 3;
}

// The colours follow the same mapping: any state outside 0 to 2 is drawn in the accent colour.
juce::Colour colourForState (int state)
{
    switch (state)
    {
        case 0:
            return Palette::outline;
        case 1:
            return Palette::warn;
        case 2:
            return Palette::good;
        default:
            return Palette::accent;
    }
}
} // namespace

Lamp::Lamp (const juce::String& name)
{
    setTitle (name);
    setDescription (name + ": off");
    setInterceptsMouseClicks (false, false);
}

void Lamp::setSkin (Skin* newSkin)
{
    skin = newSkin;
    repaint();
}

void Lamp::setState (int newState, const juce::String& stateText)
{
    // The description is built before the comparison, so a new text with an unchanged state still
    // counts as a change.
    const auto newDescription = getTitle() + ": " + (stateText.isNotEmpty() ? stateText : juce::String ("off"));

    if (newState == state && newDescription == getDescription())
        return;

    state = newState;
    setDescription (newDescription);
    // Comes after setDescription, so assistive technology reads the new text.
    announceStateChange();
    repaint();
}

void Lamp::announceStateChange()
{
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void Lamp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto frame = frameForState (state);

    if (skin != nullptr && skin->lamp != nullptr && skin->lamp->maxScale > 0)
    {
        // The frame is clamped to the strip's last frame: with 3 frames, state 3 shows frame 2,
        // the same frame as state 2.
        const auto numFrames = skin->descriptions.getFrameCount ("lamp", 3);

        if (skin->lamp->drawFrame (g, bounds, skin->getImageScale (g), juce::jmin (numFrames - 1, frame), numFrames))
            return;
    }

    paintVector (g, bounds);
}

void Lamp::paintVector (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    const auto colour = colourForState (state);
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // A disc of 76 % plus 12 % on each side fills the whole square: for a side of 50 the disc is
    // 38 across, starting 6 in.
    const auto diameter = juce::jmax (0.0f, 0.76f * side);

    // The disc's square sits 12 % of the side inside the centred square of that side.
    const juce::Rectangle<float> disc (bounds.getX() + (bounds.getWidth() - side) / 2.0f + 0.12f * side,
                                       bounds.getY() + (bounds.getHeight() - side) / 2.0f + 0.12f * side,
                                       diameter,
                                       diameter);

    g.setColour (colour);
    g.fillEllipse (disc);

    if (state != 0)
    {
        // The glow reaches 14 % of the side past the disc on every side: for a side of 50 it grows
        // by 7, to 52 across. It is drawn over the disc at 25 % alpha.
        const auto glowGrowth = 0.14f * side;
        const auto glowDiameter = juce::jmax (0.0f, diameter + 2.0f * glowGrowth);

        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (disc.getX() - glowGrowth, disc.getY() - glowGrowth, glowDiameter, glowDiameter);
    }

    g.setColour (Palette::background.withAlpha (0.6f));
    // The rim is 6 % of the side, but never thinner than 1 pixel.
    g.drawEllipse (disc, juce::jmax (1.0f, 0.06f * side));
}

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace qz
