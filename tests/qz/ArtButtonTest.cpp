// Art button: the frame of the button strip for each look, the words strip in place of the
// text, and where and in which colour the text goes.

#include "WidgetTestSupport.h"
#include "qz/ArtButton.h"
#include "qz/Palette.h"

namespace qz::test
{
namespace
{

// One look of the button strip: how many frames the picture has, whether common.json declares that
// count, the button state, and which frame must show at a corner.
struct LookCase
{
    const char* name;
    int stripFrames;  // 0: no button picture
    bool framesEntry; // "frames.button" = stripFrames; else the entry is absent
    bool highlighted, down, on;
    int expectedFrame; // -1: the plain text button
};

// Rows print as their names in test output.
void PrintTo (const LookCase& row, std::ostream* os)
{
    *os << row.name;
}

class ArtButtonLook : public ::testing::TestWithParam<LookCase>
{
};

// Paints straight through paintButton with the hover and down flags, so the state comes from the
// row rather than from mouse events; the toggle state is set without notification.
TEST_P (ArtButtonLook, DrawsTheFrameOfItsState)
{
    const auto& row = GetParam();
    TestArt art;

    if (row.framesEntry)
        art.addJson ("common", "{ \"frames\": { \"button\": " + juce::String (row.stripFrames) + " } }");

    if (row.stripFrames > 0)
        art.addPicture ("button", makeStrip (row.stripFrames, 10, 10));

    ArtButton button ("Go");
    button.setSize (60, 20);
    button.setSkin (&art.build());
    button.setToggleState (row.on, juce::dontSendNotification);

    // A cleared ARGB image the size of the button, so any corner pixel left unpainted stays
    // transparent.
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        button.paintButton (g, row.highlighted, row.down);
    }

