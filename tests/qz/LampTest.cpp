// Lamp: its spoken descriptions, one repaint per change, the frame of the strip for each
// state, and the vector lamp's colours and geometry.

#include "WidgetTestSupport.h"
#include "qz/Lamp.h"
#include "qz/Palette.h"

namespace qz::test
{
namespace
{

TEST (Lamp, DescribesItsStateAndReadsOffForAnEmptyText)
{
    // A new lamp reads off, whatever its name.
    Lamp lamp ("Input");
    EXPECT_EQ (lamp.getTitle(), "Input");
    EXPECT_EQ (lamp.getDescription(), "Input: off");
    // A lamp lets clicks through to whatever is behind it.
    EXPECT_FALSE (interceptsClicks (lamp).first);

    struct Step
    {
        int state;
        const char* text;
        const char* description;
    };

    // The description is the name, a colon and the text. An empty text reads off whatever the
    // state, so state 1 with no text still reads off.
    const Step steps[] = { { 2, "clipping", "Input: clipping" },
                           { 0, "", "Input: off" },
                           { 1, "", "Input: off" }, // lit, but nothing to say
                           { 3, "hot", "Input: hot" } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.state) + " \"" + step.text + "\"");
        lamp.setState (step.state, step.text);
        EXPECT_EQ (lamp.getDescription(), step.description);
    }
}

// Counts what the lamp tells assistive technology.
struct CountingLamp : Lamp
{
    using Lamp::Lamp;
    // Calls to announceStateChange so far.
    int announcements = 0;

    // Counts the call, then passes it to the base so the announcement still happens.
    void announceStateChange() override
    {
        ++announcements;
        Lamp::announceStateChange();
    }
};

TEST (Lamp, RepaintsAndAnnouncesOncePerChange)
{
    CountingLamp lamp ("Input");
    // Counts the lamp's repaints from here on.
    RepaintCounter repaints (lamp);

    struct Step
    {
        int state;
        const char* text;
        bool changes;
    };

    // A change is any difference in the state or in how the text reads. Each change brings exactly
    // one repaint and one announcement, and a step that changes nothing brings neither.
    const Step steps[] = { { 2, "clipping", true },
                           { 2, "clipping", false },
                           { 2, "hot", true },  // the text alone changes
                           { 1, "hot", true },  // the state alone changes
                           { 0, "", true },
                           { 0, "off", false }, // reads the same as the empty text
                           { 1, "", true } };    // lit, though it still reads "off"

    // Running total of expected changes, so every step also checks that a repeat adds nothing.
    int changes = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.state) + " \"" + step.text + "\"");
        lamp.setState (step.state, step.text);
        changes += step.changes ? 1 : 0;
        EXPECT_EQ (repaints.count(), changes);
        EXPECT_EQ (lamp.announcements, changes);
    }
}

TEST (Lamp, IsStaticTextForAssistiveTechnology)
{
    Lamp lamp ("Input");
    const auto handler = lamp.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    // Static text with neither a value nor a text interface; the lamp offers only its title and
    // description.
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getTextInterface(), nullptr);
}

struct LampFrameCase
{
    const char* name;
    const char* artJson; // frames.lamp override, or empty for common.json's 3
    int stripFrames;     // cells in the picture
    int state;
    int expectedFrame; // -1: the vector lamp
};

// Rows print as their names in test output.
void PrintTo (const LampFrameCase& row, std::ostream* os)
{
    *os << row.name;
}

class LampFrames : public ::testing::TestWithParam<LampFrameCase>
{
};

TEST_P (LampFrames, DrawsTheFrameOfTheState)
{
    const auto& row = GetParam();
    TestArt art;
    // common.json is always added and sets 3 frames, and a row's JSON on top changes the count.
    // The strip holds stripFrames cells of 10 x 10.
    art.addJson ("common", commonJson()).addPicture ("lamp", makeStrip (row.stripFrames, 10, 10));

    if (juce::String (row.artJson).isNotEmpty())
        art.addJson ("art", row.artJson);

    Lamp lamp ("Input");
    lamp.setSize (40, 20);
    lamp.setSkin (&art.build());
    // Any non-empty text will do, so the state alone picks the frame.
    lamp.setState (row.state, "x");

    const auto image = paintToImage (lamp);
    SaveOnFailure save { image, juce::String ("lamp-frame-") + row.name + ".png" };
    // Samples the centre of the 40 x 20 lamp.
    EXPECT_EQ (frameAt (image, 20, 10), row.expectedFrame);
}

