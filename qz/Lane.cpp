/*
 * Paints a horizontal level bar with up to four markers inside a box. paintBox draws the box from
 * the skin's bezel picture, leaves it to the panel art, or draws a vector rounded rectangle. The
 * setters store their value and repaint. setValue clamps the value, skips changes too small to see
 * and refreshes the accessible description. paint draws the box first, then the fill and the
 * markers inside a bar inset from the bounds.
 */
#include "qz/Lane.h"
#include "qz/Palette.h"
#include "qz/Skin.h"

namespace qz
{

Lane::Lane (const juce::String& title)
    : fillColour (Palette::accent)
{
    setTitle (title);
    setInterceptsMouseClicks (true, false);
}

void Lane::setSkin (Skin* newSkin)
{
    skin = newSkin;
    repaint();
}

void Lane::setBipolar (bool shouldBeBipolar)
{
    bipolar = shouldBeBipolar;
    repaint();
}

void Lane::setFillColour (juce::Colour newFillColour)
{
    fillColour = newFillColour;
    repaint();
}

void Lane::setValue (float value, const juce::String& spokenText)
{
    // Values are clamped before the comparison, so repeated values above 1 count as no change once
    // the lane is at 1.
    const auto clamped = juce::jlimit (0.0f, 1.0f, value);

    // Changes too small to see are skipped, unless there is something new to say.
    if (std::abs (clamped - position) < 0.002f && spokenText.isEmpty())
        return;

    position = clamped;

    // An empty text keeps the previous description.
    if (spokenText.isNotEmpty())
        setDescription (getTitle() + ": " + spokenText);

    repaint();
}

void Lane::setMarker (int index, float markerPosition, juce::Colour colour, const juce::String& label)
{
    // Negative indices and indices of 4 or more are ignored.
    if (! juce::isPositiveAndBelow (index, numMarkers))
        return;

    // The label is stored but never drawn.
    markers[(size_t) index] = { juce::jlimit (0.0f, 1.0f, markerPosition), colour, label, true };
    repaint();
}

void Lane::clearMarkers()
{
    // Cleared markers are hidden, with position 0 and the default colour.
    markers.fill (Marker {});
    repaint();
}

void Lane::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    paintBox (g, bounds);

    // The bar sits 22 % of the height inside every edge: a lane 100 by 20 has an inset of 4.4 and
    // a bar 91.2 by 11.2.
    const auto inset = 0.22f * bounds.getHeight();
    const juce::Rectangle<float> bar (bounds.getX() + inset,
                                      bounds.getY() + inset,
                                      juce::jmax (0.0f, bounds.getWidth() - 2.0f * inset),
                                      juce::jmax (0.0f, bounds.getHeight() - 2.0f * inset));

    // A lane too small for a bar keeps its box but gets no fill and no markers.
    if (bar.getWidth() <= 0.0f || bar.getHeight() <= 0.0f)
        return;

    g.setColour (fillColour);

    if (bipolar)
    {
        // Bipolar mode fills from the bar's centre towards the position: at 0.25 on a bar 100 wide
        // the offset is -25, so 25 units are filled left of the centre. At 0.5 nothing is filled.
        const auto centre = bar.getX() + bar.getWidth() / 2.0f;
        const auto offset = (position - 0.5f) * bar.getWidth();
        g.fillRect (juce::Rectangle<float> (juce::jmin (centre, centre + offset), bar.getY(), std::abs (offset), bar.getHeight()));
    }
    else
    {
        g.fillRect (juce::Rectangle<float> (bar.getX(), bar.getY(), juce::jmax (0.0f, position * bar.getWidth()), bar.getHeight()));
    }

    for (const auto& marker : markers)
    {
        if (! marker.shown)
            continue;

        g.setColour (marker.colour);
        // A marker is a 2-pixel line centred on its position that spans the lane's full height,
        // not only the bar.
        g.fillRect (juce::Rectangle<float> (bar.getX() + marker.position * bar.getWidth() - 1.0f, bounds.getY(), 2.0f, bounds.getHeight()));
    }
}

void Lane::paintBox (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    // The bezel is stretched over the whole lane. An image that is not valid for the current scale
    // falls through to the checks below.
    if (skin != nullptr && skin->bezel != nullptr && bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        const auto& bezel = skin->bezel->getImageForScale (skin->getImageScale (g));

        if (bezel.isValid())
        {
            g.drawImage (bezel, bounds, juce::RectanglePlacement::stretchToFit, false);
            return;
        }
    }

    // The editor's panel picture carries the lane's box when there is no bezel.
    if (skin != nullptr && skin->panel != nullptr && skin->panel->maxScale > 0)
        return;

    // The outline is drawn half a pixel inside the bounds so the 1-pixel stroke is not cut off at
    // the edge.
    g.setColour (Palette::background.darker (0.4f));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (juce::Rectangle<float> (bounds.getX() + 0.5f,
                                                    bounds.getY() + 0.5f,
                                                    juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                    juce::jmax (0.0f, bounds.getHeight() - 1.0f)),
                            3.0f,
                            1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> Lane::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace qz
