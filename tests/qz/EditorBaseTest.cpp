/*
 * Checks qz::EditorBase through table-driven gtest suites. Each row builds an editor over one of
 * the test art sets at a window size. It then compares the letterboxed design area, the first
 * window's scale, the header and content rectangles, the corner darkening, the pressed logo badge
 * and the host parameter lookup against hand-worked numbers. Further tests paint the editor into
 * images and sample pixels. Others check that decoded art is released and decoded again, and that
 * it is shared through one cache that lives only while an editor holds it.
 */
#include "EditorTestSupport.h"
#include "qz/FocusRing.h"

using namespace qztest;

namespace
{
// One row: a window size with the design area and design scale expected for it; every row assumes
// the 720 x 540 design that SizedEditor builds.
struct DesignAreaCase
{
    const char* rowName;
    int windowWidth, windowHeight;
    juce::Rectangle<int> designArea;
    float designScale;
};

class DesignAreaTest : public ::testing::TestWithParam<DesignAreaCase>
{
};

// The design keeps its 4:3 shape: the scale is the smaller of width / 720 and height / 540, and
// the area is centred. For 1000 x 600 the height limits, so 600 / 540 gives an 800-wide area
// placed at (1000 - 800) / 2 = 100.
TEST_P (DesignAreaTest, LetterboxesTheDesignInTheWindow)
{
    const auto& row = GetParam();
    SizedEditor<> sized (ArtSet::none, row.windowWidth, row.windowHeight);
    auto& editor = sized.editor;

    EXPECT_EQ (editor.getDesignArea(), row.designArea);
    EXPECT_FLOAT_EQ (editor.getDesignScale(), row.designScale);
    EXPECT_FLOAT_EQ (editor.getSkin().scale, row.designScale) << "the layout pass hands the scale to the skin";
}

// For 900 x 900 the width limits at 1.25, giving 675 high, placed at 450 - 337 = 113 by the same
// halving. For 721 x 540 the scale stays 1 and 360 - 360 = 0, so the spare column is left on the
// right.
INSTANTIATE_TEST_SUITE_P (EditorBase, DesignAreaTest,
                          ::testing::Values (DesignAreaCase { "wider", 1000, 600, { 100, 0, 800, 600 }, 800.0f / 720.0f },
                                             // Each half truncates: 500 - 400, not (1000 - 801) / 2.
                                             DesignAreaCase { "oddHeight", 1000, 601, { 100, 0, 801, 601 }, 801.0f / 720.0f },
                                             DesignAreaCase { "square", 900, 900, { 0, 113, 900, 675 }, 1.25f },
                                             DesignAreaCase { "spareColumnOnTheRight", 721, 540, { 0, 0, 720, 540 }, 1.0f },
                                             DesignAreaCase { "designSize", 720, 540, { 0, 0, 720, 540 }, 1.0f },
                                             DesignAreaCase { "oneAndAHalf", 1080, 810, { 0, 0, 1080, 810 }, 1.5f }),
                          RowName());

// A design width of 0 turns letterboxing off: the design area is the whole window and the scale
// stays 1. computeInitialScale likewise answers 1 when either design dimension is not positive, 0
// or -1 here.
TEST (EditorBase, DesignWithoutSizeUsesTheWholeWindow)
{
    TestProcessor processor;
    qz::EditorBase editor (processor, testIdentity(), 0, 540);
    editor.setSize (500, 300);

    EXPECT_EQ (editor.getDesignArea(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_FLOAT_EQ (editor.getDesignScale(), 1.0f);
    EXPECT_FLOAT_EQ (qz::EditorBase::computeInitialScale (0, 540), 1.0f);
    EXPECT_FLOAT_EQ (qz::EditorBase::computeInitialScale (720, -1), 1.0f);
}

//==============================================================================
struct InitialScaleCase
{
    const char* rowName;
    std::vector<juce::Rectangle<int>> userAreas; // primary display, then the one under the mouse
    // The expected scale, compared within 1e-6, and the window it gives once 720 x 540 is
    // multiplied by it and rounded.
    float scale;
    int windowWidth, windowHeight;
};

class InitialScaleTest : public ::testing::TestWithParam<InitialScaleCase>
{
};

// The smallest width and the smallest height are taken across every non-empty user area, possibly
// from different displays. The rows bear out 0.7 of that height over 540, held between 1 and 1.5:
// 1040 gives 1.348148 (a 971 x 728 window), 728 gives 0.944 raised to 1, and 2100 gives 2.72 cut
// to 1.5. The width limits too: in narrowAndLowFromTwoDisplays the 900 height alone would give
// 1.167, but the 800 width holds it at 1. With no usable area the scale is 1.5.
TEST_P (InitialScaleTest, TakesTheFirstWindowFromTheSmallestUserArea)
{
    const auto& row = GetParam();
    const auto scale = qz::EditorBase::computeInitialScaleForUserAreas (720, 540, row.userAreas);

    EXPECT_NEAR (scale, row.scale, 1.0e-6f);
    EXPECT_EQ (juce::roundToInt (720.0f * scale), row.windowWidth);
    EXPECT_EQ (juce::roundToInt (540.0f * scale), row.windowHeight);
}

INSTANTIATE_TEST_SUITE_P (EditorBase, InitialScaleTest,
                          ::testing::Values (InitialScaleCase { "fullHdWithTaskBar", { { 0, 0, 1920, 1040 }, { 0, 0, 1920, 1040 } }, 1.348148f, 971, 728 },
                                             InitialScaleCase { "smallLaptop", { { 0, 0, 1366, 728 }, { 0, 0, 1366, 728 } }, 1.0f, 720, 540 },
                                             InitialScaleCase { "fourK", { { 0, 0, 3840, 2100 }, { 0, 0, 3840, 2100 } }, 1.5f, 1080, 810 },
                                             InitialScaleCase { "mouseOnSmallerSecondDisplay", { { 0, 0, 2560, 1400 }, { 2560, 0, 1280, 984 } }, 1.275556f, 918, 689 },
                                             // Width and height are minimised separately.
                                             InitialScaleCase { "narrowAndLowFromTwoDisplays", { { 0, 0, 800, 2000 }, { 0, 0, 4000, 900 } }, 1.0f, 720, 540 },
                                             InitialScaleCase { "emptyAreaIgnored", { { 0, 0, 0, 0 }, { 0, 0, 1920, 1040 } }, 1.348148f, 971, 728 },
                                             InitialScaleCase { "noDisplay", {}, 1.5f, 1080, 810 },
                                             InitialScaleCase { "onlyEmptyAreas", { { 0, 0, 1920, 0 } }, 1.5f, 1080, 810 }),
                          RowName());

// The desktop's own answer: tools/test.sh runs the tests under a 1920 x 1080 Xvfb screen,
// whose user area is the whole screen: 0.7 * 1080 / 540 = 1.4.
TEST (EditorBase, FirstWindowOnTheTestScreen)
{
    // This test runs against the real desktop, so its expectations depend on the screen of the
    // run. With no primary display the scale falls back to 1.5, as in the noDisplay row.
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (primary == nullptr)
    {
        EXPECT_FLOAT_EQ (qz::EditorBase::computeInitialScale (720, 540), 1.5f);
        return;
    }

    // On any other screen size the 1.4 and window-size expectations do not hold, so the test is
    // skipped rather than failed.
    if (primary->userArea.getWidth() != 1920 || primary->userArea.getHeight() != 1080)
        GTEST_SKIP() << "needs the 1920 x 1080 test screen (xvfb-run -s \"-screen 0 1920x1080x24\"), got "
                     << primary->userArea.toString();

    EXPECT_FLOAT_EQ (qz::EditorBase::computeInitialScale (720, 540), 1.4f);

    TestProcessor processor;
    BareEditor editor (processor, ArtSet::none);
    // setUpWindow sizes the editor from the initial scale: 720 * 1.4 = 1008 and 540 * 1.4 = 756.
    // It also runs at least one layout pass, which hands layoutControls the content rectangle.
    editor.setUpWindow();
    EXPECT_EQ (editor.getWidth(), 1008);
    EXPECT_EQ (editor.getHeight(), 756);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_GT (editor.layoutCalls, 0);
    EXPECT_EQ (editor.lastContent, editor.getContentBounds());

    // The design size is the smallest window the host or the corner may make.
    ASSERT_NE (editor.getConstrainer(), nullptr);
    EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), 6000);
    EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), 6000);
    // A 100 x 100 request is pushed up to the 720 x 540 minimum by the constrainer.
    editor.setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_EQ (editor.getWidth(), 720);
    EXPECT_EQ (editor.getHeight(), 540);
}

