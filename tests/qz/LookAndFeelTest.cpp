/*
 * Checks qz::LookAndFeel by drawing into ARGB images and reading pixels back: the palette and its
 * colour-id table, the fonts, the vector knob's geometry and rendering, knob and button art from a
 * skin, toggles, combo-box popups and menu parents. KnobPainter holds a look-and-feel, a slider
 * and the rotary angles. Each knob test adjusts those fields, may point lookAndFeel.skin at a skin
 * built by HandMadeArt, and then calls paint. Skin-art checks compare a pixel with frameColour
 * through coloursMatch, whose last argument is the tolerance. Parameterised suites take their
 * instance names from each case's rowName through RowName, and failed knob renders are written out
 * with saveImage.
 */
#include "EditorTestSupport.h"
#include <cmath>

using namespace qztest;

namespace
{
TEST (Palette, ColourTableOfTheLookAndFeel)
{
    // One expected colour for one JUCE colour id; the table below is checked id by id.
    struct Row
    {
        int colourId;
        juce::Colour colour;
    };

    // A fully transparent colour, expected for both the slider text box's background and its
    // outline.
    const juce::Colour transparent (0x00000000u);
    const Row table[] = {
        { juce::ResizableWindow::backgroundColourId, qz::Palette::background },
        { juce::Slider::rotarySliderFillColourId, qz::Palette::accent },
        { juce::Slider::rotarySliderOutlineColourId, qz::Palette::accentDeep },
        { juce::Slider::thumbColourId, qz::Palette::text },
        { juce::Slider::textBoxTextColourId, qz::Palette::text },
        { juce::Slider::textBoxBackgroundColourId, transparent },
        { juce::Slider::textBoxOutlineColourId, transparent },
        { juce::Label::textColourId, qz::Palette::text },
        { juce::TextButton::buttonColourId, qz::Palette::panel },
        { juce::TextButton::buttonOnColourId, qz::Palette::accent },
        { juce::TextButton::textColourOffId, qz::Palette::text },
        { juce::TextButton::textColourOnId, qz::Palette::background },
        { juce::ToggleButton::textColourId, qz::Palette::text },
        { juce::ToggleButton::tickColourId, qz::Palette::accent },
        { juce::ComboBox::backgroundColourId, qz::Palette::panel },
        { juce::ComboBox::textColourId, qz::Palette::text },
        { juce::ComboBox::outlineColourId, qz::Palette::outline },
        { juce::PopupMenu::backgroundColourId, qz::Palette::panel },
        { juce::PopupMenu::textColourId, qz::Palette::text },
        { juce::PopupMenu::highlightedBackgroundColourId, qz::Palette::accent },
        { juce::PopupMenu::highlightedTextColourId, qz::Palette::background },
    };

    qz::LookAndFeel lookAndFeel;
    // A fresh look-and-feel has no skin, so every lookup below comes from the vector palette.
    EXPECT_EQ (lookAndFeel.skin, nullptr);

    for (const auto& row : table)
    {
        // Labels any failure with the colour id in hex, so the failing row can be found.
        SCOPED_TRACE (juce::String::toHexString (row.colourId).toStdString());
        EXPECT_EQ (lookAndFeel.findColour (row.colourId), row.colour);
    }

    // Every other id keeps JUCE's own.
    juce::LookAndFeel_V4 plain;
    EXPECT_EQ (lookAndFeel.findColour (juce::TextEditor::backgroundColourId), plain.findColour (juce::TextEditor::backgroundColourId));
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::trackColourId), plain.findColour (juce::Slider::trackColourId));
}

// Pins each palette colour to its exact 32-bit ARGB value, all with alpha ff, so a change to the
// palette must be mirrored here.
TEST (Palette, TheNineColours)
{
    struct Row
    {
        const char* name;
        juce::Colour colour;
        juce::uint32 argb;
    };

    const Row palette[] = {
        { "background", qz::Palette::background, 0xff1f1d1bu },
        { "panel", qz::Palette::panel, 0xff2a2724u },
        { "outline", qz::Palette::outline, 0xff4a453fu },
        { "text", qz::Palette::text, 0xfff2e9dcu },
        { "textDim", qz::Palette::textDim, 0xff9a918au },
        { "accent", qz::Palette::accent, 0xffff7a3du },
        { "accentDeep", qz::Palette::accentDeep, 0xff8a4a2au },
        { "good", qz::Palette::good, 0xff7ed07eu },
        { "warn", qz::Palette::warn, 0xffffc857u },
    };

    for (const auto& row : palette)
        EXPECT_EQ (row.colour.getARGB(), row.argb) << row.name;
}

