/*
 * Tests the about panel an editor shows over itself. A parameterised test checks that the panel's
 * five children form a column centred in the editor at several sizes. Other tests check the
 * identity texts, fonts and colours, and that the web button hands only https pages to the panel's
 * openWebPage callback. They also check that the logo badge creates the panel on its first click
 * and shows the same panel again after Close, and that the panel paints its top strip and
 * background. The layout tests go through SizedEditor and showAbout or the badge, while the rest
 * build an AboutPanel straight from testIdentity().
 */
#include "EditorTestSupport.h"

using namespace qztest;

namespace
{
// One editor size and the bounds each child must get. The rows stack a block 166 high: title 38,
// version 28, credit 28, a 12 gap, web 28, a 4 gap and close 28. At 720 x 540 the block starts at
// (540 - 166) / 2 = 187, and the 300-wide column starts at (720 - 300) / 2 = 210.
struct ColumnCase
{
    const char* rowName;
    int width, height;
    int columnX, columnWidth;
    int titleY, versionY, creditY, webY, closeY;
};

class AboutPanelLayoutTest : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P (AboutPanelLayoutTest, CentresTheColumn)
{
    const auto& row = GetParam();
    SizedEditor<> sized (ArtSet::logoOnly, row.width, row.height);
    auto& editor = sized.editor;
    editor.showAbout();

    auto* panel = editor.getAboutPanel();
    ASSERT_NE (panel, nullptr);
    // The panel covers the whole editor, not just the column.
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds());

    const auto expect = [&] (const juce::Component& child, int y, int height) {
        EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (row.columnX, y, row.columnWidth, height)) << child.getName();
    };

    expect (panel->getTitleLabel(), row.titleY, 38);
    expect (panel->getVersionLabel(), row.versionY, 28);
    expect (panel->getCreditLabel(), row.creditY, 28);
    expect (panel->getWebButton(), row.webY, 28);
    expect (panel->getCloseButton(), row.closeY, 28);
}

// In the narrow row, 301 leaves no room for a 300-wide column with margins, so it shrinks to 301 -
// 2 * 12 = 277 at x 12. In the lowest row, (100 - 166) / 2 = -33 puts the title above the top edge
// while every height stays the same.
INSTANTIATE_TEST_SUITE_P (AboutPanel, AboutPanelLayoutTest,
                          ::testing::Values (ColumnCase { "designSize", 720, 540, 210, 300, 187, 225, 253, 293, 325 },
                                             ColumnCase { "oneAndAHalf", 1080, 810, 390, 300, 322, 360, 388, 428, 460 },
                                             ColumnCase { "narrow", 301, 540, 12, 277, 187, 225, 253, 293, 325 },
                                             ColumnCase { "lowerThanTheBlock", 400, 100, 50, 300, -33, 5, 33, 73, 105 }),
                          RowName());