//==============================================================================
struct HeaderCase
{
    // Expected header geometry per row: the badge bounds when it shows, the title and version
    // boxes, the rule's y and horizontal extent, and both font heights, all scaled from design
    // values.
    const char* rowName;
    ArtSet art;
    int windowWidth, windowHeight;
    bool badgeVisible;
    juce::Rectangle<int> badge, titleBox, versionBox;
    int ruleY, ruleLeft, ruleRight;
    float titleFont, versionFont;
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase>
{
};

// At scale 1 the header is 30 high with a 12 margin. The 24 badge sits at 720 - 12 - 24 = 684, y
// 3; the rule stops 6 short of it at 678, and the version box ends there too (12 + 666). Without
// the logo, the rule and version box run to 720 - 12 = 708.
TEST_P (HeaderTest, PlacesTitleVersionRuleAndBadge)
{
    const auto& row = GetParam();
    SizedEditor<> sized (row.art, row.windowWidth, row.windowHeight);
    auto& editor = sized.editor;

    EXPECT_EQ (editor.getLogoBadge().isVisible(), row.badgeVisible);

    if (row.badgeVisible)
    {
        EXPECT_EQ (editor.getLogoBadge().getBounds(), row.badge);
    }

    const auto header = editor.getHeaderLayout();
    EXPECT_EQ (header.titleBox, row.titleBox);
    EXPECT_EQ (header.versionBox, row.versionBox);
    EXPECT_EQ (header.ruleY, row.ruleY);
    EXPECT_EQ (header.ruleLeft, row.ruleLeft);
    EXPECT_EQ (header.ruleRight, row.ruleRight);
    EXPECT_FLOAT_EQ (header.titleFontHeight, row.titleFont);
    EXPECT_FLOAT_EQ (header.versionFontHeight, row.versionFont);
}

// Letterboxed at 800 / 720, design values are scaled, rounded and offset by the area's x of 100.
// The 13.33 margin becomes 13, giving 113; the badge's 26.67 becomes 27 at 100 + 800 - 13 - 27 =
// 860; the 6.67 gap becomes 7, so the rule ends at 853.
INSTANTIATE_TEST_SUITE_P (EditorBase, HeaderTest,
                          ::testing::Values (HeaderCase { "scale1WithLogo", ArtSet::logoOnly, 720, 540, true, { 684, 3, 24, 24 }, { 12, 0, 696, 30 }, { 12, 0, 666, 30 }, 30, 12, 678, 16.0f, 12.0f },
                                             HeaderCase { "scale1WithoutLogo", ArtSet::none, 720, 540, false, {}, { 12, 0, 696, 30 }, { 12, 0, 696, 30 }, 30, 12, 708, 16.0f, 12.0f },
                                             // roundToInt (4.5) is 4.
                                             HeaderCase { "scale1_5WithLogo", ArtSet::logoOnly, 1080, 810, true, { 1026, 4, 36, 36 }, { 18, 0, 1044, 45 }, { 18, 0, 999, 45 }, 45, 18, 1017, 24.0f, 18.0f },
                                             HeaderCase { "scale1_5WithoutLogo", ArtSet::none, 1080, 810, false, {}, { 18, 0, 1044, 45 }, { 18, 0, 1044, 45 }, 45, 18, 1062, 24.0f, 18.0f },
                                             HeaderCase { "letterboxedWithLogo", ArtSet::logoOnly, 1000, 600, true, { 860, 3, 27, 27 }, { 113, 0, 774, 33 }, { 113, 0, 740, 33 }, 33, 113, 853, 16.0f * 800.0f / 720.0f, 12.0f * 800.0f / 720.0f }),
                          RowName());

//==============================================================================
struct ContentCase
{
    // Rows pair an art set and optional extra layout JSON with the content and logo rectangles
    // expected for a window size.
    const char* rowName;
    ArtSet art;
    const char* extraJson; // added to the editor's descriptions, or null
    int windowWidth, windowHeight;
    juce::Rectangle<int> content;
    juce::Rectangle<int> logo;
};

class ContentTest : public ::testing::TestWithParam<ContentCase>
{
};

// The JSON is added before setSize so that the layout pass setSize triggers reads it; lastContent
// holds the rectangle layoutControls was last given.
TEST_P (ContentTest, ComputesContentAndLogoRectangles)
{
    const auto& row = GetParam();
    TestProcessor processor;
    BareEditor editor (processor, row.art);

    if (row.extraJson != nullptr)
        editor.skin.descriptions.addJson (row.extraJson, (int) std::strlen (row.extraJson));

    editor.setSize (row.windowWidth, row.windowHeight);

    EXPECT_EQ (editor.getContentBounds(), row.content);
    EXPECT_EQ (editor.lastContent, row.content) << "layoutControls gets the content rectangle";
    EXPECT_EQ (editor.getLogoBounds(), row.logo);
}

// Layout entries are [x, y, width, height] in design pixels; the short one has only three numbers
// and so counts as no entry.
const char* const contentEntry = R"({ "layout": { "content": [ 0, 0, 720, 540 ] } })";
const char* const logoEntry = R"({ "layout": { "logo": [ 670, 490, 44, 44 ] } })";
const char* const shortContentEntry = R"({ "layout": { "content": [ 0, 0, 720 ] } })";

// Without a content entry, the content sits 12 in from each side and 12 from the bottom. With no
// panel it starts below the rule plus a 12 gap (y 42, height 540 - 42 - 12 = 486); with panel art
// it starts right at the rule (y 30). The full set's own art_json entries [40, 60, 640, 440] and
// [670, 490, 44, 44] are scaled, giving 60, 90, 960, 660 at 1.5.
INSTANTIATE_TEST_SUITE_P (EditorBase, ContentTest,
                          ::testing::Values (ContentCase { "noPanelNoEntry", ArtSet::none, nullptr, 720, 540, { 12, 42, 696, 486 }, { 684, 3, 24, 24 } },
                                             ContentCase { "noPanelNoEntryScale1_5", ArtSet::none, nullptr, 1080, 810, { 18, 63, 1044, 729 }, { 1026, 4, 36, 36 } },
                                             ContentCase { "panelWithoutEntry", ArtSet::panelOnly, nullptr, 720, 540, { 12, 30, 696, 498 }, { 684, 3, 24, 24 } },
                                             ContentCase { "panelWithoutEntryScale1_5", ArtSet::panelOnly, nullptr, 1080, 810, { 18, 45, 1044, 747 }, { 1026, 4, 36, 36 } },
                                             ContentCase { "entryWithoutPanel", ArtSet::none, contentEntry, 1000, 600, { 100, 0, 800, 600 }, { 860, 3, 27, 27 } },
                                             ContentCase { "shortEntryIsNoEntry", ArtSet::none, shortContentEntry, 720, 540, { 12, 42, 696, 486 }, { 684, 3, 24, 24 } },
                                             ContentCase { "panelWithEntriesScale1", ArtSet::full, nullptr, 720, 540, { 40, 60, 640, 440 }, { 670, 490, 44, 44 } },
                                             ContentCase { "panelWithEntriesScale1_5", ArtSet::full, nullptr, 1080, 810, { 60, 90, 960, 660 }, { 1005, 735, 66, 66 } },
                                             // Without panel art the logo entry is ignored.
                                             ContentCase { "logoEntryWithoutPanel", ArtSet::logoOnly, logoEntry, 1080, 810, { 18, 63, 1044, 729 }, { 1026, 4, 36, 36 } }),
                          RowName());

// The badge takes its bounds from the layout's logo rectangle and its name and title from the test
// identity; it hides when the art set has no logo.
TEST (EditorBase, BadgeFollowsTheLogoArtOnEveryLayoutPass)
{
    SizedEditor<> sized (ArtSet::full, 1080, 810);
    auto& withLogo = sized.editor;
    EXPECT_TRUE (withLogo.getLogoBadge().isVisible());
    EXPECT_EQ (withLogo.getLogoBadge().getBounds(), juce::Rectangle<int> (1005, 735, 66, 66));
    EXPECT_EQ (withLogo.getLogoBadge().getName(), "Example Works");
    EXPECT_EQ (withLogo.getLogoBadge().getTitle(), "Example Works");

    BareEditor withoutLogo (sized.processor, ArtSet::panelOnly);
    withoutLogo.setSize (720, 540);
    EXPECT_FALSE (withoutLogo.getLogoBadge().isVisible());
}

//==============================================================================
struct DarkeningCase
{
    // Rows give a window, a design area, and the expected clear stop as a fraction of the window's
    // half diagonal, or a negative value for no darkening.
    const char* rowName;
    juce::Rectangle<float> window;
    juce::Rectangle<int> designArea;
    float clearStop; // below 0: no darkening
};

class DarkeningTest : public ::testing::TestWithParam<DarkeningCase>
{
};

// The stop is the design area's half diagonal over the window's: for 800 x 600 in 1000 x 600 that
// is 500 / sqrt(500^2 + 300^2) = 500 / 583.1 = 0.8575. No stop is returned once the design's half
// diagonal times 1.02 reaches the window's, and an empty design is clamped up to 0.001.
TEST_P (DarkeningTest, StartsAtTheDesignAreasHalfDiagonal)
{
    const auto& row = GetParam();
    const auto stop = qz::EditorBase::getDarkeningClearStop (row.window, row.designArea);

    if (row.clearStop < 0.0f)
    {
        EXPECT_FALSE (stop.has_value());
    }
    else
    {
        ASSERT_TRUE (stop.has_value());
        EXPECT_NEAR (*stop, row.clearStop, 1.0e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P (EditorBase, DarkeningTest,
                          ::testing::Values (DarkeningCase { "wideWindow", { 0, 0, 1000, 600 }, { 100, 0, 800, 600 }, 0.8575f },
                                             // 450 * 1.02 >= 454.0: the design fills nearly all.
                                             DarkeningCase { "nearlyFilled", { 0, 0, 730, 540 }, { 0, 0, 720, 540 }, -1.0f },
                                             DarkeningCase { "filled", { 0, 0, 720, 540 }, { 0, 0, 720, 540 }, -1.0f },
                                             DarkeningCase { "emptyDesignClamped", { 0, 0, 720, 540 }, { 0, 0, 0, 0 }, 0.001f }),
                          RowName());

//==============================================================================
struct BadgeCase
{
    // The badge's logo rectangle, up or pressed, and the focus ring drawn around it, for a 44 x 44
    // badge.
    const char* rowName;
    bool down;
    juce::Rectangle<float> logoArea, focusRing;
};

class BadgeAreaTest : public ::testing::TestWithParam<BadgeCase>
{
};

// Pressed, the 44 square shrinks about its centre to 0.92 of its size: 40.48, with a 1.76 inset.
// The ring is that area reduced by 1 on each side, so 42 when up and 38.48 when pressed.
TEST_P (BadgeAreaTest, ShrinksWhilePressed)
{
    const auto& row = GetParam();
    const auto area = qz::EditorBase::LogoBadge::getLogoArea ({ 0.0f, 0.0f, 44.0f, 44.0f }, row.down);
    const auto ring = qz::getFocusRingArea (area);

    EXPECT_NEAR (area.getX(), row.logoArea.getX(), 1.0e-4f);
    EXPECT_NEAR (area.getWidth(), row.logoArea.getWidth(), 1.0e-4f);
    EXPECT_NEAR (area.getHeight(), row.logoArea.getHeight(), 1.0e-4f);
    EXPECT_NEAR (ring.getY(), row.focusRing.getY(), 1.0e-4f);
    EXPECT_NEAR (ring.getWidth(), row.focusRing.getWidth(), 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (EditorBase, BadgeAreaTest,
                          ::testing::Values (BadgeCase { "up", false, { 0.0f, 0.0f, 44.0f, 44.0f }, { 1.0f, 1.0f, 42.0f, 42.0f } },
                                             BadgeCase { "pressed", true, { 1.76f, 1.76f, 40.48f, 40.48f }, { 2.76f, 2.76f, 38.48f, 38.48f } }),
                          RowName());

//==============================================================================
struct ParameterIndexCase
{
    // The wrapper the processor is built under, and the index expected for a control whose parent
    // carries index 0.
    const char* rowName;
    juce::AudioProcessor::WrapperType wrapper;
    int expected;
};

class ControlParameterIndexTest : public ::testing::TestWithParam<ParameterIndexCase>
{
};

// The lookup reads the qzControlParameterIndex property from the component or its parents, but not
// from the editor itself. Under any wrapper other than AAX every answer is -1.
TEST_P (ControlParameterIndexTest, AnswersOnlyUnderAax)
{
    const auto& row = GetParam();
    // makeUnder sets the wrapper type for this one processor only, so later processors are built
    // as undefined again.
    auto processor = TestProcessor::makeUnder (row.wrapper);
    ASSERT_EQ (processor->wrapperType, row.wrapper);

    BareEditor editor (*processor, ArtSet::none);
    juce::Component parent, control, stray;
    editor.addAndMakeVisible (parent);
    parent.addAndMakeVisible (control);
    parent.getProperties().set ("qzControlParameterIndex", 0);

    EXPECT_EQ (editor.getControlParameterIndex (control), row.expected) << "found on the parent";
    EXPECT_EQ (editor.getControlParameterIndex (parent), row.expected);

    // A property on the editor itself is never consulted, nor is anything outside it.
    editor.getProperties().set ("qzControlParameterIndex", 3);
    juce::Component plain;
    editor.addAndMakeVisible (plain);
    EXPECT_EQ (editor.getControlParameterIndex (plain), -1);
    EXPECT_EQ (editor.getControlParameterIndex (editor), -1);
    EXPECT_EQ (editor.getControlParameterIndex (stray), -1) << "a component outside the editor";
}

INSTANTIATE_TEST_SUITE_P (EditorBase, ControlParameterIndexTest,
                          ::testing::Values (ParameterIndexCase { "aax", juce::AudioProcessor::wrapperType_AAX, 0 },
                                             ParameterIndexCase { "vst3", juce::AudioProcessor::wrapperType_VST3, -1 },
                                             ParameterIndexCase { "standalone", juce::AudioProcessor::wrapperType_Standalone, -1 },
                                             ParameterIndexCase { "undefined", juce::AudioProcessor::wrapperType_Undefined, -1 }),
                          RowName());

TEST (EditorBase, ControlParameterIndexKeyIsOneSharedIdentifier)
{
    const auto& key = qz::controlParameterIndexKey();
    EXPECT_EQ (key.toString(), "qzControlParameterIndex") << "the name the controls and the host lookup share";
    EXPECT_EQ (&key, &qz::controlParameterIndexKey()) << "made once, then handed out again";
}

// The slider finds index 0 through the knob that holds it; level is the test processor's only
// parameter.
TEST (EditorBase, KnobStoresItsParameterIndexForTheHost)
{
    auto processor = TestProcessor::makeUnder (juce::AudioProcessor::wrapperType_AAX);
    BareEditor editor (*processor, ArtSet::none);
    qz::Knob knob (processor->parameters, "level", "Level");
    editor.addAndMakeVisible (knob);

    EXPECT_EQ (editor.getControlParameterIndex (knob.slider), 0) << "a press on the slider finds the knob's index";
}

// An editor of the usual kind: its knob, text box and all, is built before the editor
// adds it, and setUpWindow comes last.
class KnobEditor : public qz::EditorBase
{
public:
    // The knob is a member built in the initialiser list, so it exists and has been added before
    // setUpWindow runs.
    explicit KnobEditor (TestProcessor& p)
        : qz::EditorBase (p, testIdentity(), artSource (ArtSet::none), 720, 540),
          knob (p.parameters, "level", "Level")
    {
        addAndMakeVisible (knob);
        setUpWindow();
    }

    qz::Knob knob;
};

// Returns the first Label among the slider's direct children, which is the knob's text box, or
// null if there is none.
const juce::Label* findTextBox (const juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<const juce::Label*> (child))
            return label;

    return nullptr;
}

// The text box, made before setUpWindow, still carries the editor's look: a 14-high centred font
// in the palette's text colour, on a fully transparent outline and background.
TEST (EditorBase, KnobsBuiltBeforeTheWindowTakeTheLook)
{
    TestProcessor processor;
    KnobEditor editor (processor);
    const auto* box = findTextBox (editor.knob.slider);
    ASSERT_NE (box, nullptr);

    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (box->findColour (juce::Label::textColourId), qz::Palette::text);
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colour (0x00000000u));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), juce::Colour (0x00000000u));
}

//==============================================================================
// Pixels of the header: the bold name at the left, the rule under it up to the badge.
TEST (EditorBase, PaintsTheHeaderWithoutPanelArt)
{
    // The logoOnly set gives the badge but no panel, so the header is drawn over the plain
    // background.
    SizedEditor<> sized (ArtSet::logoOnly, 720, 540);
    auto& editor = sized.editor;
    const auto image = paintToImage (editor);

    // The rule at y 30 runs from 12 to 678, six pixels short of the badge at 684.
    const auto ruleOk = coloursMatch (image.getPixelAt (300, 30), qz::Palette::outline)
                        && coloursMatch (image.getPixelAt (12, 30), qz::Palette::outline)
                        && coloursMatch (image.getPixelAt (677, 30), qz::Palette::outline)
                        && coloursMatch (image.getPixelAt (11, 30), qz::Palette::background)
                        && coloursMatch (image.getPixelAt (680, 30), qz::Palette::background)
                        && coloursMatch (image.getPixelAt (300, 29), qz::Palette::background);

    // The title: text-coloured pixels in the left of the header, none below the rule.
    int titlePixels = 0, versionPixels = 0, pixelsBelowHeader = 0;

    // Counts title pixels across x 12 to 199 and version pixels across x 560 to 677 within the
    // 30-high header, each within a tolerance of 30 per channel. The test counts pixels rather
    // than checking single ones, since glyph shapes depend on font rendering.
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 12; x < 200; ++x)
            titlePixels += coloursMatch (image.getPixelAt (x, y), qz::Palette::text, 30) ? 1 : 0;

        for (int x = 560; x < 678; ++x)
            versionPixels += coloursMatch (image.getPixelAt (x, y), qz::Palette::textDim, 30) ? 1 : 0;
    }

