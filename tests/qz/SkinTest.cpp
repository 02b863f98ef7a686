/*
 * Tests of qz::Skin: an empty skin holds no pictures, no store and a design scale of 1, while a
 * skin built from an ArtStore takes its nine common pictures and its descriptions from that store
 * and finds any other picture by exact name. The image scale a skin reports is the graphics
 * context's physical scale times its design scale, and that product picks which density of a
 * picture is used. The fixture stores are built in memory from PNGs and text under resource-style
 * names such as "panel1x_png".
 */
#include <gtest/gtest.h>
#include "ArtFixtures.h"

using qz::test::FixtureArt;
using qz::test::makeFilledImage;

namespace
{
// Same order as commonPictures, so entry i here names pointer i there in the traced loop below.
const char* const commonPictureNames[] = { "knob", "toggle", "button", "lamp", "bezel", "glyphs", "panel", "lettering", "selector" };

// Gathers the nine pointers in a fixed order so tests can loop over them or compare two skins'
// sets with one ==.
std::array<qz::ArtImage*, 9> commonPictures (const qz::Skin& skin)
{
    return { skin.knob, skin.toggle, skin.button, skin.lamp, skin.bezel, skin.glyphs, skin.panel, skin.lettering, skin.selector };
}

// Paints nothing; the small canvas only gives getImageScale a context whose transform scales by
// contextScale, as a screen of that many physical pixels per logical one would.
float imageScaleUnder (const qz::Skin& skin, float contextScale)
{
    auto canvas = makeFilledImage (4, 4, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (contextScale));
    return skin.getImageScale (g);
}

TEST (Skin, TheEmptySkinHasNoArt)
{
    const qz::Skin skin;

    for (auto* picture : commonPictures (skin))
        EXPECT_EQ (picture, nullptr);

    EXPECT_EQ (skin.store, nullptr);
    EXPECT_TRUE (skin.descriptions.documents.empty());
    EXPECT_EQ (skin.scale, 1.0f);
    EXPECT_EQ (skin.findImage ("panel"), nullptr);
    EXPECT_EQ (skin.findImage (""), nullptr);
    // With a design scale of 1 the image scale is the context's scale alone.
    EXPECT_FLOAT_EQ (imageScaleUnder (skin, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (imageScaleUnder (skin, 2.0f), 2.0f) << "the context's physical pixel scale";
}

TEST (Skin, ResolvesTheNinePicturesFromTheStore)
{
    FixtureArt art;
    art.addText ("common_json", qz::test::commonJson);

    for (auto* name : commonPictureNames)
        art.addPng (std::string (name) + "1x_png", makeFilledImage (2, 2, juce::Colours::red));

    // backdrop is none of the nine and has only a 2x source, so it is reachable only through
    // findImage.
    art.addPng ("backdrop2x_png", makeFilledImage (4, 4, juce::Colours::red));
    qz::ArtStore store (art.getSource());
    const qz::Skin skin (store);

    const auto pictures = commonPictures (skin);

    for (size_t i = 0; i < pictures.size(); ++i)
    {
        SCOPED_TRACE (commonPictureNames[i]);
        EXPECT_NE (pictures[i], nullptr);
        EXPECT_EQ (pictures[i], store.findImage (commonPictureNames[i]));
    }

    EXPECT_EQ (skin.store, &store);
    EXPECT_EQ (skin.scale, 1.0f);
    EXPECT_EQ (skin.findImage ("backdrop"), store.findImage ("backdrop"));
    EXPECT_NE (skin.findImage ("backdrop"), nullptr);
    // Lookup is by exact name: a different case finds nothing.
    EXPECT_EQ (skin.findImage ("Backdrop"), nullptr);
    ASSERT_EQ (skin.descriptions.documents.size(), 1u);
    // The same dynamic object, so the skin holds the store's parsed description rather than
    // another one.
    EXPECT_EQ (skin.descriptions.documents[0].getDynamicObject(), store.descriptions.documents[0].getDynamicObject());

    // A copy points at the same pictures and store.
    const auto copy = skin;
    EXPECT_EQ (commonPictures (copy), pictures);
    EXPECT_EQ (copy.store, &store);
}

TEST (Skin, MissingPicturesStayNull)
{
    FixtureArt art;
    art.addPng ("panel1x_png", makeFilledImage (2, 2, juce::Colours::red));
    // knob is given a name without a picture, and must still come out null like the seven absent
    // ones.
    art.addNameOnly ("knob1x_png");
    qz::ArtStore store (art.getSource());
    const qz::Skin skin (store);

    EXPECT_NE (skin.panel, nullptr);

    // Only panel has a picture, so each of the nine is either panel itself or null.
    for (auto* picture : commonPictures (skin))
        EXPECT_TRUE (picture == skin.panel || picture == nullptr);
}

struct ImageScaleCase
{
    const char* rowName;
    float contextScale;
    float designScale;
    float expectedImageScale;
    int expectedDensity;
};

void PrintTo (const ImageScaleCase& row, std::ostream* os)
{
    *os << row.rowName;
}

class SkinImageScaleTest : public ::testing::TestWithParam<ImageScaleCase>
{
};

TEST_P (SkinImageScaleTest, IsTheContextScaleTimesTheDesignScale)
{
    const auto& row = GetParam();
    const auto bytes = qz::test::encodePng (makeFilledImage (1, 1, juce::Colours::red));
    qz::ArtImage picture;

    // One 1x1 picture registered at densities 1 to 3, so the row tests only which density
    // pickScaleIndex chooses.
    for (int density = 1; density <= 3; ++density)
        picture.setSource (density, bytes.getData(), (int) bytes.getSize());

    qz::Skin skin;
    skin.scale = row.designScale;
    const auto imageScale = imageScaleUnder (skin, row.contextScale);

    EXPECT_FLOAT_EQ (imageScale, row.expectedImageScale);
    EXPECT_EQ (picture.pickScaleIndex (imageScale), row.expectedDensity);
}

// The expected scale is the product of the two columns: for example 2.0 x 0.5 gives 1.0, so a
// small window on a screen of two still picks the 1x picture, and 2.0 x 1.4 gives 2.8, which picks
// 3.
const ImageScaleCase imageScaleCases[] = {
    { "plain", 1.0f, 1.0f, 1.0f, 1 },
    { "retinaAtDesignSize", 2.0f, 1.0f, 2.0f, 2 },
    { "oneAndAHalfTimesOneAndAQuarter", 1.5f, 1.25f, 1.875f, 2 },
    { "smallWindowOnRetina", 2.0f, 0.5f, 1.0f, 1 },
    { "largeWindowOnRetina", 2.0f, 1.4f, 2.8f, 3 },
};

INSTANTIATE_TEST_SUITE_P (Skin, SkinImageScaleTest, ::testing::ValuesIn (imageScaleCases), [] (const ::testing::TestParamInfo<ImageScaleCase>& testRow) { return std::string (testRow.param.rowName); });

} // namespace
