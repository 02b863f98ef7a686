// Which density of each picture the face draws on high-density screens: the panel by the
// window's own scale, the card and the tab by the size they have on screen, which shrinks
// with the distance.
#include "EditorContext.h"
#include "BinaryData.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
enum Layer
{
    panel,
    card,
    tab,
    layerCount
};

const char* const layerNames[] = { "panel", "tamsel", "tab" };

// One flat colour per layer and density, far enough apart to tell any two of them.
juce::Colour tint (int layer, int density)
{
    return juce::Colour ((juce::uint8) (30 + 70 * density), (juce::uint8) (30 + 80 * layer), (juce::uint8) 160);
}

/** The face's embedded art with the panel, the card and the tab replaced by flat pictures
    of the same sizes, one colour per density: a pixel of a paint tells which density of the
    picture lies there. Its own table, so its store is not the embedded art's. */
struct TintedArt
{
    std::vector<std::string> identifiers;
    std::vector<const char*> names;
    std::map<std::string, juce::MemoryBlock> pictures;

    TintedArt()
    {
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            identifiers.emplace_back (BinaryData::namedResourceList[i]);

        for (auto& identifier : identifiers)
            names.push_back (identifier.c_str());

        // Sizes at 1x: the layout rectangles of the card and the tab, the design for the panel.
        const juce::Point<int> sizes[] = { { 720, 540 }, { 104, 167 }, { 131, 151 } };

        for (int layer = 0; layer < layerCount; ++layer)
        {
            for (int density = 1; density <= 3; ++density)
            {
                juce::Image picture (juce::Image::ARGB, sizes[layer].x * density, sizes[layer].y * density, false);
                picture.clear (picture.getBounds(), tint (layer, density));
                juce::MemoryOutputStream png;
                juce::PNGImageFormat().writeImageToStream (picture, png);
                pictures[std::string (layerNames[layer]) + std::to_string (density) + "x_png"] = png.getMemoryBlock();
            }
        }
    }

    static TintedArt& get()
    {
        static TintedArt art;
        return art;
    }

    static const char* lookup (const char* identifier, int& size)
    {
        auto& art = get();

        if (identifier != nullptr)
        {
            if (const auto found = art.pictures.find (identifier); found != art.pictures.end())
            {
                size = (int) found->second.getSize();
                return static_cast<const char*> (found->second.getData());
            }
        }

        return BinaryData::getNamedResource (identifier, size);
    }

    qz::ArtSource source() const { return { names.data(), (int) names.size(), &TintedArt::lookup }; }
};

struct DensityCase
{
    const char* name;
    int width, height;
    float physicalScale; // physical pixels per window pixel, as a high-density screen gives
    float metres;
    int panel, card, tab; // the densities expected
};

void PrintTo (const DensityCase& c, std::ostream* os) { *os << c.name; }

// Image scale = physical scale x design scale x the layer's own scale: the card's is 1 at
// 8 m and 0.4442 at 80 m, the tab's 0.6085 at 8 m and 1 at 80 m. Up to 1.001 takes 1x, up
// to 2.001 2x, above that 3x.
const DensityCase densityCases[] = {
    { "plainAt8m", 720, 540, 1.0f, 8.0f, 1, 1, 1 },
    { "x1_5At8m", 720, 540, 1.5f, 8.0f, 2, 2, 1 },     // tab 0.913
    { "x1_5At80m", 720, 540, 1.5f, 80.0f, 2, 1, 2 },   // card 0.666
    { "x2At8m", 720, 540, 2.0f, 8.0f, 2, 2, 2 },       // tab 1.217
    { "x2At80m", 720, 540, 2.0f, 80.0f, 2, 1, 2 },     // card 0.888
    { "x3At8m", 720, 540, 3.0f, 8.0f, 3, 3, 2 },       // tab 1.826
    { "x3At80m", 720, 540, 3.0f, 80.0f, 3, 2, 3 },     // card 1.333
    // The window's design scale counts the same: 1.5 here, 1.4 below.
    { "w1080At8m", 1080, 810, 1.0f, 8.0f, 2, 2, 1 },   // tab 0.913
    { "w1080At80m", 1080, 810, 1.0f, 80.0f, 2, 1, 2 }, // card 0.666
    { "w1080x2At8m", 1080, 810, 2.0f, 8.0f, 3, 3, 2 },
    { "w1080x2At80m", 1080, 810, 2.0f, 80.0f, 3, 2, 3 },
    { "w1008x1_5At8m", 1008, 756, 1.5f, 8.0f, 3, 3, 2 },   // tab 1.278
    { "w1008x1_5At80m", 1008, 756, 1.5f, 80.0f, 3, 1, 3 }, // card 0.933
};

class PictureDensity : public ::testing::TestWithParam<DensityCase>, public EditorContext
{
};

TEST_P (PictureDensity, EachLayerComesFromTheDensityItHasOnScreen)
{
    const auto& c = GetParam();
    setDistanceMetres (c.metres);
    auto editor = makeEditor (TintedArt::get().source());
    ASSERT_TRUE (editor->hasFaceArt());
    editor->setSize (c.width, c.height);

    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.width * c.physicalScale),
                       juce::roundToInt ((float) c.height * c.physicalScale), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (c.physicalScale));
        editor->paintEntireComponent (g, false);
    }

    // A spot well inside each layer as it is drawn now, in design pixels: the panel's top
    // left, the card's middle, the tab near its finger hole (below the slit at any distance).
    const auto d = distanceParameter().getValue();
    const juce::Rectangle<float> cardArea (403.0f, 190.0f, 104.0f, 167.0f), tabArea (461.0f, 366.0f, 131.0f, 151.0f);
    const juce::Point<float> spots[] = {
        { 100.0f, 100.0f },
        cardArea.getCentre().transformedBy (tamsel::face::getCardTransform (editor->getSceneLayout(), d, 0.0f)),
        juce::Point<float> (tabArea.getCentreX(), tabArea.getY() + 0.85f * tabArea.getHeight()).transformedBy (tamsel::face::getTabTransform (editor->getSceneLayout(), d)),
    };
    const int expected[] = { c.panel, c.card, c.tab };

    for (int layer = 0; layer < layerCount; ++layer)
    {
        const auto pixel = spots[layer].transformedBy (editor->getDesignTransform().scaled (c.physicalScale));
        const auto colour = image.getPixelAt ((int) pixel.x, (int) pixel.y);

        int drawn = 0;
        for (int density = 1; density <= 3; ++density)
            if (colour == tint (layer, density))
                drawn = density;

        EXPECT_EQ (drawn, expected[layer]) << layerNames[layer] << " at (" << pixel.x << ", " << pixel.y << ") is "
                                           << colour.toDisplayString (true) << " (drawn 0: none of this layer's densities)";
    }

    if (HasFailure())
    {
        auto file = juce::File (TAMSEL_TEST_OUTPUT_DIR).getChildFile (juce::String ("failed-density-") + c.name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }
}

INSTANTIATE_TEST_SUITE_P (Face, PictureDensity, ::testing::ValuesIn (densityCases),
                          [] (const auto& row) { return std::string (row.param.name); });
} // namespace