// makeFont gives a plain face and makeBoldFont a bold one, both at the requested height in JUCE's
// default sans-serif typeface.
TEST (Palette, FontsOfTheDefaultTypeface)
{
    const auto plain = qz::makeFont (14.0f);
    const auto bold = qz::makeBoldFont (26.0f);

    EXPECT_FLOAT_EQ (plain.getHeight(), 14.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (bold.getHeight(), 26.0f);
    // The bold font is identified by its style name.
    EXPECT_EQ (bold.getTypefaceStyle(), "Bold");
    EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

// getLabelFont hands back the label's own font (31 in, 31 out), while a slider's text box gets a
// 14-pixel font and centred text.
TEST (LookAndFeel, LabelsAndSliderTextBoxes)
{
    qz::LookAndFeel lookAndFeel;
    juce::Label label;
    label.setFont (juce::Font (31.0f));
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 31.0f) << "a label keeps its own font";

    juce::Slider slider;
    // createSliderTextBox returns a new label that the caller owns, so it is held in a unique_ptr
    // here.
    std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::centred));
}

//==============================================================================
// A knob drawn into a 112 x 112 image, with the slider's default rotary angles.
struct KnobPainter
{
    qz::LookAndFeel lookAndFeel;
    juce::Slider slider;
    int width = 112, height = 112;
    // The default sweep runs from 1.2π to 2.8π, which is 1.6π radians or 288 degrees, so
    // proportion 0.5 lands at 2π, straight up.
    float startAngle = 1.2f * juce::MathConstants<float>::pi;
    float endAngle = 2.8f * juce::MathConstants<float>::pi;

    // Draws the knob at sliderPos (0 to 1) into a fresh cleared image of width by height, so every
    // pixel left unpainted has alpha 0.
    juce::Image paint (float sliderPos)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, width, height, sliderPos, startAngle, endAngle, slider);
        return image;
    }

    // The pixel on the track's centre line at the given proportion of the sweep.
    static juce::Colour onTrack (const juce::Image& image, float proportion, float startAngle, float endAngle)
    {
        // For a 112-pixel image the track's centre line has centre 56 and radius 46.5, matching
        // the geometry test. Angles run clockwise from straight up, so sin gives x and minus cos
        // gives y. At proportion 0.5 of the default sweep the angle is 2π, which gives (56, 9.5)
        // and so pixel (56, 9).
        const auto angle = startAngle + proportion * (endAngle - startAngle);
        const auto x = 56.0f + 46.5f * std::sin (angle);
        const auto y = 56.0f - 46.5f * std::cos (angle);
        // Truncating to whole pixels moves the point by under a pixel, well within the 7-pixel
        // stroke.
        return image.getPixelAt ((int) x, (int) y);
    }
};

// Counts every pixel within tolerance of colour (8 by default). Callers use it both to prove that
// a colour is absent (0) and that it covers a sizeable area.
int countNear (const juce::Image& image, juce::Colour colour, int tolerance = 8)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += coloursMatch (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}

TEST (LookAndFeel, VectorKnobGeometryFor112Pixels)
{
    // The default margin of 6 leaves a knob area of 100 x 100.
    const auto k = qz::LookAndFeel::getVectorKnobGeometry ({ 6.0f, 6.0f, 100.0f, 100.0f });

    // The centre is the middle of the area, 6 + 100 / 2 = 56, and the radius is half of the
    // smaller side, 50.
    EXPECT_FLOAT_EQ (k.centre.x, 56.0f);
    EXPECT_FLOAT_EQ (k.centre.y, 56.0f);
    EXPECT_FLOAT_EQ (k.radius, 50.0f);
    EXPECT_FLOAT_EQ (k.strokeWidth, 7.0f);
    // The expected track radius lies half a stroke inside the rim: 50 − 7 / 2 = 46.5.
    EXPECT_FLOAT_EQ (k.trackRadius, 46.5f);
    EXPECT_NEAR (k.bodyRadius, 36.7f, 1.0e-4f);
    EXPECT_NEAR (k.pointerWidth, 4.404f, 1.0e-4f);
    EXPECT_NEAR (k.pointerLength, 16.515f, 1.0e-4f);
    EXPECT_NEAR (k.bodyRadius - 4.0f, 32.7f, 1.0e-4f) << "the pointer's outer end from the centre";

    // A small knob keeps the minimum stroke and pointer width.
    const auto small = qz::LookAndFeel::getVectorKnobGeometry ({ 0.0f, 0.0f, 30.0f, 40.0f });
    // The radius comes from the smaller side, 30 / 2 = 15, and here the 3-pixel minimums take over
    // for both stroke and pointer width.
    EXPECT_FLOAT_EQ (small.radius, 15.0f);
    EXPECT_FLOAT_EQ (small.strokeWidth, 3.0f);
    EXPECT_FLOAT_EQ (small.pointerWidth, 3.0f);
}

