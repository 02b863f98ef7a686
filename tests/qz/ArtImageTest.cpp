/*
 * Tests ArtImage, a picture held as encoded bytes at up to three pixel densities and decoded only
 * when needed. DensityFixture registers solid PNGs with one colour per density, so a drawn pixel
 * reveals which density pickScaleIndex chose. The tests check that each wanted density is decoded
 * once, and that releaseImages drops decoded pictures while keeping the sources. They also check
 * how drawImage, drawFrame and drawRotated place a density in an area, and that each returns false
 * and leaves the canvas untouched when nothing can be drawn.
 */
#include <gtest/gtest.h>
#include "ArtFixtures.h"

using qz::test::argbAt;
using qz::test::encodePng;
using qz::test::makeFilledImage;
using qz::test::saveTestImage;

namespace
{
// Each density of a fixture picture has its own colour, so a drawing shows which was used.
const juce::Colour densityColours[] = { juce::Colours::transparentBlack,
                                        juce::Colour (0xffff0000),
                                        juce::Colour (0xff00ff00),
                                        juce::Colour (0xff0000ff) };

// A picture of 4 x 3 design pixels with the given densities present, each density's file
// encoded once and kept alive by the fixture.
struct DensityFixture
{
    // The PNG bytes stay alive in files because setSource records their address, as the invariant
    // test shows by comparing the pointer.
    explicit DensityFixture (const std::vector<int>& densities)
    {
        for (auto density : densities)
        {
            files[(size_t) density] = encodePng (makeFilledImage (4 * density, 3 * density, densityColours[density]));
            image.setSource (density, files[(size_t) density].getData(), (int) files[(size_t) density].getSize());
        }
    }

    // Counts the densities whose decoded picture is valid, used to show that picking a density or
    // failing to draw decodes nothing.
    int decodedCount() const
    {
        int count = 0;

        for (const auto& source : image.sources)
            count += source.image.isValid() ? 1 : 0;

        return count;
    }

