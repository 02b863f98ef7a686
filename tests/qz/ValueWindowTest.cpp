/*
 * Tests of qz::ValueWindow, a static-text readout: the accessibility description it builds from
 * its text and optional spoken text, when it announces a change, which clicks it takes, where its
 * text line sits within its bounds, and what it paints with no skin, with panel art, with a bezel
 * or with a glyph sheet, dimmed or not. DevReadout is checked to start hidden, to stay out of
 * accessibility and to let clicks through. Painted images are judged by sampling single pixels and
 * counting pixels near the palette's text colours, and a failing row's image is saved to a file.
 */
#include "EditorTestSupport.h"

using namespace qztest;

namespace
{
// Counts what the window tells assistive technology.
struct CountingValueWindow : qz::ValueWindow
{
    using qz::ValueWindow::ValueWindow;
    int announcements = 0;
    // Counts each announcement, then calls the base so the window still behaves as it would
    // uncounted.
    void announceValueChange() override
    {
        ++announcements;
        qz::ValueWindow::announceValueChange();
    }
};

// Each row calls setText twice; the window starts empty, so the first call always counts once and
// the second adds one only when the text or the spoken text differs.
struct TextCase
{
    const char* rowName;
    const char* firstText;
    const char* firstSpoken;
    const char* secondText;
    const char* secondSpoken;
    const char* description;
    int announcements;
};

class ValueWindowTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (ValueWindowTextTest, DescribesItsTextAndAnnouncesChanges)
{
    const auto& row = GetParam();
    CountingValueWindow window ("Value");
    // Before any text the description is empty, not just the title.
    EXPECT_TRUE (window.getDescription().isEmpty());

    window.setText (row.firstText, row.firstSpoken);
    window.setText (row.secondText, row.secondSpoken);

    // Spoken text, when given, replaces the shown text in the description ("Value: twelve
    // metres"), but getText still returns the shown text.
    EXPECT_EQ (window.getText(), juce::String (row.secondText));
    EXPECT_EQ (window.getDescription(), juce::String (row.description));
    EXPECT_EQ (window.announcements, row.announcements);
}

INSTANTIATE_TEST_SUITE_P (ValueWindow, ValueWindowTextTest,
                          ::testing::Values (TextCase { "sameTwice", "12 m", "", "12 m", "", "Value: 12 m", 1 },
                                             TextCase { "spokenTextWins", "12 m", "twelve metres", "12 m", "twelve metres", "Value: twelve metres", 1 },
                                             TextCase { "sameTextNewSpoken", "12 m", "", "12 m", "twelve metres", "Value: twelve metres", 2 },
                                             TextCase { "newText", "12 m", "", "13 m", "", "Value: 13 m", 2 }),
                          RowName());

TEST (ValueWindow, IsStaticTextThatTakesClicksButNotForChildren)
{
    qz::ValueWindow window ("Value");
    EXPECT_EQ (window.getTitle(), "Value");

    bool self = false, children = true;
    // The window takes clicks itself while its children do not.
    window.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);

    const auto handler = window.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    // Exposed only as static text, with neither a value nor a text interface.
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getTextInterface(), nullptr);
}

struct AreaCase
{
    const char* rowName;
    juce::Rectangle<float> bounds, textArea;
};

class ValueWindowAreaTest : public ::testing::TestWithParam<AreaCase>
{
};

