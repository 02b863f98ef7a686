// The street scene's geometry on the layout of the face's art.json.
#include "face/SceneGeometry.h"
#include <gtest/gtest.h>

namespace
{
using namespace tamsel::face;

// The card's rectangle and feet are its place at 8 m. railEnd is where the feet stand at 80 m, as
// the at80m row shows.
SceneLayout makeArtLayout()
{
    SceneLayout layout;
    layout.card = { 403.0f, 190.0f, 104.0f, 167.0f };
    layout.tab = { 461.0f, 366.0f, 131.0f, 151.0f };
    layout.feet = { 433.04f, 347.07f };
    layout.railEnd = { 422.13f, 287.9f };
    layout.horizonY = 240.61f;
    layout.vanishingPoint = { 405.35f, 240.61f };
    layout.tabScaleAt8m = 0.6085f;
    layout.slitA = { 455.25f, 374.08f };
    layout.slitB = { 518.25f, 366.8f };
    return layout;
}

// A uniform scale s combined with a rotation has determinant s², so its square root is s. The abs
// keeps a mirrored transform from giving NaN.
float scaleOf (const juce::AffineTransform& t) { return std::sqrt (std::abs (t.getDeterminant())); }

juce::Point<float> transformed (juce::Point<float> p, const juce::AffineTransform& t) { return p.transformedBy (t); }

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << actual.toString();
}

// d is log10(metres / 8): 8 m is 0, 16 m is 0.30103, 80 m is 1.
struct DistanceCase
{
    const char* name;
    float d;
    float cardScale;
    juce::Point<float> feet;           // where the card's feet land
    juce::Rectangle<float> cardBox;    // the card picture's box, before the margin
    float tabScale;
    juce::Rectangle<float> tabBox;     // the tab picture's box, before the margin
};

void PrintTo (const DistanceCase& c, std::ostream* os) { *os << c.name; }

// In each row the card scale is the feet's height below the horizon over 106.46, their height at 8
// m: (287.9 − 240.61) / 106.46 = 0.4442. The tab scale is linear in d: 0.6085 + 0.30103 × 0.3915 =
// 0.7264. The card box scales about the feet, so at 80 m its x is 422.13 + 0.4442 × (403 − 433.04)
// = 408.79. The tab box scales about the vanishing point: 405.35 × 0.3915 + 461 × 0.6085 = 439.21.
const DistanceCase distanceCases[] = {
    { "at8m", 0.0f, 1.0f, { 433.04f, 347.07f }, { 403.0f, 190.0f, 104.0f, 167.0f }, 0.6085f, { 439.21f, 316.91f, 79.71f, 91.88f } },
    { "at16m", 0.30103f, 0.7264f, { 427.67f, 317.94f }, { 405.85f, 203.85f, 75.55f, 121.31f }, 0.7264f, { 445.77f, 331.69f, 95.15f, 109.68f } },
    { "at80m", 1.0f, 0.4442f, { 422.13f, 287.9f }, { 408.79f, 218.13f, 46.20f, 74.18f }, 1.0f, { 461.0f, 366.0f, 131.0f, 151.0f } },
    { "below8mDrawsAt8m", -0.5f, 1.0f, { 433.04f, 347.07f }, { 403.0f, 190.0f, 104.0f, 167.0f }, 0.6085f, { 439.21f, 316.91f, 79.71f, 91.88f } },
    { "beyond80mDrawsAt80m", 1.7f, 0.4442f, { 422.13f, 287.9f }, { 408.79f, 218.13f, 46.20f, 74.18f }, 1.0f, { 461.0f, 366.0f, 131.0f, 151.0f } },
};

class SceneAtDistance : public ::testing::TestWithParam<DistanceCase>
{
};