// Knobs too small for their rings: no radius below 0, and no pointer unless the body
// reaches past the pointer's 4-pixel inset (else the bar would start beyond the centre).
TEST (LookAndFeel, SmallVectorKnobsDrawNoPointerOnTheWrongSide)
{
    // Expected ring radii, and whether a pointer is drawn, for a square knob area of the given
    // side.
    struct Case
    {
        float side; // of the knob area
        float trackRadius, bodyRadius;
        bool pointer;
    };
    // The sides step through the point where bodyRadius crosses the 4-pixel inset. At 19 the body
    // radius is 3.8 and there is no pointer; at 20 it is 4.3 and a pointer appears.
    const Case cases[] = {
        { 2.0f, 0.0f, 0.0f, false },  // even the track's centre line would be inside out
        { 10.0f, 3.5f, 0.0f, false }, // the body would be inside out
        { 16.0f, 6.5f, 2.3f, false }, // the pointer would hang below the centre
        { 19.0f, 8.0f, 3.8f, false },
        { 20.0f, 8.5f, 4.3f, true }, // shorter than usual, so as not to pass the centre
        { 22.0f, 9.5f, 5.3f, true },
        { 24.0f, 10.5f, 6.3f, true },
        { 30.0f, 13.5f, 9.3f, true },
    };

    // The pointer is the only thing drawn in a colour this blue.
    const auto isPointer = [] (juce::Colour c) { return c.getAlpha() > 0 && c.getBlue() > 0x70; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.side);
        const auto k = qz::LookAndFeel::getVectorKnobGeometry ({ 6.0f, 6.0f, c.side, c.side });
        EXPECT_NEAR (k.trackRadius, c.trackRadius, 1.0e-4f);
        EXPECT_NEAR (k.bodyRadius, c.bodyRadius, 1.0e-4f);
        // A pointer length is never negative, even where no pointer is drawn.
        EXPECT_GE (k.pointerLength, 0.0f);
        EXPECT_EQ (k.drawsPointer, c.pointer);

        // At the top of the default sweep the pointer stands upright above the centre.
        KnobPainter knob;
        // Six pixels of default margin on each side make the knob area exactly side by side.
        knob.width = knob.height = (int) c.side + 12;
        const auto image = knob.paint (0.5f);
        // topmost starts below the image and bottommost above it, so both stay at these values
        // when no pointer pixel is found.
        int pointerPixels = 0, topmost = image.getHeight(), bottommost = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (isPointer (image.getPixelAt (x, y)))
                {
                    ++pointerPixels;
                    topmost = juce::jmin (topmost, y);
                    bottommost = juce::jmax (bottommost, y);
                }

        // (A pointer cut to under a pixel may leave no pixel strong enough to count.)
        if (! c.pointer)
        {
            EXPECT_EQ (pointerPixels, 0);
        }
        else if (k.pointerLength >= 1.0f)
        {
            // At side 20 the outer end is 4.3 − 4 = 0.3 from the centre, so the pointer is under a
            // pixel long and this check is skipped there.
            EXPECT_GT (pointerPixels, 0);
        }

        // Its inner end stops at the centre, never past it.
        if (c.pointer)
        {
            // The length may not exceed the distance from the centre to the outer end, bodyRadius
            // − 4, with 1e-4 of float slack.
            EXPECT_LE (k.pointerLength, k.bodyRadius - 4.0f + 1.0e-4f);
            // bottommost is a row index; staying below centre.y + 1 means no pixel reaches below
            // the centre row.
            EXPECT_LT ((float) bottommost, k.centre.y + 1.0f);
        }

        // Its outer end, a pixel or more above the centre where that shows in whole pixels.
        if (c.pointer && k.bodyRadius - 4.0f >= 2.0f)
        {
            // This check is skipped where the outer end is under 2 pixels out. For example, side
            // 22 gives 5.3 − 4 = 1.3 and is not checked here.
            EXPECT_LT ((float) topmost, k.centre.y - 1.0f);
        }
    }
}

