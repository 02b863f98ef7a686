// The panel kept at the size it has on screen: the same pixels as drawing the picture
// straight, kept between paints, made again when the window's size or the screen's pixel
// scale changes, and dropped with the decoded art.

#include "EditorTestSupport.h"

using namespace qztest;

namespace
{
// Fine detail that shows any shift or change of resampling: seeded noise under thin
// stripes, drawn at the picture's density. The lettering is half transparent.
juce::Image makeTexture (int width, int height, int density, bool translucent)
{
    juce::Image image (juce::Image::ARGB, width * density, height * density, true);
    juce::Random random (8392829 + density);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) (translucent ? random.nextInt (256) : 255)));

    juce::Graphics g (image);
    g.setColour (juce::Colours::white.withAlpha (translucent ? 0.5f : 1.0f));

    for (int x = 0; x < image.getWidth(); x += 5)
        g.fillRect (x, 0, 1, image.getHeight());

    return image;
}

struct Difference
{
    int largest = 0;
    juce::Point<int> where;
};

// The largest difference of any channel between two images of one size.
Difference compareImages (const juce::Image& a, const juce::Image& b)
{
    Difference difference;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto largest = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                             std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));

            if (largest > difference.largest)
                difference = { largest, { x, y } };
        }
    }

    return difference;
}

// What drawing the pictures straight into the area gives, over the editor's background.
juce::Image drawStraight (juce::Point<int> imageSize, float physicalScale, juce::Rectangle<int> area, float imageScale,
                          std::initializer_list<qz::ArtImage*> pictures)
{
    juce::Image image (juce::Image::ARGB, imageSize.x, imageSize.y, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (physicalScale));
    g.fillAll (qz::Palette::background);

    for (auto* picture : pictures)
        if (picture != nullptr)
            g.drawImage (picture->getImageForScale (imageScale), area.toFloat(), juce::RectanglePlacement::stretchToFit, false);

    return image;
}

// Within rounding: the kept pixels are premultiplied and blended once more (translucent
// art and the area's antialiased edges), and their sub-pixel positions come from another
// float sum, so a channel may differ by a few steps of 255. A shift by half a pixel or
// another resampling differs by far more on this art.
constexpr int tolerance = 4;

struct KeptArtCase
{
    const char* rowName;
    juce::Rectangle<int> area; // component pixels, over pictures of 180 x 135 design pixels
    float physicalScale;
    bool lettering;
    bool sharesThePicture; // the picture already covers the area pixel for pixel
    bool opaquePanel = false; // a panel without alpha channel, as an opaque PNG decodes
};

void PrintTo (const KeptArtCase& row, std::ostream* os) { *os << row.rowName; }

class ScreenSizedArtTest : public ::testing::TestWithParam<KeptArtCase>
{
};

TEST_P (ScreenSizedArtTest, GivesThePixelsOfDrawingThePicturesStraight)
{
    const auto& row = GetParam();
    HandMadeArt art;
    const auto panelFormat = row.opaquePanel ? juce::Image::RGB : juce::Image::ARGB;
    auto& panel = art.addImage ("panel", makeTexture (180, 135, 1, false).convertedToFormat (panelFormat),
                                makeTexture (180, 135, 2, false).convertedToFormat (panelFormat));
    auto& lettering = art.addImage ("lettering", makeTexture (180, 135, 1, true), makeTexture (180, 135, 2, true));
    auto* letteringOrNone = row.lettering ? &lettering : nullptr;

    const auto imageScale = row.physicalScale * (float) row.area.getWidth() / 180.0f;
    const juce::Point<int> size (juce::roundToInt ((float) (row.area.getRight() + 3) * row.physicalScale),
                                 juce::roundToInt ((float) (row.area.getBottom() + 3) * row.physicalScale));

    qz::ScreenSizedArt kept;
    juce::Image image (juce::Image::ARGB, size.x, size.y, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (row.physicalScale));
        g.fillAll (qz::Palette::background);
        kept.draw (g, row.area, imageScale, { &panel, letteringOrNone });
    }

    const auto expected = drawStraight (size, row.physicalScale, row.area, imageScale, { &panel, letteringOrNone });
    const auto difference = compareImages (image, expected);
    EXPECT_LE (difference.largest, tolerance) << "at physical pixel " << difference.where.toString();
    EXPECT_EQ (kept.getKeptImage() == panel.getImageForScale (imageScale), row.sharesThePicture);

    if (HasFailure())
    {
        saveImage (image, juce::String ("failed-kept-art-") + row.rowName + ".png");
        saveImage (expected, juce::String ("failed-kept-art-") + row.rowName + "-expected.png");
    }
}

