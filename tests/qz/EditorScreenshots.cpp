// Renders editors built on the base, with and without art, and the about panel, at the
// design size and at one and a half times it, into the test-output folder for review.

#include "EditorTestSupport.h"

using namespace qztest;

namespace
{
// An editor of the kind a plug-in builds on the base: a knob and a few stock controls.
class DemoEditor : public qz::EditorBase
{
public:
    DemoEditor (TestProcessor& p, ArtSet set)
        : qz::EditorBase (p, testIdentity(), artSource (set), 720, 540),
          knob (p.parameters, "level", "Level")
    {
        knob.setSkin (&skin, "knob");
        addAndMakeVisible (knob);

        mode.addItemList ({ "Near", "Across", "Far" }, 1);
        mode.setSelectedId (2, juce::dontSendNotification);
        addAndMakeVisible (mode);

        wide.setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (wide);
        addAndMakeVisible (reset);

        setUpWindow();
    }

    void layoutControls (juce::Rectangle<int> content) override
    {
        const auto k = getDesignScale();
        const auto size = juce::roundToInt (180.0f * k);
        knob.setBounds (juce::Rectangle<int> (size, size + juce::roundToInt (18.0f * k)).withCentre (content.getCentre().translated (0, -juce::roundToInt (30.0f * k))));

        auto row = juce::Rectangle<int> (juce::roundToInt (420.0f * k), juce::roundToInt (30.0f * k))
                       .withCentre ({ content.getCentreX(), knob.getBottom() + juce::roundToInt (50.0f * k) });
        const auto gap = juce::roundToInt (12.0f * k);
        const auto third = (row.getWidth() - 2 * gap) / 3;
        mode.setBounds (row.removeFromLeft (third));
        row.removeFromLeft (gap);
        wide.setBounds (row.removeFromLeft (third));
        row.removeFromLeft (gap);
        reset.setBounds (row);
    }

    qz::Knob knob;
    juce::ComboBox mode;
    juce::ToggleButton wide { "Wide" };
    juce::TextButton reset { "Reset" };
};

struct ShotCase
{
    const char* rowName;
    ArtSet art;
    int width, height;
    bool showAbout;
    float renderScale = 1.0f; // physical pixels per window pixel, as on a high-density screen
    bool hoverKnob = false;
};

class EditorScreenshotTest : public ::testing::TestWithParam<ShotCase>
{
};

TEST_P (EditorScreenshotTest, RendersForReview)
{
    const auto& row = GetParam();
    SizedEditor<DemoEditor> sized (row.art, row.width, row.height);
    auto& editor = sized.editor;

    if (row.showAbout)
        editor.showAbout();

    if (row.hoverKnob)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        editor.knob.mouseEnter (juce::MouseEvent (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor.knob, &editor.knob,
                                                  juce::Time(), {}, juce::Time(), 0, false));
        ASSERT_TRUE (editor.knob.getValueWindow().isVisible());
    }

    const auto image = paintToImage (editor, row.renderScale);
    const auto file = saveImage (image, juce::String ("editor-") + row.rowName + ".png");

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (image.getWidth(), juce::roundToInt ((float) row.width * row.renderScale));
    // Something beside the background was drawn in the middle of the window.
    EXPECT_NE (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2), qz::Palette::background);
}

INSTANTIATE_TEST_SUITE_P (Screenshots, EditorScreenshotTest,
                          ::testing::Values (ShotCase { "plain_1x", ArtSet::none, 720, 540, false },
                                             ShotCase { "plain_1_5x", ArtSet::none, 1080, 810, false },
                                             ShotCase { "logo_1x", ArtSet::logoOnly, 720, 540, false },
                                             ShotCase { "art_1x", ArtSet::full, 720, 540, false },
                                             ShotCase { "art_1_5x", ArtSet::full, 1080, 810, false },
                                             ShotCase { "art_letterboxed", ArtSet::full, 1000, 600, false },
                                             ShotCase { "about_1x", ArtSet::full, 720, 540, true },
                                             ShotCase { "about_1_5x", ArtSet::full, 1080, 810, true },
                                             // A 720 x 540 window on a screen of 1.5 physical pixels per pixel: the 2x art.
                                             ShotCase { "art_1x_on_hidpi_1_5", ArtSet::full, 720, 540, false, 1.5f },
                                             ShotCase { "plain_1x_on_hidpi_1_5", ArtSet::none, 720, 540, false, 1.5f },
                                             // The knob's value window shows while the mouse is over the art knob.
                                             ShotCase { "art_1x_knob_hover", ArtSet::full, 720, 540, false, 1.0f, true }),
                          RowName());
} // namespace
