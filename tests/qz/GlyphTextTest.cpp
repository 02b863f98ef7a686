/*
 * Tests drawGlyphText, which draws text from a glyph sheet, one cell per character in an order
 * taken from the descriptions, and otherwise falls back to the plain font. Sheets are built in
 * memory with each cell filled in a colour that encodes its index, so cellAt can read back which
 * cell landed on a pixel. A parameterised table checks placement under each justification, case
 * mapping and missing characters. A second table and plain tests cover sheets that cannot be used,
 * a skin with no sheet, and empty text.
 */
#include <gtest/gtest.h>
#include "ArtFixtures.h"

using qz::test::argbAt;
using qz::test::FixtureArt;
using qz::test::makeFilledImage;
using qz::test::saveTestImage;

namespace
{
// Index 0-9 are the digits, then '.' 10, '-' 11, '+' 12, '%' 13, space 14, and 'A' to 'Z' 15 to
// 40.
const juce::String catalogueOrder = "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Cell i of a glyph sheet is filled with a colour whose red channel names it.
juce::Colour cellColour (int cell)
{
    // Red is 10 + 5 * cell, so cell 40 gives 210 and stays within a byte. Green and blue are fixed
    // so that white fallback or blended pixels fail cellAt's check.
    return juce::Colour ((juce::uint8) (10 + 5 * cell), 100, 200, (juce::uint8) 255);
}

juce::Image makeGlyphSheet (int cells, int cellWidth, int cellHeight)
{
    // The image is created cleared to transparent, then each cell is filled.
    juce::Image sheet (juce::Image::ARGB, cells * cellWidth, cellHeight, true);

    for (int cell = 0; cell < cells; ++cell)
        sheet.clear ({ cell * cellWidth, 0, cellWidth, cellHeight }, cellColour (cell));

    return sheet;
}

// The cell whose colour a pixel shows; -1 for an empty pixel, -2 for anything else.
int cellAt (const juce::Image& canvas, int x, int y)
{
    const auto pixel = canvas.getPixelAt (x, y);

    if (pixel.getAlpha() == 0)
        return -1;

    // A tolerance of 2 per channel absorbs rounding from scaled drawing.
    if (pixel.getAlpha() != 255 || std::abs (pixel.getGreen() - 100) > 2 || std::abs (pixel.getBlue() - 200) > 2)
        return -2;

    // For example, red 57 gives 9.4, which rounds to 9, and 55 is within 2, so the result is cell
    // 9. Red 58 rounds to 10 and 60 is within 2, so it is cell 10.
    const auto cell = juce::roundToInt ((pixel.getRed() - 10) / 5.0f);
    return std::abs (pixel.getRed() - (10 + 5 * cell)) <= 2 ? cell : -2;
}

// A skin over a store that holds a glyph sheet and, optionally, the catalogue's order.
struct GlyphSkin
{
    GlyphSkin (const juce::Image& sheet, bool withOrder)
    {
        // Without common_json there is no "glyphs.order", so the default order applies.
        if (withOrder)
            art.addText ("common_json", qz::test::commonJson);

        art.addPng ("glyphs1x_png", sheet);
        // The store is built only after both resources are added. The skin keeps pointers into it,
        // so this struct keeps art, store and skin alive together.
        store = std::make_unique<qz::ArtStore> (art.getSource());
        skin = qz::Skin (*store);
    }