// The frame is the state while the state is within the strip. A state past the last frame, or
// below zero, draws the last frame: 7 on three frames gives 2, -1 gives 2, and 7 on four frames
// gives 3.
INSTANTIATE_TEST_SUITE_P (
    Lamp,
    LampFrames,
    ::testing::Values (LampFrameCase { "off", "", 3, 0, 0 },
                       LampFrameCase { "state1", "", 3, 1, 1 },
                       LampFrameCase { "state2", "", 3, 2, 2 },
                       LampFrameCase { "state3OnThreeFrames", "", 3, 3, 2 },
                       LampFrameCase { "state7OnThreeFrames", "", 3, 7, 2 },
                       LampFrameCase { "stateMinus1OnThreeFrames", "", 3, -1, 2 },
                       LampFrameCase { "state3OnFourFrames", R"({ "frames": { "lamp": 4 } })", 4, 3, 3 },
                       LampFrameCase { "state7OnFourFrames", R"({ "frames": { "lamp": 4 } })", 4, 7, 3 },
                       LampFrameCase { "state1OnTwoFrames", R"({ "frames": { "lamp": 2 } })", 2, 1, 1 },
                       LampFrameCase { "state2OnTwoFrames", R"({ "frames": { "lamp": 2 } })", 2, 2, 1 },
                       LampFrameCase { "offOnTwoFrames", R"({ "frames": { "lamp": 2 } })", 2, 0, 0 },
                       // 101 frames in a strip 30 wide cannot be cut: the vector lamp.
                       LampFrameCase { "undrawableFrame", R"({ "frames": { "lamp": 101 } })", 3, 1, -1 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (Lamp, WithoutArtDrawsTheStateColour)
{
    struct Row
    {
        int state;
        juce::Colour colour;
    };

    // Off is the outline colour, 1 is warn and 2 is good. Any other state, including 7 and -1, is
    // accent.
    const Row rows[] = { { 0, Palette::outline }, { 1, Palette::warn }, { 2, Palette::good }, { 3, Palette::accent }, { 7, Palette::accent }, { -1, Palette::accent } };

    Skin emptySkin;

    // No skin and a skin without pictures must draw alike.
    for (auto* skin : { (Skin*) nullptr, &emptySkin })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String ("state ") + juce::String (row.state) + (skin != nullptr ? ", empty skin" : ", no skin"));
            Lamp lamp ("Input");
            lamp.setSize (40, 20);
            lamp.setSkin (skin);
            lamp.setState (row.state, "x");

            const auto image = paintToImage (lamp);
            SaveOnFailure save { image, "lamp-colour.png" };
            EXPECT_TRUE (isNear (image.getPixelAt (20, 10), row.colour)) << image.getPixelAt (20, 10).toDisplayString (true);
        }
    }
}

// A lamp 40 x 20 has a disc of diameter 15.2 at (12.4, 2.4), a glow of diameter 20.8 and a
// rim 1.2 thick. Painted ten times larger, the disc's centre is (200, 100), its radius 76,
// the rim spans radii 70 to 82 and the glow ends at radius 104; probes stay 2 pixels
// clear of every edge, so anti-aliasing does not blur them.
enum class Ring
{
    disc,
    rimOverDisc,
    rimOutsideDisc,
    glow,
    nothing
};

struct RingProbe
{
    float radius;
    Ring ring;
};

// The colour of each ring: the disc in the state colour, the rim as the background at 0.6 alpha
// laid over the disc or over the glow, and the glow at 0.25 alpha.
juce::Colour expectedColour (Ring ring, int state, juce::Colour colour)
{
    const auto rim = Palette::background.withAlpha (0.6f);
    // State 0 has no glow, so the rim outside the disc lies on transparent.
    const auto glow = state != 0 ? colour.withAlpha (0.25f) : juce::Colours::transparentBlack;

    switch (ring)
    {
        case Ring::disc:
            return colour;
        case Ring::rimOverDisc:
            return colour.overlaidWith (rim);
        case Ring::rimOutsideDisc:
            return glow.overlaidWith (rim);
        case Ring::glow:
            return glow;
        case Ring::nothing:
            break;
    }

    return juce::Colours::transparentBlack;
}

TEST (Lamp, VectorGeometryOfA40By20Lamp)
{
    // Each radius sits between the edges above: 0, 60 and 68 in the disc, 72 in the rim over it,
    // 80 in the rim outside it, 84 and 99 in the glow, and 106 beyond everything.
    const RingProbe probes[] = { { 0.0f, Ring::disc }, { 60.0f, Ring::disc }, { 68.0f, Ring::disc }, { 72.0f, Ring::rimOverDisc }, { 80.0f, Ring::rimOutsideDisc }, { 84.0f, Ring::glow }, { 99.0f, Ring::glow }, { 106.0f, Ring::nothing } };

    const juce::Point<float> directions[] = { { 1.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f } };

    for (const auto state : { 0, 2 })
    {
        Lamp lamp ("Input");
        lamp.setSize (40, 20);
        lamp.setState (state, "x");

        // Painted at scale 10, the image is 400 x 200.
        const auto image = paintToImage (lamp, 10.0f);
        SaveOnFailure save { image, "lamp-geometry-state" + juce::String (state) + ".png" };
        // The disc colour for each tested state: outline when off and good for state 2.
        const auto colour = state == 0 ? Palette::outline : Palette::good;

        for (const auto& probe : probes)
        {
            for (const auto& direction : directions)
            {
                const auto point = juce::Point<float> (200.0f, 100.0f) + direction * probe.radius;

                // The image is 200 high: the glow runs over its top and bottom edges.
                if (point.y < 0.0f || point.y >= 200.0f)
                    continue;

                SCOPED_TRACE ("state " + juce::String (state) + " at " + point.toString());
                const auto pixel = image.getPixelAt ((int) point.x, (int) point.y);
                const auto expected = expectedColour (probe.ring, state, colour);

                // A transparent expectation allows alpha up to 2 for faint stray pixels.
                if (expected.getAlpha() == 0)
                    EXPECT_LT (pixel.getAlpha(), 3) << pixel.toDisplayString (true);
                else
                    EXPECT_TRUE (isNear (pixel, expected, 4)) << pixel.toDisplayString (true) << " expected " << expected.toDisplayString (true);
            }
        }
    }
}

} // namespace
} // namespace qz::test