    // Every third pixel in each direction from y 40 down must be exactly the background colour.
    for (int y = 40; y < 540; y += 3)
        for (int x = 0; x < 720; x += 3)
            pixelsBelowHeader += image.getPixelAt (x, y) != qz::Palette::background ? 1 : 0;

    // On any failure the image is written out for inspection before the expectations report.
    if (! ruleOk || titlePixels < 20 || versionPixels < 5 || pixelsBelowHeader != 0)
        saveImage (image, "failed-editor-header.png");

    EXPECT_TRUE (ruleOk);
    EXPECT_GE (titlePixels, 20);
    EXPECT_GE (versionPixels, 5);
    EXPECT_EQ (pixelsBelowHeader, 0);
}

// With panel art: the panel over the design area, the backdrop in the margins, darkened
// towards the corners.
TEST (EditorBase, PaintsPanelOverDarkenedBackdrop)
{
    // At 1000 x 600 the design scale is 800 / 720 and the area starts at x 100; the coordinate
    // mapping below relies on both.
    SizedEditor<> sized (ArtSet::full, 1000, 600);
    auto& editor = sized.editor;
    const auto image = paintToImage (editor);

    auto* panel = editor.getSkin().panel;
    ASSERT_NE (panel, nullptr);
    // Window (500, 310) is design (360, 279), between the panel's lines: 2x pixel (720, 558).
    const auto& panelImage = panel->getImageForScale (800.0f / 720.0f);
    ASSERT_EQ (panelImage.getWidth(), 1440);
    const auto centreOk = coloursMatch (image.getPixelAt (500, 310), panelImage.getPixelAt (720, 558), 10);

    // The backdrop tile's quarter at (0..15, 0..15) in the corner against the same quarter by
    // the edge of the design area, where the darkening has not begun.
    const auto corner = image.getPixelAt (1, 1);
    // Both samples fall at (1, 1) within the 32-pixel tile (97 = 3 * 32 + 1, 225 = 7 * 32 + 1), so
    // only the darkening can tell them apart. (97, 225) lies about 410 from the centre, inside the
    // clear radius of 0.8575 * 583 = 500.
    const auto nearDesign = image.getPixelAt (97, 225); // tile (1, 1) again, inside the clear radius
    const auto cornerDarker = corner.getBrightness() < nearDesign.getBrightness() - 0.01f;

    if (! centreOk || ! cornerDarker)
        saveImage (image, "failed-editor-panel.png");

    EXPECT_TRUE (centreOk);
    EXPECT_TRUE (cornerDarker) << corner.toDisplayString (true) << " vs " << nearDesign.toDisplayString (true);
}