    std::array<juce::MemoryBlock, 4> files;
    qz::ArtImage image;
};

//==============================================================================
struct DensityCase
{
    const char* rowName;
    std::vector<int> present;
    float imageScale;
    // 0 here means no density is present and the shared empty image is expected.
    int expectedDensity;
};

void PrintTo (const DensityCase& row, std::ostream* os)
{
    *os << row.rowName;
}

class DensityChoiceTest : public ::testing::TestWithParam<DensityCase>
{
};

TEST_P (DensityChoiceTest, PicksTheDensityAndDecodesIt)
{
    const auto& row = GetParam();
    DensityFixture fixture (row.present);

    EXPECT_EQ (fixture.image.pickScaleIndex (row.imageScale), row.expectedDensity);
    EXPECT_EQ (fixture.decodedCount(), 0) << "picking a density decodes nothing";

    // getImageForScale decodes the chosen density and returns a reference to the picture it keeps.
    const auto& chosen = fixture.image.getImageForScale (row.imageScale);

    if (row.expectedDensity == 0)
    {
        EXPECT_FALSE (chosen.isValid());
        // The empty case returns the one shared empty image, compared by address.
        EXPECT_EQ (&chosen, &qz::ArtImage::getEmptyImage());
        return;
    }

    ASSERT_TRUE (chosen.isValid());
    EXPECT_EQ (chosen.getWidth(), 4 * row.expectedDensity);
    EXPECT_EQ (chosen.getPixelAt (0, 0), densityColours[row.expectedDensity]);
    EXPECT_EQ (&chosen, &fixture.image.sources[(size_t) row.expectedDensity].image) << "the decoded picture is kept";
    EXPECT_EQ (fixture.decodedCount(), 1);
}

// A scale up to 0.001 above a density keeps that density, so 1.001 gives 1 and 1.0011 gives 2.
// Otherwise the nearest density at or above the scale wins, and only when none lies above does the
// highest below serve, as {2} at scale 3 shows. Scales of zero or below pick the lowest density
// present.
const DensityCase densityCases[] = {
    { "oneAndThree_scale1", { 1, 3 }, 1.0f, 1 },
    { "oneAndThree_scale1p5_upwardsFirst", { 1, 3 }, 1.5f, 3 },
    { "oneAndThree_scale2_upwardsFirst", { 1, 3 }, 2.0f, 3 },
    { "oneAndThree_scale3", { 1, 3 }, 3.0f, 3 },
    { "twoOnly_scale1", { 2 }, 1.0f, 2 },
    { "twoOnly_scale3_downwardsAfterUp", { 2 }, 3.0f, 2 },
    { "oneOnly_scale3", { 1 }, 3.0f, 1 },
    { "all_scale1p0005_tolerance", { 1, 2, 3 }, 1.0005f, 1 },
    { "all_scale1p001_edgeOfTolerance", { 1, 2, 3 }, 1.001f, 1 },
    { "all_scale1p0011_pastTolerance", { 1, 2, 3 }, 1.0011f, 2 },
    { "all_scale2p001_edgeOfTolerance", { 1, 2, 3 }, 2.001f, 2 },
    { "all_scale0p5", { 1, 2, 3 }, 0.5f, 1 },
    { "all_scale0", { 1, 2, 3 }, 0.0f, 1 },
    { "all_scaleNegative", { 1, 2, 3 }, -2.0f, 1 },
    { "all_scale1p2", { 1, 2, 3 }, 1.2f, 2 },
    { "all_scale2", { 1, 2, 3 }, 2.0f, 2 },
    { "all_scale2p01", { 1, 2, 3 }, 2.01f, 3 },
    { "all_scale8", { 1, 2, 3 }, 8.0f, 3 },
    { "none", {}, 1.0f, 0 },
};

INSTANTIATE_TEST_SUITE_P (ArtImage, DensityChoiceTest, ::testing::ValuesIn (densityCases), [] (const ::testing::TestParamInfo<DensityCase>& testRow) { return std::string (testRow.param.rowName); });

//==============================================================================
TEST (ArtImage, SetSourceKeepsTheInvariants)
{
    const char bytes[] = "x";
    qz::ArtImage image;

    // Each of these four calls is rejected, leaving every slot empty.
    image.setSource (0, bytes, 1);
    image.setSource (4, bytes, 1);
    image.setSource (2, nullptr, 1);
    image.setSource (2, bytes, 0);
    EXPECT_EQ (image.maxScale, 0) << "no density outside 1 to 3, and none without bytes";

    for (const auto& source : image.sources)
        EXPECT_EQ (source.data, nullptr);

    image.setSource (2, bytes, 1);
    image.setSource (1, bytes, 1);
    EXPECT_EQ (image.maxScale, 2) << "a lower density never lowers maxScale";
    EXPECT_EQ (image.sources[2].data, bytes);
    EXPECT_EQ (image.sources[1].size, 1);
}

TEST (ArtImage, DecodesEachDensityOnce)
{
    DensityFixture fixture ({ 1, 2, 3 });
    auto canvas = makeFilledImage (8, 6, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);

    // Drawing at scale 1 decodes only the 1x picture, and the saved copy of it serves to detect a
    // second decode.
    ASSERT_TRUE (fixture.image.drawImage (g, { 0, 0, 4, 3 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    const auto firstDecode = fixture.image.sources[1].image;
    ASSERT_TRUE (fixture.image.drawImage (g, { 0, 0, 4, 3 }, 1.0f, juce::RectanglePlacement::stretchToFit));

    // juce::Image compares by its pixel data: the same object means no second decode.
    EXPECT_EQ (fixture.image.sources[1].image, firstDecode);
    EXPECT_EQ (fixture.decodedCount(), 1);

    // Scale 3 adds the 3x picture without touching 2x or 1x.
    ASSERT_TRUE (fixture.image.drawImage (g, { 0, 0, 4, 3 }, 3.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_TRUE (fixture.image.sources[3].image.isValid());
    EXPECT_FALSE (fixture.image.sources[2].image.isValid()) << "a density never wanted is never decoded";
    EXPECT_EQ (fixture.image.sources[1].image, firstDecode);
}

TEST (ArtImage, EmptyAreaDrawsNothingAndDecodesNothing)
{
    DensityFixture fixture ({ 1, 2, 3 });
    auto canvas = makeFilledImage (8, 6, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);

    // Zero or negative area sides fail before any density is decoded.
    EXPECT_FALSE (fixture.image.drawImage (g, { 0, 0, 0, 3 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE (fixture.image.drawFrame (g, { 0, 0, 4, 0 }, 1.0f, 0, 1));
    EXPECT_FALSE (fixture.image.drawRotated (g, { 0, 0, -1, 3 }, 1.0f, 0.0f));
    EXPECT_FALSE (fixture.image.drawFrame (g, { 0, 0, 4, 3 }, 1.0f, 0, 0)) << "a frame count below 1";
    EXPECT_EQ (fixture.decodedCount(), 0);
}

TEST (ArtImage, UndecodableBytesFailWhenDrawnAndAreTriedAgain)
{
    const std::string notAPicture = "this is no picture";
    qz::ArtImage image;
    image.setSource (1, notAPicture.data(), (int) notAPicture.size());
    auto canvas = makeFilledImage (8, 6, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);

    EXPECT_EQ (image.maxScale, 1) << "registered: it fails only when drawn";
    EXPECT_FALSE (image.getImageForScale (1.0f).isValid());
    EXPECT_FALSE (image.drawImage (g, { 0, 0, 4, 3 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE (image.drawFrame (g, { 0, 0, 4, 3 }, 1.0f, 0, 1));
    EXPECT_FALSE (image.drawRotated (g, { 0, 0, 4, 3 }, 1.0f, 0.0f));
    EXPECT_EQ (image.getDesignSize(), std::make_pair (0, 0));
    // The canvas pixel stays 0, fully transparent, after all the failed draws.
    EXPECT_EQ (argbAt (canvas, 1, 1), 0u);

    // The next call tries again, so a picture set later through setDecodedImage is kept.
    image.setDecodedImage (1, makeFilledImage (4, 3, juce::Colours::white));
    EXPECT_TRUE (image.drawImage (g, { 0, 0, 4, 3 }, 1.0f, juce::RectanglePlacement::stretchToFit));
}

TEST (ArtImage, DrawImageFillsTheAreaFromTheChosenDensity)
{
    DensityFixture fixture ({ 1, 2 });
    auto canvas = makeFilledImage (40, 30, juce::Colours::transparentBlack);

    {
        juce::Graphics g (canvas);
        // Scale 1.5 with 1x and 2x present picks 2x, stretched over pixels 10 to 29 across and 5
        // to 19 down.
        EXPECT_TRUE (fixture.image.drawImage (g, { 10, 5, 20, 15 }, 1.5f, juce::RectanglePlacement::stretchToFit));
    }

    // Records earlier failures, so the picture is saved only when this block's own checks fail.
    const auto failures = ::testing::Test::HasFailure();
    EXPECT_EQ (argbAt (canvas, 20, 12), densityColours[2].getARGB()) << "the 2x picture inside the area";
    EXPECT_EQ (argbAt (canvas, 11, 6), densityColours[2].getARGB());
    EXPECT_EQ (argbAt (canvas, 28, 18), densityColours[2].getARGB());
    EXPECT_EQ (argbAt (canvas, 8, 12), 0u) << "nothing left of the area";
    EXPECT_EQ (argbAt (canvas, 20, 21), 0u) << "nothing below the area";

    if (::testing::Test::HasFailure() && ! failures)
        saveTestImage (canvas, "qz_art_image_draw_image");
}

TEST (ArtImage, DesignSizeIsTheHighestDensityOverItsScale)
{
    DensityFixture all ({ 1, 2, 3 });
    // Only the 3x picture is decoded to measure the size: 12 x 9 divided by 3 gives 4 x 3.
    EXPECT_EQ (all.image.getDesignSize(), std::make_pair (4, 3));
    EXPECT_TRUE (all.image.sources[3].image.isValid());
    EXPECT_FALSE (all.image.sources[1].image.isValid());

    // 9 x 7 at 2x: integer division.
    const auto odd = encodePng (makeFilledImage (9, 7, juce::Colours::white));
    qz::ArtImage oddImage;
    oddImage.setSource (2, odd.getData(), (int) odd.getSize());
    EXPECT_EQ (oddImage.getDesignSize(), std::make_pair (4, 3));

    qz::ArtImage none;
    EXPECT_EQ (none.getDesignSize(), std::make_pair (0, 0));
}

TEST (ArtImage, DecodeSourceGivesAFreshCopyThatIsNotKept)
{
    DensityFixture fixture ({ 2 });

    // decodeSource returns a decoded copy, 8 pixels wide for 2x, and leaves the slot undecoded.
    const auto copy = fixture.image.decodeSource (2);
    ASSERT_TRUE (copy.isValid());
    EXPECT_EQ (copy.getWidth(), 8);
    EXPECT_FALSE (fixture.image.sources[2].image.isValid());
    // Densities without bytes, and indices outside 1 to 3, give an invalid picture.
    EXPECT_FALSE (fixture.image.decodeSource (1).isValid()) << "no data at 1x";
    EXPECT_FALSE (fixture.image.decodeSource (0).isValid());
    EXPECT_FALSE (fixture.image.decodeSource (4).isValid());
}

TEST (ArtImage, SetDecodedImageFillsOnlyAnEmptyDensity)
{
    DensityFixture fixture ({ 1 });
    const auto replacement = makeFilledImage (4, 3, juce::Colours::white);

    // Slots 0 and 4 and an invalid picture are all ignored.
    fixture.image.setDecodedImage (0, replacement);
    fixture.image.setDecodedImage (4, replacement);
    fixture.image.setDecodedImage (1, juce::Image());
    EXPECT_EQ (fixture.decodedCount(), 0);

    fixture.image.setDecodedImage (1, replacement);
    EXPECT_EQ (fixture.image.sources[1].image, replacement);

    fixture.image.setDecodedImage (1, makeFilledImage (4, 3, juce::Colours::black));
    EXPECT_EQ (fixture.image.sources[1].image, replacement) << "a valid decoded picture stays";
    EXPECT_EQ (fixture.image.getImageForScale (1.0f), replacement);
}

TEST (ArtImage, ReleaseImagesCountsTheBytesAndDecodesAgainOnUse)
{
    DensityFixture fixture ({ 1, 2, 3 });
    fixture.image.getImageAtIndex (1);
    fixture.image.getImageAtIndex (3);
    const auto kept = fixture.image.sources[3].image;

    // Densities 1 and 3 were decoded: 4 x 3 plus 12 x 9 pixels at 4 bytes each gives (12 + 108) *
    // 4 = 480 bytes, and a second release finds nothing left.
    EXPECT_EQ (fixture.image.releaseImages(), (juce::int64) (4 * 3 + 12 * 9) * 4);
    EXPECT_EQ (fixture.decodedCount(), 0);
    EXPECT_EQ (fixture.image.maxScale, 3) << "the sources stay";
    EXPECT_EQ (fixture.image.releaseImages(), 0);

    const auto& again = fixture.image.getImageAtIndex (3);
    ASSERT_TRUE (again.isValid());
    EXPECT_NE (again, kept) << "decoded anew";
    // Index 0 is never a density, so it yields an invalid picture.
    EXPECT_FALSE (fixture.image.getImageAtIndex (0).isValid());
}

//==============================================================================
// A strip of 100 columns whose red channel is twice the column and whose alpha is full,
// so a frame drawn 1:1 shows where it was cut from.
juce::Image makeColumnStrip()
{
    // A red value of 2 * x reaches 198 at the last column, still within a byte.
    juce::Image strip (juce::Image::ARGB, 100, 4, true);

    for (int x = 0; x < strip.getWidth(); ++x)
        for (int y = 0; y < strip.getHeight(); ++y)
            strip.setPixelAt (x, y, juce::Colour ((juce::uint8) (2 * x), 0, 200, (juce::uint8) 255));

    return strip;
}

struct FrameCase
{
    const char* rowName;
    int index;
    int count;
    int firstColumn; // of the frame drawn, -1 when nothing is
    // The expected frame width in pixels, 0 when nothing is drawn.
    int frameWidth;
};

void PrintTo (const FrameCase& row, std::ostream* os)
{
    *os << row.rowName;
}

class FrameTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P (FrameTest, CutsTheFrameFromTheStrip)
{
    const auto& row = GetParam();
    const auto file = encodePng (makeColumnStrip());
    qz::ArtImage strip;
    strip.setSource (1, file.getData(), (int) file.getSize());

    auto canvas = makeFilledImage (120, 4, juce::Colours::transparentBlack);
    bool drew = false;
    {
        // The area is at least 1 wide even in rows where nothing should be drawn, so those rows
        // fail on the frame count rather than on an empty area.
        juce::Graphics g (canvas);
        // Drawn at its own size, so every column lands on one pixel.
        drew = strip.drawFrame (g, { 0.0f, 0.0f, (float) juce::jmax (1, row.frameWidth), 4.0f }, 1.0f, row.index, row.count);
    }

    if (row.firstColumn < 0)
    {
        EXPECT_FALSE (drew);
        EXPECT_EQ (argbAt (canvas, 0, 0), 0u);
        return;
    }

    ASSERT_TRUE (drew);
    // Halving the red channel gives the source column of each drawn pixel.
    EXPECT_EQ (canvas.getPixelAt (0, 1).getRed(), 2 * row.firstColumn) << "the frame's first column";
    EXPECT_EQ (canvas.getPixelAt (row.frameWidth - 1, 1).getRed(), 2 * (row.firstColumn + row.frameWidth - 1)) << "the frame's last column";
    // The pixel just past the frame stays clear, so no neighbouring frame leaks in.
    EXPECT_EQ (argbAt (canvas, row.frameWidth, 1), 0u);

    // Saved under the row's name, so each failing row leaves its own picture.
    if (::testing::Test::HasFailure())
        saveTestImage (canvas, juce::String ("qz_art_image_frame_") + row.rowName);
}

// 100 columns over 3 frames give an integer width of 33, so the third frame starts at 66 and
// column 99 is never drawn. Indices outside 0 to count - 1 are clamped. 101 frames make each frame
// 0 wide, and 0 frames are refused.
const FrameCase frameCases[] = {
    { "first", 0, 3, 0, 33 },
    { "second", 1, 3, 33, 33 },
    { "third_lastColumnLeftOver", 2, 3, 66, 33 },
    { "indexBelowClampsToFirst", -1, 3, 0, 33 },
    { "indexAboveClampsToLast", 7, 3, 66, 33 },
    { "singleFrameIsTheWholePicture", 0, 1, 0, 100 },
    { "framesNarrowerThanAPixel", 0, 101, -1, 0 },
    { "noFrames", 0, 0, -1, 0 },
};

INSTANTIATE_TEST_SUITE_P (ArtImage, FrameTest, ::testing::ValuesIn (frameCases), [] (const ::testing::TestParamInfo<FrameCase>& testRow) { return std::string (testRow.param.rowName); });

//==============================================================================
// The bounds of the pixels that are more than half opaque.
juce::Rectangle<int> opaqueBounds (const juce::Image& image)
{
    // Grows from an empty rectangle by union, and requires alpha above 127 so that partly covered
    // edge pixels do not widen the bounds.
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 127)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

// 50 x 100: the top half red, the bottom half blue.
juce::MemoryBlock makeTwoToneTallPicture()
{
    // Filled blue first, then the top 50 rows cleared to red.
    auto picture = makeFilledImage (50, 100, juce::Colour (0xff0000ff));
    picture.clear ({ 0, 0, 50, 50 }, juce::Colour (0xffff0000));
    return encodePng (picture);
}

struct RotationCase
{
    const char* rowName;
    float angleRadians;
    // The bounds of the opaque pixels on the 200 x 300 canvas, then one pixel that must be pure
    // red and one that must be pure blue.
    juce::Rectangle<int> expectedBounds;
    juce::Point<int> redPixel;
    juce::Point<int> bluePixel;
};

void PrintTo (const RotationCase& row, std::ostream* os)
{
    *os << row.rowName;
}

class RotatedTest : public ::testing::TestWithParam<RotationCase>
{
};

TEST_P (RotatedTest, ScalesToTheAreaWidthAndTurnsAboutItsCentre)
{
    const auto& row = GetParam();
    const auto file = makeTwoToneTallPicture();
    qz::ArtImage picture;
    picture.setSource (1, file.getData(), (int) file.getSize());

    // The area (50, 100, 100, 100) is centred on (100, 150) of a 200 x 300 canvas.
    auto canvas = makeFilledImage (200, 300, juce::Colours::transparentBlack);
    {
        juce::Graphics g (canvas);
        ASSERT_TRUE (picture.drawRotated (g, { 50.0f, 100.0f, 100.0f, 100.0f }, 1.0f, row.angleRadians));
    }

    // The red and blue probes tell which end of the picture went where, which the bounds alone
    // cannot.
    EXPECT_EQ (opaqueBounds (canvas), row.expectedBounds);
    EXPECT_EQ (argbAt (canvas, row.redPixel.x, row.redPixel.y), 0xffff0000u);
    EXPECT_EQ (argbAt (canvas, row.bluePixel.x, row.bluePixel.y), 0xff0000ffu);

    if (::testing::Test::HasFailure())
        saveTestImage (canvas, juce::String ("qz_art_image_rotated_") + row.rowName);
}

// Turned, the 200 x 100 picture spans x 0 to 200 and y 100 to 200 across the area's centre. The
// clockwise turn puts red at the right end, and the turn back puts it at the left.
const RotationCase rotationCases[] = {
    // 50 x 100 scaled by 2 is 100 x 200: it overflows the area by 50 above and below.
    { "upright", 0.0f, { 50, 50, 100, 200 }, { 100, 60 }, { 100, 240 } },
    // A quarter turn clockwise on screen brings the top to the right.
    { "quarterTurnClockwise", juce::MathConstants<float>::halfPi, { 0, 100, 200, 100 }, { 190, 150 }, { 10, 150 } },
    { "quarterTurnBack", -juce::MathConstants<float>::halfPi, { 0, 100, 200, 100 }, { 10, 150 }, { 190, 150 } },
};

INSTANTIATE_TEST_SUITE_P (ArtImage, RotatedTest, ::testing::ValuesIn (rotationCases), [] (const ::testing::TestParamInfo<RotationCase>& testRow) { return std::string (testRow.param.rowName); });

TEST (ArtImage, NothingPresentDrawsNothing)
{
    qz::ArtImage none;
    auto canvas = makeFilledImage (8, 6, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);

    // With no source, the density query gives 0, the image query gives the shared empty image, and
    // each draw returns false.
    EXPECT_EQ (none.pickScaleIndex (1.0f), 0);
    EXPECT_EQ (&none.getImageForScale (1.0f), &qz::ArtImage::getEmptyImage());
    EXPECT_FALSE (none.drawImage (g, { 0, 0, 4, 3 }, 1.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE (none.drawFrame (g, { 0, 0, 4, 3 }, 1.0f, 0, 1));
    EXPECT_FALSE (none.drawRotated (g, { 0, 0, 4, 3 }, 1.0f, 0.5f));
}

} // namespace