TEST (AboutPanel, ShowsTheIdentity)
{
    qz::EditorBase::AboutPanel panel (testIdentity());

    EXPECT_EQ (panel.getTitleLabel().getText(), "Testbed");
    EXPECT_EQ (panel.getVersionLabel().getText(), "Version 2.7.13");
    EXPECT_EQ (panel.getCreditLabel().getText(), "Free, from Example Works.");

    EXPECT_FLOAT_EQ (panel.getTitleLabel().getFont().getHeight(), 26.0f);
    EXPECT_EQ (panel.getTitleLabel().getFont().getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ (panel.getVersionLabel().getFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (panel.getCreditLabel().getFont().getHeight(), 14.0f);
    EXPECT_EQ (panel.getTitleLabel().findColour (juce::Label::textColourId), qz::Palette::text);
    EXPECT_EQ (panel.getVersionLabel().findColour (juce::Label::textColourId), qz::Palette::textDim);
    EXPECT_EQ (panel.getCreditLabel().findColour (juce::Label::textColourId), qz::Palette::textDim);
    EXPECT_EQ (panel.getTitleLabel().getJustificationType(), juce::Justification (juce::Justification::centred));

    // The button shows the host name alone and names the page it opens.
    const juce::String host ("example.org");
    EXPECT_EQ (panel.getWebButton().getButtonText(), host);
    EXPECT_EQ (panel.getWebButton().getName(), host);
    EXPECT_EQ (panel.getWebButton().getTitle(), "Open " + host);
    EXPECT_EQ (panel.getCloseButton().getButtonText(), "Close");

    EXPECT_TRUE (panel.isOpaque());
    auto* lookAndFeel = dynamic_cast<qz::LookAndFeel*> (&panel.getLookAndFeel());
    ASSERT_NE (lookAndFeel, nullptr);
    EXPECT_EQ (lookAndFeel->skin, nullptr) << "the panel draws the vector look";
    EXPECT_TRUE (panel.getTitle().isEmpty());
}

TEST (AboutPanel, WebButtonOpensOnlyTheMakersHttpsPage)
{
    qz::EditorBase::AboutPanel panel (testIdentity());
    std::vector<juce::String> opened;
    panel.openWebPage = [&] (const juce::URL& url) { opened.push_back (url.toString (true)); };
    // Made visible first, so the check after the click shows that opening a page leaves the panel
    // shown.
    panel.setVisible (true);

    panel.getWebButton().onClick();

    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened.front(), "https://example.org/testbed");
    EXPECT_TRUE (panel.isVisible()) << "the panel stays";
}

TEST (AboutPanel, WebButtonOpensNoPageButAnHttpsOne)
{
    // Each page that is not https, including an empty entry, must reach no callback.
    for (const auto* page : { "http://example.org/testbed", "file:///etc/passwd", "" })
    {
        SCOPED_TRACE (page);
        auto identity = testIdentity();
        identity.makerWebPage = page;
        qz::EditorBase::AboutPanel panel (identity);
        std::vector<juce::String> opened;
        panel.openWebPage = [&] (const juce::URL& url) { opened.push_back (url.toString (true)); };

        panel.getWebButton().onClick();

        EXPECT_TRUE (opened.empty());
    }
}

TEST (AboutPanel, BadgeShowsTheSamePanelAgainAfterClose)
{
    SizedEditor<> sized (ArtSet::logoOnly, 720, 540);
    auto& editor = sized.editor;
    ASSERT_EQ (editor.getAboutPanel(), nullptr) << "made on the first click only";

    auto& badge = const_cast<qz::EditorBase::LogoBadge&> (editor.getLogoBadge());
    ASSERT_TRUE (badge.isVisible());
    badge.onClick();

    auto* panel = editor.getAboutPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), panel) << "on top of the badge";

    panel->getCloseButton().onClick();
    EXPECT_FALSE (panel->isVisible());

    // Resizing while hidden and then clicking again must show the same panel, sized to the new
    // editor bounds.
    editor.setSize (1080, 810);
    badge.onClick();
    EXPECT_EQ (editor.getAboutPanel(), panel) << "no second panel";
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1080, 810));

    // Resized while shown: still over everything, the column centred again.
    editor.setSize (900, 700);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
    // (900 - 300) / 2 = 300 and (700 - 166) / 2 = 267, the same centring as the parameterised
    // rows.
    EXPECT_EQ (panel->getTitleLabel().getBounds(), juce::Rectangle<int> (300, 267, 300, 38));
}

TEST (AboutPanel, PaintsTheStripAndTheBackground)
{
    qz::EditorBase::AboutPanel panel (testIdentity());
    panel.setSize (720, 540);
    const auto image = paintToImage (panel);

    // Rows 0 to 2 are the accent strip and row 3 is already background. At 720 x 540 the Close
    // button spans x 210 to 510 and y 325 to 353, so (215, 339) falls on its face, checked with
    // one step of tolerance.
    const auto ok = coloursMatch (image.getPixelAt (5, 0), qz::Palette::accentDeep, 0)
                    && coloursMatch (image.getPixelAt (700, 2), qz::Palette::accentDeep, 0)
                    && coloursMatch (image.getPixelAt (5, 3), qz::Palette::background, 0)
                    && coloursMatch (image.getPixelAt (5, 500), qz::Palette::background, 0)
                    // The Close button's vector face in the panel colour.
                    && coloursMatch (image.getPixelAt (215, 339), qz::Palette::panel, 1);

    // The picture is written only on failure, for inspection.
    if (! ok)
        saveImage (image, "failed-about-panel.png");

    EXPECT_TRUE (ok);
}
} // namespace