// At value 0 the arc is empty and at value 1 it fills the sweep. At 0.5 it covers only the first
// half: accent marks the value arc and accentDeep the unlit track.
TEST (LookAndFeel, VectorKnobValueArcFollowsTheValue)
{
    KnobPainter knob;
    const auto atZero = knob.paint (0.0f);
    const auto atHalf = knob.paint (0.5f);
    const auto atOne = knob.paint (1.0f);
    const auto s = knob.startAngle, e = knob.endAngle;

    // All checks are folded into one flag so that the three renders can be saved together when any
    // of them fails. Points 0.02 and 0.98 probe the two ends of the full arc.
    const auto ok = countNear (atZero, qz::Palette::accent) == 0
                    && coloursMatch (KnobPainter::onTrack (atZero, 0.5f, s, e), qz::Palette::accentDeep)
                    && coloursMatch (KnobPainter::onTrack (atHalf, 0.25f, s, e), qz::Palette::accent)
                    && coloursMatch (KnobPainter::onTrack (atHalf, 0.75f, s, e), qz::Palette::accentDeep)
                    && countNear (atOne, qz::Palette::accentDeep) == 0
                    && coloursMatch (KnobPainter::onTrack (atOne, 0.02f, s, e), qz::Palette::accent)
                    && coloursMatch (KnobPainter::onTrack (atOne, 0.98f, s, e), qz::Palette::accent);

    // Body and pointer: the body colour beside the centre, the pointer's bar above it at p 0.5
    // (the top of the default sweep).
    const auto bodyOk = coloursMatch (atHalf.getPixelAt (40, 56), qz::Palette::panel)
                        && coloursMatch (atHalf.getPixelAt (56, 30), qz::Palette::text, 12);

    // The renders are saved before the expectations report the failure, so a failing run leaves
    // the pictures behind.
    if (! ok || ! bodyOk)
    {
        saveImage (atZero, "failed-vector-knob-0.png");
        saveImage (atHalf, "failed-vector-knob-half.png");
        saveImage (atOne, "failed-vector-knob-1.png");
    }

    EXPECT_TRUE (ok);
    EXPECT_TRUE (bodyOk);
}

// Disabling the slider turns the value arc to textDim and the track to outline. Body and pointer
// keep their enabled colours, and no accent pixel remains.
TEST (LookAndFeel, DisabledVectorKnobDimsTrackAndArcOnly)
{
    KnobPainter knob;
    knob.slider.setEnabled (false);
    const auto image = knob.paint (0.5f);
    const auto s = knob.startAngle, e = knob.endAngle;

    // (40, 56) is 16 pixels left of the centre, inside the 36.7 body radius but off the upright
    // pointer. (56, 30) is 26 pixels up, between the pointer's outer end at 32.7 and its inner end
    // near 32.7 − 16.5 = 16.2.
    const auto ok = coloursMatch (KnobPainter::onTrack (image, 0.25f, s, e), qz::Palette::textDim)
                    && coloursMatch (KnobPainter::onTrack (image, 0.75f, s, e), qz::Palette::outline)
                    && coloursMatch (image.getPixelAt (40, 56), qz::Palette::panel)
                    && coloursMatch (image.getPixelAt (56, 30), qz::Palette::text, 12)
                    && countNear (image, qz::Palette::accent) == 0;

    if (! ok)
        saveImage (image, "failed-vector-knob-disabled.png");

    EXPECT_TRUE (ok);
}

TEST (LookAndFeel, KnobMarginFromTheSliderProperty)
{
    KnobPainter knob;
    // The margin is read from the slider's properties; 20 leaves a 72 x 72 knob area with radius
    // 36.
    knob.slider.getProperties().set ("qzKnobMargin", 20);
    const auto image = knob.paint (1.0f);

    // Radius 36 now: the track's old centre line is empty, the new one is lit.
    EXPECT_EQ (image.getPixelAt (56, 56 - 47).getAlpha(), 0);
    EXPECT_TRUE (coloursMatch (image.getPixelAt (56, 56 - 34), qz::Palette::accent));
}