TEST_P (ValueWindowAreaTest, TextLineIsCentredAt62PercentOfTheHeight)
{
    const auto& row = GetParam();
    qz::ValueWindow window ("Value");
    const auto area = window.getTextArea (row.bounds);

    // Compared within 1e-4 per coordinate, since products such as 0.62 x 20 are not exact in
    // float.
    EXPECT_NEAR (area.getX(), row.textArea.getX(), 1.0e-4f);
    EXPECT_NEAR (area.getY(), row.textArea.getY(), 1.0e-4f);
    EXPECT_NEAR (area.getWidth(), row.textArea.getWidth(), 1.0e-4f);
    EXPECT_NEAR (area.getHeight(), row.textArea.getHeight(), 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (ValueWindow, ValueWindowAreaTest,
                          ::testing::Values (AreaCase { "hundredByFifty", { 0, 0, 100, 50 }, { 6, 9.5f, 88, 31 } },
                                             AreaCase { "empty", { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
                                             AreaCase { "offset", { 10, 20, 200, 20 }, { 22, 23.8f, 176, 12.4f } }),
                          RowName());

//==============================================================================
struct PaintCase
{
    const char* rowName;
    // withSkin decides whether a skin is passed at all; withPanel and withBezel decide which
    // pictures that skin holds.
    bool withSkin, withPanel, withBezel;
    const char* text;
    bool dimmed;
    juce::Colour edgeColour;     // at (3, 25): the box, the bezel or nothing
    bool expectTextPixels;       // in the text colour
    bool expectDimTextPixels;    // in the dim colour
};

class ValueWindowPaintTest : public ::testing::TestWithParam<PaintCase>
{
};

TEST_P (ValueWindowPaintTest, DrawsBoxOrBezelAndText)
{
    const auto& row = GetParam();
    HandMadeArt art;

    // An all-zero RGB panel: its presence, not its look, is what the row tests.
    if (row.withPanel)
        art.addImage ("panel", juce::Image (juce::Image::RGB, 72, 54, true));

    if (row.withBezel)
    {
        juce::Image bezel (juce::Image::ARGB, 20, 10, true);
        // Solid dark green, so the edge sample at (3, 25) tells the bezel from the box.
        bezel.clear (bezel.getBounds(), juce::Colours::darkgreen);
        art.addImage ("bezel", bezel);
    }

    auto skin = art.makeSkin();
    qz::ValueWindow window ("Value");
    window.setSize (100, 50);
    window.setSkin (row.withSkin ? &skin : nullptr);
    window.setText (row.text, {});
    window.setDimmed (row.dimmed);
    const auto image = paintToImage (window);

    // Pixels within 8 of each colour are counted, and more than 10 count as text drawn, so a few
    // stray or antialiased matches decide nothing.
    int textPixels = 0, dimPixels = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
        {
            textPixels += coloursMatch (image.getPixelAt (x, y), qz::Palette::text, 8) ? 1 : 0;
            dimPixels += coloursMatch (image.getPixelAt (x, y), qz::Palette::textDim, 8) ? 1 : 0;
        }

    // All three checks fold into one flag, so a failing row saves its image once and reports every
    // measure together.
    const auto ok = coloursMatch (image.getPixelAt (3, 25), row.edgeColour, 2)
                    && (textPixels > 10) == row.expectTextPixels
                    && (dimPixels > 10) == row.expectDimTextPixels;

    if (! ok)
        saveImage (image, juce::String ("failed-value-window-") + row.rowName + ".png");

    EXPECT_TRUE (ok) << "edge " << image.getPixelAt (3, 25).toDisplayString (true) << ", text pixels " << textPixels
                     << ", dim pixels " << dimPixels;
}

// The box colour seen at the edge whenever no panel art is given, including a skin that has none.
const juce::Colour boxColour = qz::Palette::background.darker (0.4f);

INSTANTIATE_TEST_SUITE_P (ValueWindow, ValueWindowPaintTest,
                          ::testing::Values (PaintCase { "noSkin", false, false, false, "12 m", false, boxColour, true, false },
                                             PaintCase { "noSkinDimmed", false, false, false, "12 m", true, boxColour, false, true },
                                             PaintCase { "emptyTextOnlyTheBox", false, false, false, "", false, boxColour, false, false },
                                             PaintCase { "panelArtNoBox", true, true, false, "12 m", false, juce::Colours::transparentBlack, true, false },
                                             PaintCase { "bezel", true, true, true, "12 m", false, juce::Colours::darkgreen, true, false },
                                             PaintCase { "skinWithoutArtDrawsTheBox", true, false, false, "12 m", false, boxColour, true, false }),
                          RowName());

//==============================================================================
TEST (DevReadout, IsInertAndInvisible)
{
    juce::Component parent, behind;
    qz::DevReadout readout;
    parent.setSize (100, 100);
    parent.setVisible (true);
    behind.setBounds (0, 0, 100, 100);
    readout.setBounds (0, 0, 100, 100);
    parent.addAndMakeVisible (behind);
    // Added as a hidden child on top of behind, so its own visibility is the only thing the later
    // checks change.
    parent.addChildComponent (readout);

    EXPECT_FALSE (readout.isVisible());
    EXPECT_FALSE (readout.isAccessible());
    EXPECT_TRUE (readout.getTitle().isEmpty());
    EXPECT_TRUE (readout.getName().isEmpty());

    // Even shown, a click goes through to what lies behind, and nothing is drawn.
    readout.setVisible (true);
    // behind is found even with the readout visible and on top, so the readout takes no clicks.
    EXPECT_EQ (parent.getComponentAt (50, 50), &behind);
    // Fully transparent at the centre: the readout paints nothing.
    EXPECT_EQ (paintToImage (readout).getPixelAt (50, 50).getAlpha(), 0);
}
} // namespace

namespace
{
// With a glyph sheet the text is drawn from its cells, in their own colours: dimming
// changes nothing.
TEST (ValueWindow, GlyphArtKeepsItsColoursWhenDimmed)
{
    HandMadeArt art;
    art.addImage ("glyphs", makeStrip (41, 10, 30)); // cell i in frameColour (i)
    art.addJson (commonJson());
    auto skin = art.makeSkin();
    // The glyph sheet must resolve, or the samples below would test the plain text path instead.
    ASSERT_NE (skin.glyphs, nullptr);

    qz::ValueWindow window ("Value");
    window.setSize (100, 50);
    window.setSkin (&skin);
    window.setText ("12", {});
    const auto plain = paintToImage (window);
    window.setDimmed (true);
    const auto dimmed = paintToImage (window);

    // Text area (6, 9.5, 88, 31): boxes 10.33 wide from x 39.67, "1" then "2".
    EXPECT_TRUE (coloursMatch (plain.getPixelAt (45, 25), frameColour (1), 2));
    // The second box runs from about 50 to 60.33, so x 55 falls inside "2".
    EXPECT_TRUE (coloursMatch (plain.getPixelAt (55, 25), frameColour (2), 2));

    // x 30 lies left of the first glyph box, so the background there must not change with dimming
    // either.
    for (const auto& point : { juce::Point<int> (45, 25), juce::Point<int> (55, 25), juce::Point<int> (30, 25) })
        EXPECT_EQ (dimmed.getPixelAt (point.x, point.y), plain.getPixelAt (point.x, point.y));
}
} // namespace