TEST_P (SceneAtDistance, PlacesCardAndTab)
{
    const auto& c = GetParam();
    const auto layout = makeArtLayout();

    const auto card = getCardTransform (layout, c.d, 0.0f);
    EXPECT_NEAR (scaleOf (card), c.cardScale, 1.0e-4f);
    const auto feet = transformed (layout.feet, card);
    EXPECT_NEAR (feet.x, c.feet.x, 0.01f);
    EXPECT_NEAR (feet.y, c.feet.y, 0.01f);
    // The card's bounds carry a 1.5 px margin on each side, the tab's 1 px.
    expectRect (getCardBounds (layout, c.d, 0.0f), c.cardBox.expanded (1.5f), 0.01f);

    EXPECT_NEAR (scaleOf (getTabTransform (layout, c.d)), c.tabScale, 1.0e-4f);
    expectRect (getTabBounds (layout, c.d), c.tabBox.expanded (1.0f), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Scene, SceneAtDistance, ::testing::ValuesIn (distanceCases),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST (SceneGeometry, CardStandsUntransformedAt8m)
{
    EXPECT_TRUE (getCardTransform (makeArtLayout(), 0.0f, 0.0f).isIdentity());
    // The 8 m rectangle grown by 1.5 on every side.
    expectRect (getCardBounds (makeArtLayout(), 0.0f, 0.0f), { 401.5f, 188.5f, 107.0f, 170.0f }, 1.0e-4f);
}

TEST (SceneGeometry, TabLiesAtItsFullRectangleAt80m)
{
    // The tab's own rectangle grown by 1 on every side.
    expectRect (getTabBounds (makeArtLayout(), 1.0f), { 460.0f, 365.0f, 133.0f, 153.0f }, 1.0e-3f);
}

TEST (SceneGeometry, TiltTurnsTheCardAboutItsFeet)
{
    const auto layout = makeArtLayout();

    for (const auto tilt : { 1.5f, -1.5f })
    {
        SCOPED_TRACE (tilt);
        const auto card = getCardTransform (layout, 0.0f, tilt);
        const auto feet = transformed (layout.feet, card);
        EXPECT_NEAR (feet.x, layout.feet.x, 1.0e-3f);
        EXPECT_NEAR (feet.y, layout.feet.y, 1.0e-3f);

        const auto bounds = getCardBounds (layout, 0.0f, tilt);
        // The rotated box at 1.5°: 104 cos + 167 sin = 108.33, plus the 3 px margin, gives 111.34.
        // Likewise 169.66 + 3 gives 172.67 for the height. The same holds for either sign.
        EXPECT_NEAR (bounds.getWidth(), 111.34f, 0.01f);
        EXPECT_NEAR (bounds.getHeight(), 172.67f, 0.01f);

        // Screen y grows downwards, so a positive tilt turns clockwise: the head leans right.
        const auto head = transformed (layout.card.getCentre().withY (layout.card.getY()), card);
        // The top-middle point of the card tells the direction of the turn.
        EXPECT_EQ (head.x > layout.card.getCentreX(), tilt > 0.0f);
    }
}

TEST (SceneGeometry, TiltAndScaleCombineAt80m)
{
    const auto layout = makeArtLayout();
    const auto card = getCardTransform (layout, 1.0f, 1.5f);
    // A rotation has determinant 1, so tilting leaves the far scale at 0.4442.
    EXPECT_NEAR (scaleOf (card), 0.4442f, 1.0e-4f);
    const auto feet = transformed (layout.feet, card);
    EXPECT_NEAR (feet.x, 422.13f, 0.01f);
    EXPECT_NEAR (feet.y, 287.9f, 0.01f);
}

TEST (SceneGeometry, DegenerateLayoutsDrawTheCardAsItStands)
{
    struct Case
    {
        const char* name;
        float feetY, railEndY, horizonY;
    };
    // These are feet on or barely below the horizon, a rail end level with or below the feet, and
    // an all-zero layout. At every distance each gives the identity, with the 1.5° tilt dropped as
    // well.
    const Case cases[] = {
        { "feetOnTheHorizon", 240.61f, 230.0f, 240.61f },
        { "feetOnePixelBelowTheHorizon", 241.61f, 230.0f, 240.61f },
        { "railEndLevelWithTheFeet", 347.07f, 347.07f, 240.61f },
        { "railEndBelowTheFeet", 347.07f, 360.0f, 240.61f },
        { "noLayoutAtAll", 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto layout = makeArtLayout();
        layout.feet.y = c.feetY;
        layout.railEnd.y = c.railEndY;
        layout.horizonY = c.horizonY;

        for (const auto d : { 0.0f, 0.5f, 1.0f })
            EXPECT_TRUE (getCardTransform (layout, d, 1.5f).isIdentity()) << "d " << d;
    }
}

TEST (SceneGeometry, FarScaleIsClampedToAtLeastOneTwentieth)
{
    auto layout = makeArtLayout();
    // The raw ratio would be 0.1 / 106.46, about 0.0009. The expected 0.05 shows it held at that
    // floor.
    layout.railEnd.y = layout.horizonY + 0.1f; // a rail ending almost on the horizon
    EXPECT_NEAR (scaleOf (getCardTransform (layout, 1.0f, 0.0f)), 0.05f, 1.0e-5f);
}

TEST (SceneGeometry, SlitClipPathIsTheHalfPlaneOnTheTabsSide)
{
    const auto layout = makeArtLayout();
    const auto path = getSlitClipPath (layout);

    // The corners lie thousands of pixels outside the art, along the slit's line extended both
    // ways, so the quad acts as a half-plane over the whole scene.
    const juce::Point<float> expectedCorners[] = {
        { -3518.31f, 833.25f }, { 4491.81f, -92.37f }, { 4950.98f, 3881.19f }, { -3059.14f, 4806.81f }
    };

    juce::Path::Iterator it (path);
    int corner = 0;
    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
        {
            // Stops before indexing past the four expected corners.
            ASSERT_LT (corner, 4);
            SCOPED_TRACE (corner);
            EXPECT_NEAR (it.x1, expectedCorners[corner].x, 0.05f);
            EXPECT_NEAR (it.y1, expectedCorners[corner].y, 0.05f);
            ++corner;
        }
    }
    EXPECT_EQ (corner, 4);

    // Below the slit (towards the viewer) shows, above it does not.
    EXPECT_TRUE (path.contains (layout.tab.getCentre()));
    // The slit's midpoint is (486.75, 370.44). These points sit just below and just above it.
    EXPECT_TRUE (path.contains ({ 486.75f, 371.0f }));
    EXPECT_FALSE (path.contains ({ 486.75f, 369.0f }));
    EXPECT_FALSE (path.contains (layout.vanishingPoint));
}

TEST (SceneGeometry, SlitClipPathFollowsTheTabWhicheverWayTheSlitIsGiven)
{
    auto layout = makeArtLayout();
    // With the ends swapped, the side kept still follows the tab and not the order of slitA and
    // slitB.
    std::swap (layout.slitA, layout.slitB);
    const auto path = getSlitClipPath (layout);
    EXPECT_TRUE (path.contains (layout.tab.getCentre()));
    EXPECT_FALSE (path.contains (layout.vanishingPoint));
}
} // namespace