//==============================================================================
struct KnobStripCase
{
    const char* rowName;
    int frameCount;
    float sliderPos;
    int expectedFrame;
};

// An empty fixture whose only role is to bind KnobStripCase to TEST_P.
class KnobStripTest : public ::testing::TestWithParam<KnobStripCase>
{
};

TEST_P (KnobStripTest, PicksTheFrameOfTheValue)
{
    const auto& row = GetParam();
    HandMadeArt art;
    art.addImage ("dial", makeStrip (row.frameCount, 8, 8));
    // The frames entry tells the skin how many frames the dial image holds.
    art.addJson ("{ \"frames\": { \"dial\": " + juce::String (row.frameCount) + " } }");
    auto skin = art.makeSkin();

    KnobPainter knob;
    knob.lookAndFeel.skin = &skin;
    // qzKnobArt names the skin image to draw in place of the vector knob.
    knob.slider.getProperties().set ("qzKnobArt", "dial");

    // The expected frames fit rounding sliderPos × (frameCount − 1). So 0.3 × 63 = 18.9 gives 19,
    // 0.25 × 1 gives 0, and 1.0 × 63 gives the last frame, 63.
    EXPECT_EQ (qz::LookAndFeel::pickKnobFrame (row.frameCount, row.sliderPos), row.expectedFrame);
    const auto image = knob.paint (row.sliderPos);
    // The frame fills the knob area, so the centre pixel shows its colour, while (3, 3) lies in
    // the 6-pixel margin.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (56, 56), frameColour (row.expectedFrame), 1));
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0) << "nothing in the margin";
    EXPECT_EQ (countNear (image, qz::Palette::accentDeep), 0) << "no vector track over the art";
}

INSTANTIATE_TEST_SUITE_P (LookAndFeel, KnobStripTest,
                          ::testing::Values (KnobStripCase { "sixtyFourAt0_3", 64, 0.3f, 19 },
                                             KnobStripCase { "sixtyFourAtZero", 64, 0.0f, 0 },
                                             KnobStripCase { "sixtyFourAtOne", 64, 1.0f, 63 },
                                             // 0.5 rounds half to even: frame 2 of 0..4.
                                             KnobStripCase { "fiveAtHalf", 5, 0.5f, 2 },
                                             KnobStripCase { "twoAtQuarter", 2, 0.25f, 0 }),
                          RowName());

// A strip's veil covers the whole 100 x 68 knob area. Point (8, 8) is outside the centred 68-pixel
// square, yet it is still veiled.
TEST (LookAndFeel, DisabledKnobStripIsVeiledOverTheWholeKnobArea)
{
    // No qzKnobArt is set, so the image named knob is the one expected to be drawn.
    HandMadeArt art;
    art.addImage ("knob", makeStrip (4, 8, 8));
    art.addJson (R"({ "frames": { "knob": 4 } })");
    auto skin = art.makeSkin();

    KnobPainter knob;
    knob.width = 112;
    knob.height = 80;
    knob.lookAndFeel.skin = &skin;
    knob.slider.setEnabled (false);
    const auto image = knob.paint (0.0f);

    // The expected veil is background at 55 % alpha laid over the colour of frame 0.
    const auto veiled = frameColour (0).overlaidWith (qz::Palette::background.withAlpha (0.55f));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (8, 8), veiled, 2)) << "a corner of the knob area";
    EXPECT_TRUE (coloursMatch (image.getPixelAt (56, 40), veiled, 2));
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
}

// A picture whose top half is red and bottom half blue, turned by the knob's angle.
juce::Image makeDialPicture()
{
    juce::Image picture (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (picture);
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, 40, 20);
    g.setColour (juce::Colours::blue);
    g.fillRect (0, 20, 40, 20);
    return picture;
}

struct RotatedKnobCase
{
    const char* rowName;
    const char* framesJson; // the descriptions, or null for none
};

class RotatedKnobTest : public ::testing::TestWithParam<RotatedKnobCase>
{
};

