/*
 * Draws a text from the skin's glyph sheet by cutting one cell per character out of a single-row
 * image and stretching it into a box as tall as the target area. It falls back to plain font
 * drawing when there is no sheet, no scale, no text, no valid image for the scale, no order string
 * or no whole cell. The character order comes from the descriptions, or the built-in default. All
 * boxes share one width; the whole row is placed by the justification, then the boxes are drawn
 * left to right inside a saved graphics state.
 */
#include "GlyphText.h"
#include "Palette.h"

namespace qz
{

namespace
{
// The sheet's order when no description gives one: digits, ".", "-", "+" and a space.
const char* const defaultGlyphOrder = "0123456789.-+ ";

// The font path saves no graphics state, so the colour and font it sets stay on g after the call.
void drawFontText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (makeFont (area.getHeight()));
    g.drawText (text, area, justification, false);
}
} // namespace

void drawGlyphText (juce::Graphics& g,
                    const Skin& skin,
                    const juce::String& text,
                    juce::Rectangle<float> area,
                    juce::Justification justification,
                    float imageScale,
                    juce::Colour fallbackColour)
{
    // An empty text also goes this way: nothing is drawn, but the colour and font are still set.
    if (skin.glyphs == nullptr || skin.glyphs->maxScale <= 0 || text.isEmpty())
        return drawFontText (g, text, area, justification, fallbackColour);

    const auto order = skin.descriptions.getGlyphOrder (defaultGlyphOrder);
    const auto& sheet = skin.glyphs->getImageForScale (imageScale);

    if (! sheet.isValid() || order.isEmpty())
        return drawFontText (g, text, area, justification, fallbackColour);

    // One row of equal cells; columns beyond the last whole cell are never drawn.
    const auto cellWidth = sheet.getWidth() / order.length();
    const auto cellHeight = sheet.getHeight();

    if (cellWidth <= 0 || cellHeight <= 0)
        return drawFontText (g, text, area, justification, fallbackColour);

    // Each box keeps the cell's aspect ratio at the area's height: cells 10 wide and 20 high in an
    // area 30 high give boxes 15 wide, so a 4-character text needs a row 60 wide.
    const auto boxWidth = area.getHeight() / (float) cellHeight * (float) cellWidth;
    const auto rowWidth = (float) text.length() * boxWidth;
    auto boxLeft = area.getX();

    // The slack can be negative, so a long row overhangs both sides when centred or the left side
    // when right-justified. Any other justification starts at the area's left edge, and the boxes
    // always fill the area's full height.
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        boxLeft += (area.getWidth() - rowWidth) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        boxLeft += area.getWidth() - rowWidth;

    // Restores the resampling quality set below when the function returns.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (auto character = text.getCharPointer(); ! character.isEmpty(); ++character)
    {
        auto cell = order.indexOfChar (*character);

        // A lower-case character that has no cell of its own uses its capital's cell.
        if (cell < 0)
            cell = order.indexOfChar (juce::CharacterFunctions::toUpperCase (*character));

        // A character the sheet lacks leaves its box empty.
        if (cell >= 0)
        {
            const auto glyph = sheet.getClippedImage ({ cell * cellWidth, 0, cellWidth, cellHeight });
            g.drawImage (glyph, { boxLeft, area.getY(), boxWidth, area.getHeight() }, juce::RectanglePlacement::stretchToFit, false);
        }

        // The box advances even when nothing was drawn, so the row keeps the width that was used
        // to place it.
        boxLeft += boxWidth;
    }
}

} // namespace qz