// A paint decodes the 1x panel. releaseArtImages drops the decoded image but keeps the embedded
// bytes, and notifies the subclass once through artImagesReleased; the next paint decodes again.
TEST (EditorBase, ReleasesDecodedArtAndTellsTheSubclass)
{
    struct Editor : BareEditor
    {
        using BareEditor::BareEditor;
        int released = 0;
        void artImagesReleased() override { ++released; }
    };

    SizedEditor<Editor> sized (ArtSet::full, 720, 540);
    auto& editor = sized.editor;
    paintToImage (editor);

    auto* panel = editor.getSkin().panel;
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->sources[1].image.isValid()) << "the paint decoded the 1x panel";

    editor.releaseArtImages();
    EXPECT_FALSE (panel->sources[1].image.isValid());
    EXPECT_NE (panel->sources[1].data, nullptr) << "the embedded bytes stay";
    EXPECT_EQ (editor.released, 1);

    paintToImage (editor);
    EXPECT_TRUE (panel->sources[1].image.isValid()) << "decoded again on the next draw";
}

TEST (EditorBase, LogoBadgePaintsItsStates)
{
    SizedEditor<> sized (ArtSet::full, 720, 540);
    auto& editor = sized.editor;

    // getLogoBadge hands out a const reference, so the cast lets the test set fixed 44 x 44 bounds
    // and call paintButton directly.
    auto& badge = const_cast<qz::EditorBase::LogoBadge&> (editor.getLogoBadge());
    badge.setBounds (0, 0, 44, 44);

    const auto paintBadge = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 44, 44, true);
        juce::Graphics g (image);
        badge.paintButton (g, highlighted, down);
        return image;
    };

    const auto up = paintBadge (false, false);
    const auto pressed = paintBadge (false, true);
    const auto hovered = paintBadge (true, false);

    // Pressed, the logo shrinks to 40.48 / 44 of its size about the centre.
    const auto coverage = [] (const juce::Image& image) {
        double sum = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };
    // Coverage sums alpha over the image, so a shrunken logo scores by area: (40.48 / 44)^2 =
    // 0.846 of the unpressed sum, within 0.02.
    EXPECT_NEAR (coverage (pressed) / coverage (up), (40.48 * 40.48) / (44.0 * 44.0), 0.02);
    // The centre pixel is unchanged because the shrink is about the centre.
    EXPECT_EQ (pressed.getPixelAt (22, 22), up.getPixelAt (22, 22));
    // Hovered, a faint white sheen lies over it.
    EXPECT_GT (hovered.getPixelAt (22, 22).getBrightness(), up.getPixelAt (22, 22).getBrightness());

    // Without logo art the badge draws nothing.
    BareEditor bare (sized.processor, ArtSet::none);
    // A badge with no logo art, painted hovered and pressed at once.
    auto& bareBadge = const_cast<qz::EditorBase::LogoBadge&> (bare.getLogoBadge());
    bareBadge.setBounds (0, 0, 44, 44);
    juce::Image nothing (juce::Image::ARGB, 44, 44, true);
    {
        juce::Graphics g (nothing);
        bareBadge.paintButton (g, true, true);
    }
    // Alpha stays 0 at the centre even with hover and press both on, so neither the sheen nor a
    // logo is drawn without the art.
    EXPECT_EQ (nothing.getPixelAt (22, 22).getAlpha(), 0);
}