// With no frames entry, or with 1 or 0 frames, the knob image is expected to be one picture
// rotated by the value's angle rather than a strip.
TEST_P (RotatedKnobTest, TurnsThePictureWithTheValue)
{
    const auto& row = GetParam();
    HandMadeArt art;
    art.addImage ("knob", makeDialPicture());

    if (row.framesJson != nullptr)
        art.addJson (row.framesJson);

    auto skin = art.makeSkin();
    KnobPainter knob;
    knob.lookAndFeel.skin = &skin;
    // A sweep from 0 to π makes the angle π × sliderPos.
    knob.startAngle = 0.0f;
    knob.endAngle = juce::MathConstants<float>::pi;

    // Half way is a quarter turn clockwise: the red half now points right.
    const auto image = knob.paint (0.5f);
    // (90, 56) is 34 pixels right of the centre and (20, 56) is 36 pixels left, both inside the
    // knob area.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (90, 56), juce::Colours::red, 2));
    EXPECT_TRUE (coloursMatch (image.getPixelAt (20, 56), juce::Colours::blue, 2));

    // At value 0 there is no rotation, so the red half stays above the centre.
    const auto upright = knob.paint (0.0f);
    EXPECT_TRUE (coloursMatch (upright.getPixelAt (56, 20), juce::Colours::red, 2));
}

INSTANTIATE_TEST_SUITE_P (LookAndFeel, RotatedKnobTest,
                          ::testing::Values (RotatedKnobCase { "noFrameEntry", nullptr },
                                             RotatedKnobCase { "oneFrame", R"({ "frames": { "knob": 1 } })" },
                                             RotatedKnobCase { "zeroFrames", R"({ "frames": { "knob": 0 } })" }),
                          RowName());

// Unlike a strip, a rotated picture is veiled only over its centred square.
TEST (LookAndFeel, DisabledRotatedKnobIsVeiledOnlyOverTheSquare)
{
    HandMadeArt art;
    art.addImage ("knob", makeDialPicture());
    auto skin = art.makeSkin();

    KnobPainter knob;
    knob.width = 112;
    knob.height = 80; // knob area 100 x 68: the square is 68 wide, from x 22 to 90
    knob.startAngle = 0.0f;
    knob.endAngle = juce::MathConstants<float>::pi;
    knob.lookAndFeel.skin = &skin;
    knob.slider.setEnabled (false);
    const auto image = knob.paint (0.0f);

    EXPECT_TRUE (coloursMatch (image.getPixelAt (56, 20), juce::Colours::red.overlaidWith (qz::Palette::background.withAlpha (0.55f)), 2));
    EXPECT_EQ (image.getPixelAt (12, 40).getAlpha(), 0) << "left of the square, inside the knob area";
    EXPECT_TRUE (coloursMatch (image.getPixelAt (24, 8), juce::Colours::red.overlaidWith (qz::Palette::background.withAlpha (0.55f)), 2))
        << "a corner of the square";
}

// The knob falls back to vectors in two cases: when the named strip would have frames under a
// pixel wide, and when qzKnobArt names an image the skin lacks. Over 100 accent pixels at value 1
// show that the vector arc was drawn.
TEST (LookAndFeel, KnobArtMissingOrUndrawableFallsBackToVectors)
{
    HandMadeArt art;
    art.addImage ("knob", makeStrip (200, 1, 8)); // narrower frames than a pixel at 300 frames
    art.addJson (R"({ "frames": { "knob": 300 } })");
    auto skin = art.makeSkin();

    KnobPainter knob;
    knob.lookAndFeel.skin = &skin;
    EXPECT_GT (countNear (knob.paint (1.0f), qz::Palette::accent), 100);

    knob.slider.getProperties().set ("qzKnobArt", "nothing");
    EXPECT_GT (countNear (knob.paint (1.0f), qz::Palette::accent), 100);
}

//==============================================================================
struct ButtonFrameCase
{
    const char* rowName;
    int frameCount;
    bool down, toggled, highlighted;
    int expectedFrame;
};

class ButtonFrameTest : public ::testing::TestWithParam<ButtonFrameCase>
{
};

