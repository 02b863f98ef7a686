// Lane: clamping and the 0.002 rule, the fill from the left and from the centre, marker
// rectangles and ignored indices, the bezel or box, and a lane too narrow for its bar.

#include "WidgetTestSupport.h"
#include "qz/Lane.h"
#include "qz/Palette.h"

namespace qz::test
{
namespace
{

// Two distinct colours, so fill pixels and marker pixels can be told apart.
const auto fillColour = juce::Colour (0xff00ff00);
const auto markerColour = juce::Colour (0xffff00ff);

// Matches the fill colour within a tolerance of 8.
bool isFilled (const juce::Image& image, int x, int y)
{
    return isNear (image.getPixelAt (x, y), fillColour, 8);
}

struct FillCase
{
    const char* name;
    bool bipolar;
    float value;
    bool filledAt[4]; // at x = 10, 45, 55 and 90, mid-height
};

// Rows print as their names in test output.
void PrintTo (const FillCase& row, std::ostream* os)
{
    *os << row.name;
}

class LaneFill : public ::testing::TestWithParam<FillCase>
{
};

// A lane 100 x 20 has the bar (4.4, 4.4, 91.2, 11.2), whose centre is at x = 50.
TEST_P (LaneFill, FillsTheBarFromItsStartOrCentre)
{
    const auto& row = GetParam();
    Lane lane ("Level");
    lane.setSize (100, 20);
    lane.setFillColour (fillColour);
    lane.setBipolar (row.bipolar);
    // The spoken text is empty, so the value alone drives the fill.
    lane.setValue (row.value, "");

    const auto image = paintToImage (lane);
    SaveOnFailure save { image, juce::String ("lane-fill-") + row.name + ".png" };
    // Two probes on each side of the bar's centre at 50.
    const int probes[] = { 10, 45, 55, 90 };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (isFilled (image, probes[i], 10), row.filledAt[i]) << "x = " << probes[i];

    // Never beyond the bar: it ends 4.4 pixels inside the lane on every side.
    for (const auto& outside : { juce::Point<int> (3, 10), juce::Point<int> (96, 10), juce::Point<int> (50, 3), juce::Point<int> (50, 16) })
        EXPECT_FALSE (isFilled (image, outside.x, outside.y)) << outside.toString();
}

// A plain lane fills from the bar's left edge to the value's share of its width, clamped to 0 to
// 1. A bipolar lane fills from the centre to the value, so 0.5 fills nothing and 0 fills the left
// half. At 0.75 it fills from 50 to 4.4 + 0.75 x 91.2 = 72.8, which reaches 55 but not 90.
INSTANTIATE_TEST_SUITE_P (
    Lane,
    LaneFill,
    ::testing::Values (FillCase { "empty", false, 0.0f, { false, false, false, false } },
                       FillCase { "half", false, 0.5f, { true, true, false, false } },
                       FillCase { "full", false, 1.0f, { true, true, true, true } },
                       FillCase { "aboveOneShowsOne", false, 1.5f, { true, true, true, true } },
                       FillCase { "belowZeroShowsZero", false, -0.2f, { false, false, false, false } },
                       FillCase { "bipolarCentre", true, 0.5f, { false, false, false, false } },
                       FillCase { "bipolarTop", true, 1.0f, { false, false, true, true } },
                       FillCase { "bipolarBottom", true, 0.0f, { true, true, false, false } },
                       FillCase { "bipolarThreeQuarters", true, 0.75f, { false, false, true, false } },
                       FillCase { "bipolarAboveOne", true, 1.5f, { false, false, true, true } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// Painted ten times larger, the bar (4.4, 4.4, 91.2, 11.2) of a lane 100 x 20 spans
// 44 .. 956 across and 44 .. 156 down, and a marker at 0.5 (49, 0, 2, 20) spans 490 .. 510
// across the whole height; probes stay 2 pixels clear of every edge.
TEST (Lane, BarAndMarkerGeometryOfA100By20Lane)
{
    Lane lane ("Level");
    lane.setSize (100, 20);
    lane.setFillColour (fillColour);
    lane.setValue (1.0f, "");
    // Marker 0 at 0.5, drawn over a full fill. Where it lies, the marker replaces the fill colour.
    lane.setMarker (0, 0.5f, markerColour, {});

    const auto image = paintToImage (lane, 10.0f);
    SaveOnFailure save { image, "lane-geometry.png" };

    struct Probe
    {
        int x, y;
        bool filled, marked;
    };

    // Probes come in pairs, 2 px either side of an edge: x 46 and 42 for the bar's left, 954 and
    // 958 for its right, and y 46 and 42, then 154 and 158, for its top and bottom. At 492 and 508
    // the pixels are inside the marker, and at 488 and 512 they are just outside it on the fill.
    // At y 1 and 198 the marker still shows where the bar does not.
    const Probe probes[] = { { 46, 100, true, false }, { 42, 100, false, false }, { 954, 100, true, false }, { 958, 100, false, false }, { 300, 46, true, false }, { 300, 42, false, false }, { 300, 154, true, false }, { 300, 158, false, false }, { 492, 100, false, true }, { 508, 100, false, true }, { 488, 100, true, false }, { 512, 100, true, false }, { 492, 1, false, true }, { 508, 198, false, true }, { 488, 1, false, false }, { 512, 198, false, false } };

    for (const auto& probe : probes)
    {
        SCOPED_TRACE (juce::String (probe.x) + ", " + juce::String (probe.y));
        const auto pixel = image.getPixelAt (probe.x, probe.y);
        EXPECT_EQ (isNear (pixel, fillColour, 8), probe.filled) << pixel.toDisplayString (true);
        EXPECT_EQ (isNear (pixel, markerColour, 8), probe.marked) << pixel.toDisplayString (true);
    }
}

TEST (Lane, SmallChangesWithoutAWordAreIgnored)
{
    Lane lane ("Level");
    // Counts repaints; the description stays empty until words arrive.
    RepaintCounter repaints (lane);
    EXPECT_EQ (lane.getDescription(), "");

    struct Step
    {
        float value;
        const char* spoken;
        int repaintsAfter;
        const char* description;
    };

    // A change without words must move the value by at least 0.002 to be applied. A non-empty
    // spoken text applies a change of any size and sets the description, and later empty texts
    // leave that description alone. Values are clamped before the comparison, so 2.0 and then 1.5
    // count as one change.
    const Step steps[] = { { 0.5f, "", 1, "" },
                           { 0.5019f, "", 1, "" },                // below 0.002: ignored
                           { 0.5019f, "half", 2, "Level: half" }, // the same change with words
                           { 0.5f, "", 2, "Level: half" },        // back by 0.0019: ignored
                           { 0.504f, "", 3, "Level: half" },      // 0.0021 from 0.5019: applied
                           { 2.0f, "", 4, "Level: half" },
                           { 1.5f, "", 4, "Level: half" }, // both clamp to 1
                           { -0.2f, "", 5, "Level: half" },
                           { 0.0f, "", 5, "Level: half" } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.value) + " \"" + step.spoken + "\"");
        lane.setValue (step.value, step.spoken);
        EXPECT_EQ (repaints.count(), step.repaintsAfter);
        EXPECT_EQ (lane.getDescription(), step.description);
    }
}

TEST (Lane, MarkersCrossTheWholeLaneOverTheFill)
{
    Lane lane ("Level");
    lane.setSize (100, 20);
    lane.setFillColour (fillColour);
    lane.setValue (1.0f, "");
    // Index 2 with a spoken word; only the marker's position and colour are checked.
    lane.setMarker (2, 0.5f, markerColour, "target");

    const auto image = paintToImage (lane);
    SaveOnFailure save { image, "lane-marker.png" };

    // A marker at 0.5 covers (49, 0, 2, 20).
    for (const int y : { 0, 10, 19 })
    {
        SCOPED_TRACE ("y = " + juce::String (y));
        EXPECT_TRUE (isNear (image.getPixelAt (49, y), markerColour));
        EXPECT_TRUE (isNear (image.getPixelAt (50, y), markerColour));
        // The looser tolerance of 40 requires the neighbouring columns to be clearly not the
        // marker colour.
        EXPECT_FALSE (isNear (image.getPixelAt (48, y), markerColour, 40));
        EXPECT_FALSE (isNear (image.getPixelAt (51, y), markerColour, 40));
    }
}

TEST (Lane, MarkersClampAndDrawInIndexOrder)
{
    Lane lane ("Level");
    lane.setSize (100, 20);
    lane.setMarker (3, 2.0f, juce::Colours::red, {});   // clamps to 1: (94.6, 0, 2, 20)
    lane.setMarker (1, -1.0f, juce::Colours::blue, {}); // clamps to 0: (3.4, 0, 2, 20)
    lane.setMarker (0, 0.25f, juce::Colours::white, {});
    lane.setMarker (1, 0.25f, markerColour, {}); // same place, later index: on top

    const auto image = paintToImage (lane);
    SaveOnFailure save { image, "lane-marker-order.png" };

    // y 1 is above the bar, so only markers colour these pixels.
    EXPECT_TRUE (isNear (image.getPixelAt (95, 1), juce::Colours::red));
    EXPECT_TRUE (isNear (image.getPixelAt (27, 1), markerColour));            // 4.4 + 22.8 - 1 = 26.2 .. 28.2
    EXPECT_FALSE (isNear (image.getPixelAt (4, 1), juce::Colours::blue, 40)); // marker 1 moved away
}

TEST (Lane, MarkerIndicesOutsideZeroToThreeAreIgnored)
{
    Lane lane ("Level");
    lane.setSize (100, 20);
    RepaintCounter repaints (lane);

    // Only indices 0 to 3 exist, so these two calls must neither store a marker nor repaint.
    lane.setMarker (4, 0.5f, markerColour, {});
    lane.setMarker (-1, 0.5f, markerColour, {});
    EXPECT_EQ (repaints.count(), 0);

    lane.setMarker (3, 0.5f, markerColour, {});
    EXPECT_EQ (repaints.count(), 1);

    // Clearing repaints once.
    lane.clearMarkers();
    EXPECT_EQ (repaints.count(), 2);

    // The ignored calls left nothing to draw, and clearing took marker 3 away.
    const auto image = paintToImage (lane);
    SaveOnFailure save { image, "lane-marker-ignored.png" };

    // Row 1 is above the bar, where only a marker could draw.
    for (int x = 0; x < 100; ++x)
        ASSERT_FALSE (isNear (image.getPixelAt (x, 1), markerColour, 40)) << "x = " << x;
}

TEST (Lane, TooNarrowForItsBarDrawsOnlyTheBox)
{
    struct Row
    {
        int width, height;
        bool drawsBar;
    };

    // The bar's width is w - 0.44 h: nothing at or below 0.44 of the height.
    const Row rows[] = { { 8, 20, false }, { 11, 25, false }, { 20, 25, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.width) + " x " + juce::String (row.height));
        Lane lane ("Level");
        lane.setSize (row.width, row.height);
        lane.setFillColour (fillColour);
        lane.setValue (1.0f, "");
        // A marker at 0 shows that the whole bar area is skipped, not just the fill.
        lane.setMarker (0, 0.0f, markerColour, {});

        const auto image = paintToImage (lane);
        SaveOnFailure save { image, "lane-narrow.png" };

        // The box is there either way.
        EXPECT_TRUE (isNear (image.getPixelAt (1, row.height / 2), Palette::background.darker (0.4f)));

        // A loose tolerance of 60 catches any partly covered pixel.
        bool anyFill = false, anyMarker = false;

        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
            {
                anyFill = anyFill || isNear (image.getPixelAt (x, y), fillColour, 60);
                anyMarker = anyMarker || isNear (image.getPixelAt (x, y), markerColour, 60);
            }

        EXPECT_EQ (anyFill, row.drawsBar);
        EXPECT_EQ (anyMarker, row.drawsBar);
    }
}

TEST (Lane, BezelPanelOrVectorBox)
{
    const auto bezelColour = juce::Colour (0xff0000ff);
    const auto boxColour = Palette::background.darker (0.4f);

    struct Row
    {
        const char* name;
        bool hasBezel, hasPanel;
        juce::Colour cornerColour; // at (2, 10), outside the bar
    };

    // A bezel picture draws the box and covers any panel. A panel alone leaves the lane
    // transparent there, and with neither picture the lane draws a darkened background box.
    const Row rows[] = { { "bezel", true, false, bezelColour },
                         { "bezelOverPanel", true, true, bezelColour },
                         { "panelCarriesTheBox", false, true, juce::Colours::transparentBlack },
                         { "vectorBox", false, false, boxColour } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TestArt art;

        if (row.hasBezel)
            art.addPicture ("bezel", solidImage (bezelColour));

        if (row.hasPanel)
            art.addPicture ("panel", solidImage (juce::Colours::white));

        Lane lane ("Level");
        lane.setSize (100, 20);
        lane.setSkin (&art.build());

        const auto image = paintToImage (lane);
        SaveOnFailure save { image, juce::String ("lane-box-") + row.name + ".png" };
        EXPECT_TRUE (isNear (image.getPixelAt (2, 10), row.cornerColour)) << image.getPixelAt (2, 10).toDisplayString (true);
    }
}

TEST (Lane, SwallowsClicksAndIsStaticText)
{
    Lane lane ("Level");
    // Unlike the lamp, a lane takes clicks itself; the second value of the pair is false.
    EXPECT_TRUE (interceptsClicks (lane).first);
    EXPECT_FALSE (interceptsClicks (lane).second);

    const auto handler = lane.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
}

} // namespace
} // namespace qz::test