INSTANTIATE_TEST_SUITE_P (ScreenSizedArt, ScreenSizedArtTest,
                          ::testing::Values (KeptArtCase { "oneToOne", { 0, 0, 180, 135 }, 1.0f, false, true },
                                             KeptArtCase { "twiceOnAScreenOfTwo", { 0, 0, 180, 135 }, 2.0f, false, true },
                                             KeptArtCase { "twiceDownToOneAndAHalf", { 0, 0, 180, 135 }, 1.5f, false, false },
                                             KeptArtCase { "twiceUpToThree", { 0, 0, 180, 135 }, 3.0f, false, false },
                                             KeptArtCase { "scale1_4", { 7, 5, 252, 189 }, 1.0f, false, false },
                                             KeptArtCase { "scale1_4OnAScreenOfOneAndAHalf", { 7, 5, 252, 189 }, 1.5f, false, false },
                                             // An odd offset at 1.5 starts the area half way into a physical pixel.
                                             KeptArtCase { "halfPixelOffset", { 1, 3, 181, 136 }, 1.5f, false, false },
                                             KeptArtCase { "opaqueScale1_4", { 7, 5, 252, 189 }, 1.0f, false, false, true },
                                             KeptArtCase { "opaqueOnWholePixelsOfOneAndAHalf", { 2, 4, 180, 136 }, 1.5f, false, false, true },
                                             KeptArtCase { "opaqueHalfPixelOffset", { 1, 3, 181, 136 }, 1.5f, false, false, true },
                                             KeptArtCase { "withLetteringOneToOne", { 0, 0, 180, 135 }, 1.0f, true, false },
                                             KeptArtCase { "withLetteringHalfPixelOffset", { 1, 3, 181, 136 }, 1.5f, true, false },
                                             KeptArtCase { "withLetteringOnAScreenOfThree", { 4, 2, 200, 150 }, 3.0f, true, false }),
                          RowName());

// The editor's panel through window sizes and screens one after another, each paint
// against the panel drawn straight: a kept panel of a former size or screen would show.
TEST (ScreenSizedArt, EditorPanelFollowsEveryResizeAndScreen)
{
    struct Step
    {
        int width, height;
        float physicalScale;
    };
    const Step steps[] = {
        { 1008, 756, 1.0f },
        { 1008, 756, 1.5f }, // moved to another screen
        { 1080, 810, 1.5f }, // resized there
        { 720, 540, 2.0f },
        { 723, 540, 1.5f }, // letterboxed by one pixel: a half-pixel offset on this screen
        { 1440, 1080, 1.0f },
        { 1000, 601, 3.0f },
        { 1080, 810, 1.0f },
    };

    TestProcessor processor;
    BareEditor editor (processor, ArtSet::panelOnly);
    auto* panel = editor.getSkin().panel;
    ASSERT_NE (panel, nullptr);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.width) + " x " + juce::String (step.height) + " at " + juce::String (step.physicalScale));
        editor.setSize (step.width, step.height);
        editor.settleSize();
        const auto image = paintToImage (editor, step.physicalScale);

        const auto imageScale = step.physicalScale * editor.getDesignScale();
        const auto expected = drawStraight ({ image.getWidth(), image.getHeight() }, step.physicalScale, editor.getDesignArea(), imageScale, { panel });
        const auto difference = compareImages (image, expected);
        EXPECT_LE (difference.largest, tolerance) << "at physical pixel " << difference.where.toString();

        if (difference.largest > tolerance)
            saveImage (image, "failed-kept-panel-" + std::to_string (step.width) + "-" + std::to_string (step.physicalScale) + ".png");
    }
}