    FixtureArt art;
    std::unique_ptr<qz::ArtStore> store;
    qz::Skin skin;
};

// The glyph text drawn with a white fallback colour on a clear canvas.
juce::Image drawOnCanvas (const qz::Skin& skin, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification, int canvasWidth, int canvasHeight)
{
    auto canvas = makeFilledImage (canvasWidth, canvasHeight, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);
    qz::drawGlyphText (g, skin, text, area, justification, 1.0f, juce::Colours::white);
    return canvas;
}

struct GlyphCase
{
    const char* rowName;
    const char* text;
    juce::Justification justification;
    std::vector<std::pair<int, int>> pixelCells; // x of a pixel in row 10, and the cell it shows
};

// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo (const GlyphCase& row, std::ostream* os)
{
    *os << row.rowName;
}

class GlyphTextTest : public ::testing::TestWithParam<GlyphCase>
{
};

// A 410 x 30 sheet of 41 cells drawn into a 100 x 20 area: boxes 6.667 wide.
TEST_P (GlyphTextTest, DrawsEachCharacterFromItsCell)
{
    const auto& row = GetParam();
    GlyphSkin glyphs (makeGlyphSheet (41, 10, 30), true);
    const auto canvas = drawOnCanvas (glyphs.skin, row.text, { 0, 0, 100, 20 }, row.justification, 100, 20);

    for (const auto& [x, cell] : row.pixelCells)
    {
        SCOPED_TRACE ("pixel x " + std::to_string (x));
        EXPECT_EQ (cellAt (canvas, x, 10), cell) << juce::String::toHexString ((int) argbAt (canvas, x, 10));
    }

    // The image is saved only when a check failed, for a person to inspect.
    if (::testing::Test::HasFailure())
        saveTestImage (canvas, juce::String ("qz_glyph_text_") + row.rowName);
}

// "left" puts '1' in box 0-6.67, '2' in 6.67-13.33, '.' (cell 10) in 13.33-20 and '5' in 20-26.67.
// "right" runs the row from 73.33 to 100. Lower case maps to capitals, so "ab" gives cells 15 and
// 16. A space draws its own cell 14. '!' has no cell, so its box stays empty and '2' still takes
// the third box.
const GlyphCase glyphCases[] = {
    // "12.5" centred: a row 26.67 wide from 36.67, boxes centred on 40, 46.67, 53.33 and 60.
    { "centredExample", "12.5", juce::Justification::centred, { { 35, -1 }, { 40, 1 }, { 46, 2 }, { 53, 10 }, { 59, 5 }, { 64, -1 } } },
    { "left", "12.5", juce::Justification::centredLeft, { { 1, 1 }, { 8, 2 }, { 14, 10 }, { 21, 5 }, { 27, -1 } } },
    { "right", "12.5", juce::Justification::right, { { 72, -1 }, { 78, 1 }, { 85, 2 }, { 91, 10 }, { 98, 5 } } },
    { "lowerCaseFromCapitals", "ab", juce::Justification::centredLeft, { { 3, 15 }, { 9, 16 } } },
    { "percentAndSpace", "% Z", juce::Justification::centredLeft, { { 3, 13 }, { 9, 14 }, { 16, 40 } } },
    { "missingCharacterLeavesAGap", "1!2", juce::Justification::centredLeft, { { 3, 1 }, { 9, -1 }, { 16, 2 } } },
};

INSTANTIATE_TEST_SUITE_P (GlyphText, GlyphTextTest, ::testing::ValuesIn (glyphCases), [] (const ::testing::TestParamInfo<GlyphCase>& testRow) { return std::string (testRow.param.rowName); });

TEST (GlyphText, TheDefaultOrderWithoutDescriptions)
{
    // Without "glyphs.order" the sheet holds "0123456789.-+ ": 14 cells.
    GlyphSkin glyphs (makeGlyphSheet (14, 10, 20), false);
    // The 14 cells of 10 x 20 fit a 20-high area at scale 1, so boxes are 10 wide. '+' (cell 12)
    // is at 0-10, '9' at 10-20, and 'A' leaves 20-30 empty.
    const auto canvas = drawOnCanvas (glyphs.skin, "+9A", { 0, 0, 100, 20 }, juce::Justification::centredLeft, 100, 20);

    EXPECT_EQ (cellAt (canvas, 5, 10), 12);
    EXPECT_EQ (cellAt (canvas, 15, 10), 9);
    EXPECT_EQ (cellAt (canvas, 25, 10), -1) << "no A in the default order";
}

TEST (GlyphText, TheRowIsNotClipped)
{
    GlyphSkin glyphs (makeGlyphSheet (41, 10, 30), true);
    // Ten boxes of 10 x 30 from 5: the row runs to 105, past the area's right edge at 30.
    const auto canvas = drawOnCanvas (glyphs.skin, "0123456789", { 5, 0, 25, 30 }, juce::Justification::centredLeft, 60, 30);

    // Pixel 50 lies in the fifth box, 45-55, which shows '4'.
    EXPECT_EQ (cellAt (canvas, 50, 15), 4);
    // Pixel 4 is left of the area's start at 5, so it stays clear.
    EXPECT_EQ (cellAt (canvas, 4, 15), -1);
}

//==============================================================================
// The font fallback: pixels of the fallback colour where the text is drawn.
int countPixelsOfColour (const juce::Image& canvas, juce::Colour colour)
{
    // Exact equality keeps blended edge pixels out of the count.
    int count = 0;

    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            count += canvas.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}

struct FallbackCase
{
    const char* rowName;
    std::function<juce::Image()> makeSheet; // null: no glyph picture at all
    bool withOrder;
};

void PrintTo (const FallbackCase& row, std::ostream* os)
{
    *os << row.rowName;
}

class GlyphTextFallbackTest : public ::testing::TestWithParam<FallbackCase>
{
};

TEST_P (GlyphTextFallbackTest, DrawsThePlainFontInTheFallbackColour)
{
    const auto& row = GetParam();
    FixtureArt art;

    if (row.withOrder)
        art.addText ("common_json", qz::test::commonJson);

    // Without a maker, a text resource is stored under the PNG name, so the picture fails to
    // decode.
    if (row.makeSheet != nullptr)
        art.addPng ("glyphs1x_png", row.makeSheet());
    else
        art.addText ("glyphs1x_png", "no picture");

    qz::ArtStore store (art.getSource());
    const qz::Skin skin (store);
    const auto fallbackColour = juce::Colour (0xff20c040);
    auto canvas = makeFilledImage (120, 40, juce::Colours::transparentBlack);

    {
        juce::Graphics g (canvas);
        qz::drawGlyphText (g, skin, "88", { 10, 5, 100, 30 }, juce::Justification::centred, 1.0f, fallbackColour);
        EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 30.0f) << "the font stays set, as high as the area";
    }

