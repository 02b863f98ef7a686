/*
 * Tests ArtDescriptions, a list of parsed JSON documents that answers art settings by dotted path.
 * addJson keeps only text that parses to an object within the given byte length. lookup and the
 * typed getters let a later document override an earlier one only where it resolves the path, and
 * every getter returns its fallback when no document does. The parameterised rows stack one more
 * document on commonJson and the face's artJson to show which values override, which fall through
 * and which hide the earlier entry.
 */
#include <gtest/gtest.h>
#include "ArtFixtures.h"

namespace
{
// The face's kind of art.json: a design size and layout rectangles and points.
const char* const artJson = R"({
  "_comment": [ "A face's own art description." ],
  "design": { "width": 720, "height": 540 },
  "layout": { "content": [0, 0, 720, 540], "tab": [451.5, 360.25, 131, 151], "slit": [460, 420, 0, 0],
              "long": [1, 2, 3, 4, 5] }
})";

// Adds the texts in order, each bounded by its own size, so later texts take precedence.
qz::ArtDescriptions makeDescriptions (std::initializer_list<std::string> texts)
{
    qz::ArtDescriptions descriptions;

    for (const auto& text : texts)
        descriptions.addJson (text.data(), (int) text.size());

    return descriptions;
}

TEST (ArtDescriptions, AddJsonKeepsOnlyParsedObjects)
{
    qz::ArtDescriptions descriptions;
    // None of these is a JSON object, and the calls below pass a null pointer, a zero length and a
    // negative length, so the list must stay empty.
    const std::string texts[] = { "", "not json at all", "42", "\"a string\"", "null", "{ \"open\": " };

    for (const auto& text : texts)
        descriptions.addJson (text.data(), (int) text.size());

    descriptions.addJson (nullptr, 10);
    descriptions.addJson ("{}", 0);
    descriptions.addJson ("{}", -1);
    EXPECT_TRUE (descriptions.documents.empty());

    // The length bounds the text: bytes past it are never read.
    const std::string withTail = R"({ "frames": { "lamp": 4 } }garbage)";
    // Seven bytes fewer drop the trailing garbage, leaving a whole object.
    descriptions.addJson (withTail.data(), (int) withTail.size() - 7);
    ASSERT_EQ (descriptions.documents.size(), 1u);
    EXPECT_EQ (descriptions.getFrameCount ("lamp", 0), 4);

    // The bound is in bytes, also where characters take several: cut before its last two
    // bytes, this text is no whole object, though it has fewer characters than bytes.
    const std::string multiByte = "{ \"glyphs\": { \"order\": \"\xc3\x84\xc3\x96\xe2\x82\xac\" } }";
    qz::ArtDescriptions withOrder;
    withOrder.addJson (multiByte.data(), (int) multiByte.size() - 2);
    EXPECT_TRUE (withOrder.documents.empty());
    withOrder.addJson (multiByte.data(), (int) multiByte.size());
    // With the full length the text parses, and its order string comes back decoded from UTF-8.
    EXPECT_EQ (withOrder.getGlyphOrder ({}), juce::String::fromUTF8 ("\xc3\x84\xc3\x96\xe2\x82\xac"));

    // An array counts as an object to JUCE; it can never resolve a path.
    descriptions.addJson ("[1, 2]", 6);
    // The array is kept as a second document but skipped on lookup, so the lamp count still comes
    // from the first.
    EXPECT_EQ (descriptions.documents.size(), 2u);
    EXPECT_EQ (descriptions.getFrameCount ("lamp", 0), 4);
}