TEST_P (ButtonFrameTest, DrawsTheFrameOfTheButtonsState)
{
    const auto& row = GetParam();
    HandMadeArt art;
    art.addImage ("button", makeStrip (row.frameCount, 10, 10));

    // Two frames need no frames entry; the bare image is expected to be read as a two-frame strip.
    if (row.frameCount != 2)
        art.addJson ("{ \"frames\": { \"button\": " + juce::String (row.frameCount) + " } }");

    auto skin = art.makeSkin();
    qz::LookAndFeel lookAndFeel;
    lookAndFeel.skin = &skin;

    juce::TextButton button ("b");
    button.setSize (40, 20);
    // The toggle state is set without notification, so no listener runs.
    button.setToggleState (row.toggled, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    // The green colour passed in is not what shows; only the frame's colour is checked.
    lookAndFeel.drawButtonBackground (g, button, juce::Colours::green, row.highlighted, row.down);

    EXPECT_TRUE (coloursMatch (image.getPixelAt (20, 10), frameColour (row.expectedFrame), 1));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "drawn inside a 1-pixel inset";
    // pickButtonFrame treats down or toggled as on. With 2 frames it gives 0 off and 1 on, and
    // hover changes nothing. With 3 frames it gives 2 for hover only while off, and on wins over
    // hover. With 1 frame it gives 0.
    EXPECT_EQ (qz::LookAndFeel::pickButtonFrame (row.frameCount, row.down || row.toggled, row.highlighted), row.expectedFrame);
}

INSTANTIATE_TEST_SUITE_P (LookAndFeel, ButtonFrameTest,
                          ::testing::Values (ButtonFrameCase { "twoFramesOff", 2, false, false, false, 0 },
                                             ButtonFrameCase { "twoFramesHoverChangesNothing", 2, false, false, true, 0 },
                                             ButtonFrameCase { "twoFramesPressed", 2, true, false, false, 1 },
                                             ButtonFrameCase { "twoFramesToggled", 2, false, true, true, 1 },
                                             ButtonFrameCase { "threeFramesHover", 3, false, false, true, 2 },
                                             ButtonFrameCase { "threeFramesPressedAndHovered", 3, true, false, true, 1 },
                                             ButtonFrameCase { "threeFramesToggledAndHovered", 3, false, true, true, 1 },
                                             ButtonFrameCase { "oneFrameToggled", 1, false, true, false, 0 }),
                          RowName());

// Vector buttons ignore the given colour. They use panel, brightened by 0.08 on hover and darkened
// by 0.2 when down, and accent when toggled.
TEST (LookAndFeel, VectorButtonColours)
{
    qz::LookAndFeel lookAndFeel;
    juce::TextButton button ("b");
    button.setSize (40, 20);

    const auto paint = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::green, highlighted, down);
        return image.getPixelAt (20, 10);
    };

    EXPECT_TRUE (coloursMatch (paint (false, false), qz::Palette::panel, 1));
    EXPECT_TRUE (coloursMatch (paint (true, false), qz::Palette::panel.brighter (0.08f), 1));
    EXPECT_TRUE (coloursMatch (paint (true, true), qz::Palette::panel.darker (0.2f), 1));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (coloursMatch (paint (false, false), qz::Palette::accent, 1));
}

//==============================================================================
struct ToggleCase
{
    const char* rowName;
    bool withPanel;
    bool toggled;
    bool highlighted;
    int expectedFrame;
    bool expectText;
};

class ToggleArtTest : public ::testing::TestWithParam<ToggleCase>
{
};

// Frame 0 of a toggle strip is off and frame 1 is on. Hover lays text colour at 8 % alpha over the
// frame, and the label is written only when the skin has no panel image.
TEST_P (ToggleArtTest, DrawsFrameSheenAndText)
{
    const auto& row = GetParam();
    HandMadeArt art;
    art.addImage ("toggle", makeStrip (2, 20, 20));

    if (row.withPanel)
        art.addImage ("panel", juce::Image (juce::Image::RGB, 72, 54, true));

    auto skin = art.makeSkin();
    qz::LookAndFeel lookAndFeel;
    lookAndFeel.skin = &skin;

    juce::ToggleButton toggle ("WIDE");
    toggle.setSize (120, 60);
    toggle.setToggleState (row.toggled, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 120, 60, true);
    juce::Graphics g (image);
    lookAndFeel.drawToggleButton (g, toggle, row.highlighted, false);

    auto expected = frameColour (row.expectedFrame);

    if (row.highlighted)
        expected = expected.overlaidWith (qz::Palette::text.withAlpha (0.08f));

    // (5, 5) is a corner away from the text, so it shows the frame, plus the sheen when hovered.
    EXPECT_TRUE (coloursMatch (image.getPixelAt (5, 5), expected, 2));
    // The text goes into the middle 40 % of the height, in the plain font (no glyph sheet).
    EXPECT_EQ (countNear (image, qz::Palette::text, 40) > 10, row.expectText);
}