// The cache is watched only through a weak_ptr, so the test holds no share; leaving the scope
// destroys the editor, and the cache expires with it.
TEST (EditorBase, TheLastEditorFreesTheCache)
{
    TestProcessor processor;
    std::weak_ptr<qz::ArtStoreCache> cache;

    {
        BareEditor editor (processor, ArtSet::full);
        cache = qz::ArtStoreCache::getShared();
        EXPECT_FALSE (cache.expired()) << "the editor holds it";
    }

    EXPECT_TRUE (cache.expired());
}

// On a screen of 1.5 physical pixels per pixel the art is drawn from its 2x pictures.
TEST (EditorBase, HighDensityScreenDrawsTheTwiceSizedPanel)
{
    // Painting at 1.5 physical pixels per pixel selects the 2x source and leaves the 1x one
    // undecoded.
    SizedEditor<> sized (ArtSet::full, 720, 540);
    auto& editor = sized.editor;
    paintToImage (editor, 1.5f);

    auto* panel = editor.getSkin().panel;
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->sources[2].image.isValid());
    EXPECT_FALSE (panel->sources[1].image.isValid());
}

// Both editors reach the same store and the same panel ArtImage. After the first is destroyed, the
// second's panel still reports a nonzero maxScale, so the shared art survives.
TEST (EditorBase, TwoEditorsShareOneCacheAndStore)
{
    TestProcessor processor;
    auto first = std::make_unique<BareEditor> (processor, ArtSet::full);
    BareEditor second (processor, ArtSet::full);

    EXPECT_EQ (first->getSkin().store, second.getSkin().store);
    EXPECT_EQ (first->getSkin().panel, second.getSkin().panel);
    first.reset(); // the second keeps the cache alive
    EXPECT_NE (second.getSkin().panel->maxScale, 0);
}
} // namespace