TEST (ArtDescriptions, LookupWalksDottedPathsFromTheLastDocument)
{
    const auto descriptions = makeDescriptions ({ qz::test::commonJson, artJson });

    // glyphs.order exists only in commonJson and design.width only in artJson, so a lookup reaches
    // past the last document when that document lacks the path.
    EXPECT_EQ (descriptions.lookup ("glyphs.order").toString(), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ (descriptions.lookup ("glyphs.order").toString().length(), 41);
    EXPECT_EQ ((int) descriptions.lookup ("design.width"), 720);
    EXPECT_EQ ((int) descriptions.lookup ("knob.startDegrees"), -150);

    const auto layout = descriptions.lookup ("layout");
    ASSERT_NE (layout.getDynamicObject(), nullptr);
    EXPECT_TRUE (layout.getDynamicObject()->hasProperty ("tab")) << "art.json's whole layout object";

    EXPECT_TRUE (descriptions.lookup ("layout.tab.0").isVoid()) << "a path never passes through an array";
    EXPECT_TRUE (descriptions.lookup ("layout..tab").isVoid()) << "an empty token is no key";
    EXPECT_TRUE (descriptions.lookup ("layout.tab.").isVoid());
    EXPECT_TRUE (descriptions.lookup ("Layout.tab").isVoid()) << "keys are case-sensitive";
    // frames holds no knob entry in either document.
    EXPECT_TRUE (descriptions.lookup ("frames.knob").isVoid());
    // _comment is an array, so the walk ends there too.
    EXPECT_TRUE (descriptions.lookup ("_comment.0").isVoid());
}

TEST (ArtDescriptions, EmptyListAnswersEveryLookupWithItsFallback)
{
    const qz::ArtDescriptions empty;
    const juce::Rectangle<float> fallback { 1, 2, 3, 4 };

    EXPECT_TRUE (empty.lookup ("glyphs.order").isVoid());
    EXPECT_EQ (empty.getLayoutRect ("tab", fallback), fallback);
    EXPECT_FALSE (empty.hasLayoutRect ("tab"));
    EXPECT_EQ (empty.getFrameCount ("lamp", -7), -7) << "the fallback, unchanged";
    EXPECT_EQ (empty.getGlyphOrder ("0123"), "0123");
    // The fallback pairs come back unchanged, with no degree conversion applied.
    EXPECT_EQ (empty.getKnobAngles ({ 0.5f, 0.25f }), std::make_pair (0.5f, 0.25f));
    EXPECT_EQ (empty.getDesignSize ({ 3, 4 }), std::make_pair (3, 4));
}

TEST (ArtDescriptions, LayoutRectanglesAndPoints)
{
    const auto descriptions = makeDescriptions ({ qz::test::commonJson, artJson });
    const juce::Rectangle<float> fallback { -1, -1, -1, -1 };

    EXPECT_EQ (descriptions.getLayoutRect ("tab", fallback), juce::Rectangle<float> (451.5f, 360.25f, 131, 151));
    EXPECT_EQ (descriptions.getLayoutRect ("slit", fallback), juce::Rectangle<float> (460, 420, 0, 0)) << "a point";
    EXPECT_EQ (descriptions.getLayoutRect ("long", fallback), juce::Rectangle<float> (1, 2, 3, 4)) << "further elements are ignored";
    EXPECT_EQ (descriptions.getLayoutRect ("missing", fallback), fallback);
    EXPECT_TRUE (descriptions.hasLayoutRect ("slit"));
    EXPECT_FALSE (descriptions.hasLayoutRect ("missing"));
}

// Each row adds a later document over common.json and the face's art.json.
struct OverrideCase
{
    const char* rowName;
    const char* laterJson;
    int expectedLampFrames;
    int expectedKnobFrames;
    // The fallback {9, 9, 9, 9} as the expected tab means the later document hid art.json's tab.
    juce::Rectangle<float> expectedTab;
    bool expectedHasTab;
};

void PrintTo (const OverrideCase& row, std::ostream* os)
{
    *os << row.rowName;
}

class ArtDescriptionsOverrideTest : public ::testing::TestWithParam<OverrideCase>
{
};

TEST_P (ArtDescriptionsOverrideTest, TheLastDocumentThatResolvesThePathWins)
{
    const auto& row = GetParam();
    const auto descriptions = makeDescriptions ({ qz::test::commonJson, artJson, row.laterJson });
    const juce::Rectangle<float> fallback { 9, 9, 9, 9 };

    EXPECT_EQ (descriptions.getFrameCount ("lamp", 5), row.expectedLampFrames);
    EXPECT_EQ (descriptions.getFrameCount ("knob", 5), row.expectedKnobFrames);
    EXPECT_EQ (descriptions.getLayoutRect ("tab", fallback), row.expectedTab);
    EXPECT_EQ (descriptions.hasLayoutRect ("tab"), row.expectedHasTab);
    EXPECT_EQ (descriptions.getFrameCount ("selector", 5), 3) << "other entries fall through";
}

const juce::Rectangle<float> artTab { 451.5f, 360.25f, 131, 151 };
const juce::Rectangle<float> tabFallback { 9, 9, 9, 9 };

// Frame counts below 1 become 1, and fractions are cut toward zero, so 2.75 gives 2. A null value,
// or a layout that is not an object, falls through to art.json. A tab that is present but not four
// numbers hides the earlier tab and leaves the fallback.
const OverrideCase overrideCases[] = {
    { "nothingOver", "{}", 3, 5, artTab, true },
    { "lampFour", R"({ "frames": { "lamp": 4 } })", 4, 5, artTab, true },
    { "lampZeroIsOne", R"({ "frames": { "lamp": 0 } })", 1, 5, artTab, true },
    { "lampNegativeIsOne", R"({ "frames": { "lamp": -3 } })", 1, 5, artTab, true },
    { "lampFraction", R"({ "frames": { "lamp": 2.75 } })", 2, 5, artTab, true },
    { "knobAdded", R"({ "frames": { "knob": 64 } })", 3, 64, artTab, true },
    { "nullFallsThrough", R"({ "frames": { "lamp": null } })", 3, 5, artTab, true },
    { "tabMoved", R"({ "layout": { "tab": [1, 2, 3, 4] } })", 3, 5, { 1, 2, 3, 4 }, true },
    { "tabOfThreeNumbersHidesTheEarlier", R"({ "layout": { "tab": [1, 2, 3] } })", 3, 5, tabFallback, false },
    { "tabAsTextHidesTheEarlier", R"({ "layout": { "tab": "left" } })", 3, 5, tabFallback, false },
    { "tabAsObjectHidesTheEarlier", R"({ "layout": { "tab": { "x": 1 } } })", 3, 5, tabFallback, false },
    { "layoutNotAnObjectFallsThrough", R"({ "layout": [1, 2, 3, 4] })", 3, 5, artTab, true },
};

INSTANTIATE_TEST_SUITE_P (ArtDescriptions, ArtDescriptionsOverrideTest, ::testing::ValuesIn (overrideCases), [] (const ::testing::TestParamInfo<OverrideCase>& testRow) { return std::string (testRow.param.rowName); });

TEST (ArtDescriptions, GlyphOrderKnobAnglesAndDesignSize)
{
    const auto descriptions = makeDescriptions ({ qz::test::commonJson, artJson });

    EXPECT_EQ (descriptions.getGlyphOrder ("x"), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // design.width and design.height come from art.json as 720 x 540.
    EXPECT_EQ (descriptions.getDesignSize ({ 1, 1 }), std::make_pair (720, 540));

    const auto angles = descriptions.getKnobAngles ({ 0.0f, 0.0f });
    // 0.017453292 is pi / 180, so the getter converts commonJson's -150 and 150 degrees to
    // radians.
    EXPECT_FLOAT_EQ (angles.first, -150.0f * 0.017453292f);
    EXPECT_FLOAT_EQ (angles.second, 150.0f * 0.017453292f);

    // The end never lies before the start.
    const auto backwards = makeDescriptions ({ R"({ "knob": { "startDegrees": 90, "endDegrees": -90 } })" });
    const auto clamped = backwards.getKnobAngles ({ 0.0f, 0.0f });
    // 90 and -90 give a start and an end both at 90 degrees.
    EXPECT_FLOAT_EQ (clamped.first, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ (clamped.second, clamped.first);

    // Both halves are needed.
    const auto halfKnob = makeDescriptions ({ R"({ "knob": { "startDegrees": 10 }, "design": { "width": 100 } })" });
    // A start without an end, or a width without a height, yields the whole fallback pair.
    EXPECT_EQ (halfKnob.getKnobAngles ({ 1.0f, 2.0f }), std::make_pair (1.0f, 2.0f));
    EXPECT_EQ (halfKnob.getDesignSize ({ 3, 4 }), std::make_pair (3, 4));
}

TEST (ArtDescriptions, CopiesShareTheParsedDocuments)
{
    const auto original = makeDescriptions ({ qz::test::commonJson });
    const auto copy = original;

    ASSERT_EQ (copy.documents.size(), 1u);
    // The same DynamicObject pointer shows that copying the list copies references to the parsed
    // objects, not the objects themselves.
    EXPECT_EQ (copy.documents[0].getDynamicObject(), original.documents[0].getDynamicObject());
}

} // namespace