// Paints copy the kept panel, so a change to the decoded picture shows only once the kept
// one is made again: after a resize, on another screen, and after the art was released.
TEST (ScreenSizedArt, EditorKeepsThePanelUntilSizeOrScreenChanges)
{
    TestProcessor processor;
    BareEditor editor (processor, ArtSet::panelOnly);
    editor.setSize (1008, 756); // the 2x panel at 0.7
    editor.settleSize();
    auto* panel = editor.getSkin().panel;
    ASSERT_NE (panel, nullptr);

    const auto centreAt = [&] (float physicalScale) {
        const auto image = paintToImage (editor, physicalScale);
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    };
    const auto paintDecodedPanel = [&] (juce::Colour colour) {
        auto decoded = panel->getImageForScale (2.0f); // the store's own picture, shared
        juce::Graphics g (decoded);
        g.fillAll (colour);
    };

    const auto original = centreAt (1.0f);
    ASSERT_NE (original, juce::Colours::magenta);

    paintDecodedPanel (juce::Colours::magenta);
    EXPECT_EQ (centreAt (1.0f), original) << "a paint resampled the panel again";

    editor.setSize (1080, 810);
    editor.settleSize();
    EXPECT_EQ (centreAt (1.0f), juce::Colours::magenta) << "the panel of the former size was kept";

    paintDecodedPanel (juce::Colours::cyan);
    EXPECT_EQ (centreAt (1.0f), juce::Colours::magenta);
    EXPECT_EQ (centreAt (1.25f), juce::Colours::cyan) << "the panel of the former screen was kept";

    editor.releaseArtImages(); // decoded again from the embedded bytes
    const auto expected = drawStraight ({ 1350, 1013 }, 1.25f, editor.getDesignArea(), 1.25f * editor.getDesignScale(), { panel });
    EXPECT_TRUE (coloursMatch (centreAt (1.25f), expected.getPixelAt (675, 506), tolerance));
}
// During a live resize each size gets a quick copy of the panel's nearest pixels, kept for
// the paints at that size; once the size settles the resampled panel replaces it.
TEST (ScreenSizedArt, WhileResizingThePanelIsCopiedQuicklyUntilTheSizeSettles)
{
    TestProcessor processor;
    BareEditor editor (processor, ArtSet::panelOnly);
    auto* panel = editor.getSkin().panel;
    ASSERT_NE (panel, nullptr);

    // A small window, the panel at a third of its design size and then a little less: its
    // text and fine lines tell nearest pixels from resampled ones on every screen.
    for (const auto physicalScale : { 1.0f, 1.5f, 2.0f, 3.0f })
    {
        SCOPED_TRACE (physicalScale);
        editor.setSize (240, 180);
        ASSERT_TRUE (editor.isResizing());
        editor.setSize (224, 168);
        const auto quick = paintToImage (editor, physicalScale);
        const auto expected = drawStraight ({ quick.getWidth(), quick.getHeight() }, physicalScale, editor.getDesignArea(),
                                            physicalScale * editor.getDesignScale(), { panel });

        // Pixels of the picture's own, not blends of neighbours: on this fine detail far
        // from the resampled panel somewhere.
        const auto difference = compareImages (quick, expected);
        EXPECT_GT (difference.largest, tolerance) << "the panel was resampled during the resize";

        const auto again = paintToImage (editor, physicalScale);
        EXPECT_EQ (compareImages (again, quick).largest, 0) << "the quick copy was not kept for the size";

        editor.settleSize();
        EXPECT_FALSE (editor.isResizing());
        const auto settled = paintToImage (editor, physicalScale);
        const auto settledDifference = compareImages (settled, expected);
        EXPECT_LE (settledDifference.largest, tolerance) << "at physical pixel " << settledDifference.where.toString();
    }
}

// The size settles by itself once no resize has come for a moment.
TEST (ScreenSizedArt, TheSizeSettlesWithoutAnotherResize)
{
    TestProcessor processor;
    BareEditor editor (processor, ArtSet::panelOnly);
    editor.setSize (1008, 756);
    ASSERT_TRUE (editor.isResizing());

    // A hang guard, not a measure of time: the settling timer runs on the message loop.
    for (int i = 0; i < 500 && editor.isResizing(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_FALSE (editor.isResizing());
}
} // namespace