    SaveOnFailure save { image, juce::String ("artbutton-look-") + row.name + ".png" };
    EXPECT_EQ (frameAt (image, 3, 3), row.expectedFrame); // a corner, clear of the text
}

// With three frames, hovering alone shows frame 2, while on, down and hovered-on all show frame 1.
// With two frames, hovering changes nothing. A single frame shows frame 0 even when on, and no
// picture falls back to the plain text button.
INSTANTIATE_TEST_SUITE_P (
    ArtButton,
    ArtButtonLook,
    ::testing::Values (LookCase { "twoFramesOff", 2, true, false, false, false, 0 },
                       LookCase { "twoFramesHoveredOff", 2, true, true, false, false, 0 },
                       LookCase { "twoFramesDown", 2, true, true, true, false, 1 },
                       LookCase { "twoFramesOn", 2, true, false, false, true, 1 },
                       LookCase { "threeFramesOff", 3, true, false, false, false, 0 },
                       LookCase { "threeFramesHoveredOff", 3, true, true, false, false, 2 },
                       LookCase { "threeFramesHoveredOn", 3, true, true, false, true, 1 },
                       LookCase { "threeFramesDown", 3, true, true, true, false, 1 },
                       LookCase { "threeFramesOn", 3, true, false, false, true, 1 },
                       // Without an entry the strip counts as two frames: hovering shows frame 0.
                       LookCase { "noEntryHoveredOff", 3, false, true, false, false, 0 },
                       LookCase { "noEntryOn", 3, false, false, false, true, 1 },
                       LookCase { "oneFrameOn", 1, true, false, false, true, 0 },
                       LookCase { "noPicture", 0, false, false, false, true, -1 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ArtButton, NameIsTextTitleAndDescription)
{
    ArtButton button ("Go");
    EXPECT_EQ (button.getName(), "Go");
    EXPECT_EQ (button.getButtonText(), "Go");
    EXPECT_EQ (button.getTitle(), "Go");
    EXPECT_EQ (button.getDescription(), "Go");
}

// True when some pixel of the area is near the colour.
bool areaHas (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Scans row by row and stops at the first matching pixel.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance))
                return true;

    return false;
}

// The words strip has five cells, and the frame and count passed to setWord choose the cell that
// replaces the caption. The textArea (9, 9, 72, 12) is the 90 x 30 button inset by 9 on every
// side.
TEST (ArtButton, WordFramesReplaceTheText)
{
    const auto textArea = juce::Rectangle<int> (9, 9, 72, 12);

    struct Row
    {
        const char* name;
        bool wordsPicture;
        int wordFrame, wordFrames;
        int expectedWordCell; // -1: the text is drawn instead
    };

    // An index past the strip is clamped to the last cell, so 9 becomes 4. A negative index, a
    // zero count or a missing words picture brings the caption back.
    const Row rows[] = { { "frame3Of5", true, 3, 5, 3 },
                         { "indexClampedToStrip", true, 9, 5, 4 },
                         { "noWordsPicture", false, 3, 5, -1 },
                         { "negativeIndexBringsTextBack", true, -1, 5, -1 },
                         { "zeroCountBringsTextBack", true, 3, 0, -1 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TestArt art;
        art.addJson ("common", commonJson()).addPicture ("button", makeStrip (2, 10, 10));

        if (row.wordsPicture)
            art.addPicture ("words", makeStrip (5, 10, 10));

        ArtButton button ("MMMM");
        button.setSize (90, 30);
        button.setSkin (&art.build());
        button.setWord (row.wordFrame, row.wordFrames);

        // Painted at four times size, so every coordinate below is scaled by 4; the centre of the
        // 360 x 120 image is (180, 60).
        const auto image = paintToImage (button, 4.0f);
        SaveOnFailure save { image, juce::String ("artbutton-words-") + row.name + ".png" };
        const auto textAreaScaled = textArea * 4;

        if (row.expectedWordCell >= 0)
        {
            EXPECT_EQ (frameAt (image, 180, 60), row.expectedWordCell);
            // The wide tolerance of 60 makes this a stricter check: not even pixels close to the
            // text colour may appear over the word.
            EXPECT_FALSE (areaHas (image, textAreaScaled, Palette::text, 60)); // no text over the word
        }
        else
        {
            EXPECT_EQ (frameAt (image, 4, 4), 0); // the off frame of the button
            EXPECT_TRUE (areaHas (image, textAreaScaled, Palette::text, 12));
        }
    }
}

// Off, the caption is drawn in Palette::text; on, it is drawn in Palette::background, and the
// other colour must then be absent from the text area.
TEST (ArtButton, TextColourFollowsTheToggleState)
{
    TestArt art;
    // One skin serves both buttons, so the art is built once outside the loop.
    art.addJson ("common", commonJson()).addPicture ("button", makeStrip (2, 10, 10));
    auto& skin = art.build();

    for (const auto on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        ArtButton button ("MMMM");
        button.setSize (90, 30);
        button.setSkin (&skin);
        button.setToggleState (on, juce::dontSendNotification);

        const auto image = paintToImage (button, 4.0f);
        SaveOnFailure save { image, juce::String ("artbutton-text-") + (on ? "on" : "off") + ".png" };
        const auto textArea = juce::Rectangle<int> (9, 9, 72, 12) * 4;

        EXPECT_EQ (areaHas (image, textArea, Palette::text, 12), ! on);
        EXPECT_EQ (areaHas (image, textArea, Palette::background, 12), on);
    }
}

// A sheet of square cells, all of one colour: six capitals make a row of six boxes 12
// high and 12 wide, exactly the text area (9, 9, 72, 12) of a button 90 x 30.
TEST (ArtButton, GlyphTextFillsTheMiddleOfTheButton)
{
    // The glyph sheet is 41 cells of 10 x 10, one per character of the glyph order in commonJson,
    // all in one colour so that any drawn glyph pixel matches it.
    const auto glyphColour = juce::Colour (0xff00ffff);
    TestArt art;
    art.addJson ("common", commonJson())
        .addPicture ("button", makeStrip (2, 10, 10))
        .addPicture ("glyphs", solidImage (glyphColour, 41 * 10, 10));

    ArtButton button ("AAAAAA");
    button.setSize (90, 30);
    button.setSkin (&art.build());

    const auto image = paintToImage (button);
    SaveOnFailure save { image, "artbutton-glyph-area.png" };

    struct Probe
    {
        int x, y;
        bool glyph;
    };

    // The first five probes sit on the corners and centre of the text area, x 9 to 80 and y 9 to
    // 20. The last four lie one pixel outside each edge, showing that the 10-pixel cells are
    // scaled to 12 x 12 with nothing spilling over.
    const Probe probes[] = { { 9, 9, true }, { 80, 9, true }, { 9, 20, true }, { 80, 20, true }, { 45, 15, true }, { 8, 15, false }, { 81, 15, false }, { 45, 8, false }, { 45, 21, false } };

    for (const auto& probe : probes)
        EXPECT_EQ (isNear (image.getPixelAt (probe.x, probe.y), glyphColour, 8), probe.glyph)
            << probe.x << ", " << probe.y << ": " << image.getPixelAt (probe.x, probe.y).toDisplayString (true);
}

} // namespace
} // namespace qz::test