    EXPECT_GT (countPixelsOfColour (canvas, fallbackColour), 20);
    // The one-cell sheet is entirely cellColour (0), so none of that colour may appear.
    EXPECT_EQ (countPixelsOfColour (canvas, cellColour (0)), 0) << "no glyph cell drawn";

    if (::testing::Test::HasFailure())
        saveTestImage (canvas, juce::String ("qz_glyph_text_fallback_") + row.rowName);
}

// One 40-pixel cell spread over the 41 characters of the order gives cells about 0.98 pixels wide,
// so the font is used instead.
const FallbackCase fallbackCases[] = {
    { "sheetDoesNotDecode", nullptr, true },
    { "cellsNarrowerThanAPixel", [] { return makeGlyphSheet (1, 40, 30); }, true },
};

INSTANTIATE_TEST_SUITE_P (GlyphText, GlyphTextFallbackTest, ::testing::ValuesIn (fallbackCases), [] (const ::testing::TestParamInfo<FallbackCase>& testRow) { return std::string (testRow.param.rowName); });

TEST (GlyphText, NoSheetTakesTheFontAndAnEmptyTextDrawsNothing)
{
    // A default-constructed skin has no pictures at all.
    const qz::Skin empty;
    const auto fallbackColour = juce::Colour (0xff20c040);
    auto canvas = makeFilledImage (120, 40, juce::Colours::transparentBlack);

    {
        juce::Graphics g (canvas);
        qz::drawGlyphText (g, empty, "", { 10, 5, 100, 30 }, juce::Justification::centred, 1.0f, fallbackColour);
    }

    // Empty text leaves all 4800 pixels clear.
    EXPECT_EQ (countPixelsOfColour (canvas, juce::Colours::transparentBlack), 120 * 40);

    {
        juce::Graphics g (canvas);
        // The same canvas is reused. With no sheet the font still draws "88" in the fallback
        // colour.
        qz::drawGlyphText (g, empty, "88", { 10, 5, 100, 30 }, juce::Justification::centred, 1.0f, fallbackColour);
    }

    EXPECT_GT (countPixelsOfColour (canvas, fallbackColour), 20);
}

} // namespace