INSTANTIATE_TEST_SUITE_P (LookAndFeel, ToggleArtTest,
                          ::testing::Values (ToggleCase { "offWithoutPanelShowsText", false, false, false, 0, true },
                                             ToggleCase { "onWithoutPanelShowsText", false, true, false, 1, true },
                                             ToggleCase { "onWithPanelHasNoText", true, true, false, 1, false },
                                             ToggleCase { "hoveredGetsASheen", true, false, true, 0, false }),
                          RowName());

// Without art a toggle draws like a TextButton. A lit one fills with accent and writes its text in
// background, with no text-coloured pixels at all.
TEST (LookAndFeel, VectorToggleIsAButtonWithItsText)
{
    qz::LookAndFeel lookAndFeel;
    juce::ToggleButton toggle ("ON AIR");
    toggle.setSize (120, 30);
    toggle.setToggleState (true, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 120, 30, true);
    juce::Graphics g (image);
    lookAndFeel.drawToggleButton (g, toggle, false, false);

    EXPECT_TRUE (coloursMatch (image.getPixelAt (4, 15), qz::Palette::accent, 1));
    EXPECT_GT (countNear (image, qz::Palette::background, 40), 10) << "the text on a lit toggle";
    EXPECT_EQ (countNear (image, qz::Palette::text, 40), 0);
}

//==============================================================================
struct ComboCase
{
    const char* rowName;
    bool insideEditor;
    int editorHeight;
    int expectedItemThatMustBeVisible;
};

class ComboPopupTest : public ::testing::TestWithParam<ComboCase>
{
};

// The popup opens from the first item when the whole list fits in the editor's height, and
// otherwise at the selected id, 7. A box outside any editor also gets 7.
TEST_P (ComboPopupTest, OpensFromTheFirstItemWhenTheListFits)
{
    const auto& row = GetParam();
    // An editor without art, 400 wide and as tall as the row asks.
    SizedEditor<> sized (ArtSet::none, 400, row.editorHeight);
    auto& editor = sized.editor;

    juce::Component holder;
    juce::ComboBox box;
    holder.addAndMakeVisible (box);

    // Only in this case is the box inside an editor; otherwise holder has no parent.
    if (row.insideEditor)
        editor.addAndMakeVisible (holder);

    for (int id = 1; id <= 10; ++id)
        box.addItem ("Item " + juce::String (id), id);

    box.setSelectedId (7, juce::dontSendNotification);
    box.setSize (120, 24);

    juce::Label label;
    label.setSize (120, 20); // 10 items x 20 + 2 x 2 border + 8 = 212 pixels

    qz::LookAndFeel lookAndFeel;
    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);

    // The 212-pixel list fits an editor 244 high but not one 243 high, so the cut-off lies between
    // those heights.
    EXPECT_EQ (options.getItemThatMustBeVisible(), row.expectedItemThatMustBeVisible);
    EXPECT_EQ (options.getTargetComponent(), &box);
    // The minimum width follows the box's 120 pixels, and the item height follows the label's 20.
    EXPECT_EQ (options.getMinimumWidth(), 120);
    EXPECT_EQ (options.getStandardItemHeight(), 20);
}

INSTANTIATE_TEST_SUITE_P (LookAndFeel, ComboPopupTest,
                          ::testing::Values (ComboCase { "fitsIn244", true, 244, 0 },
                                             ComboCase { "tooLowAt243", true, 243, 7 },
                                             ComboCase { "outsideAnyEditor", false, 900, 7 }),
                          RowName());

// A menu gets the enclosing editor as its parent, found from a target inside it or from the editor
// as target. A target outside any editor, or no target at all, gives nullptr.
TEST (LookAndFeel, MenusOpenInsideTheEditor)
{
    TestProcessor processor;
    BareEditor editor (processor, ArtSet::none);
    // elsewhere and chosenParent are never added to the editor.
    juce::Component holder, control, elsewhere, chosenParent;
    editor.addAndMakeVisible (holder);
    holder.addAndMakeVisible (control);

    qz::LookAndFeel lookAndFeel;
    juce::PopupMenu::Options options;

    // Each with… call returns a new Options, so options itself still has no target for the empty
    // case below.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options.withTargetComponent (&control)), &editor);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options.withTargetComponent (&editor)), &editor);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options.withTargetComponent (&elsewhere)), nullptr);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options), nullptr);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options.withTargetComponent (&control).withParentComponent (&chosenParent)), &chosenParent)
        << "a parent already named is kept";
}
} // namespace
