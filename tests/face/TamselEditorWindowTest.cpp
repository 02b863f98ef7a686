// The face in a real window (run under a virtual display): what it paints at four
// window sizes and three distances, written to the test-output folder, and the
// logo badge that opens the about panel.
#include "EditorContext.h"
#include "VirtualDisplay.h"
#include <gtest/gtest.h>

namespace
{
using Probe = TamselEditorProbe;

juce::File outputFile (const juce::String& name)
{
    auto folder = juce::File (TAMSEL_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder.getChildFile (name);
}

void writePng (const juce::Image& image, const juce::String& name)
{
    auto file = outputFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 6;
}

// Window sizes by distances. The 1008 wide window is the first on a 1920 x 1080 screen:
// the panel at a scale of 0.7 from its 2x picture.
struct WindowSize
{
    int width, height;
};

const WindowSize windowSizes[] = { { 720, 540 }, { 1008, 756 }, { 1080, 810 }, { 1440, 1080 } };
const float shotMetres[] = { 8.0f, 16.0f, 80.0f };

struct ShotCase
{
    std::string name;
    int width, height;
    float metres;
};

ShotCase makeShotCase (const std::tuple<WindowSize, float>& row)
{
    const auto [size, metres] = row;
    return { "w" + std::to_string (size.width) + "at" + std::to_string ((int) metres) + "m", size.width, size.height, metres };
}

void PrintTo (const std::tuple<WindowSize, float>& row, std::ostream* os) { *os << makeShotCase (row).name; }

class FaceWindow : public ::testing::TestWithParam<std::tuple<WindowSize, float>>, public EditorContext
{
protected:
    ShotCase shot() const { return makeShotCase (GetParam()); }

    void SetUp() override
    {
        TAMSEL_NEED_VIRTUAL_DISPLAY();

        setDistanceMetres (shot().metres);
        editor.reset (processor.createEditor());
        face = dynamic_cast<TamselEditor*> (editor.get());
        ASSERT_NE (face, nullptr);
        ASSERT_TRUE (face->hasFaceArt()) << "the plug-in opened the knob, not the face";

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setSize (shot().width, shot().height);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    TamselEditor* face = nullptr;
};

TEST_P (FaceWindow, CardStandsInItsSlotAndTheTabComesOutOfTheSlit)
{
    const auto c = shot();
    const auto d = distanceParameter().getValue();
    const auto bounds = editor->getLocalBounds();

    // The scene alone (the editor's own paint) against the base's background and panel.
    juce::Image panel (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics g (panel);
        face->qz::EditorBase::paint (g);
    }
    juce::Image scene (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics g (scene);
        face->paint (g);
    }

    // The whole window as the user sees it, with the logo badge, for a person to look at.
    writePng (editor->createComponentSnapshot (bounds), juce::String ("face-") + c.name + ".png");

    const auto& layout = face->getSceneLayout();
    const auto card = face->designToComponent (tamsel::face::getCardBounds (layout, d, 0.0f));
    const auto tab = face->designToComponent (tamsel::face::getTabBounds (layout, d));
    const auto toDesign = face->getDesignTransform().inverted();
    const auto slit = tamsel::face::getSlitClipPath (layout);

    const juce::Image::BitmapData panelPixels (panel, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData scenePixels (scene, juce::Image::BitmapData::readOnly);

    int cardPixels = 0, tabPixels = 0, strayPixels = 0, tabPixelsAboveSlit = 0;
    for (int y = 0; y < bounds.getHeight(); ++y)
    {
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            if (! differs (panelPixels.getPixelColour (x, y), scenePixels.getPixelColour (x, y)))
                continue;

            if (card.contains (x, y))
            {
                ++cardPixels;
            }
            else if (tab.contains (x, y))
            {
                ++tabPixels;
                // Well clear of the slit's antialiased edge, above it nothing of the tab shows.
                const auto p = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).transformedBy (toDesign);
                if (! slit.contains (p.translated (0.0f, 2.0f)))
                    ++tabPixelsAboveSlit;
            }
            else
            {
                ++strayPixels;
            }
        }
    }

    const auto designPixelArea = face->getDesignScale() * face->getDesignScale();
    const auto cardArea = tamsel::face::getCardBounds (layout, d, 0.0f).getWidth() * tamsel::face::getCardBounds (layout, d, 0.0f).getHeight() * designPixelArea;

    EXPECT_EQ (strayPixels, 0) << "the scene drew outside the card's and the tab's bounds";
    EXPECT_GT ((float) cardPixels, 0.25f * cardArea) << "the card is missing from its place";
    EXPECT_GT (tabPixels, 0) << "no tab out of the slit";
    EXPECT_EQ (tabPixelsAboveSlit, 0) << "the tab shows above the slit";

    if (HasFailure())
    {
        writePng (panel, juce::String ("face-") + c.name + "-panel.png");
        writePng (scene, juce::String ("face-") + c.name + "-scene.png");
    }
}

INSTANTIATE_TEST_SUITE_P (Face, FaceWindow, ::testing::Combine (::testing::ValuesIn (windowSizes), ::testing::ValuesIn (shotMetres)),
                          [] (const auto& row) { return makeShotCase (row.param).name; });

TEST (FaceWindowLogo, BadgeSitsAtItsMarkAndOpensTheAboutPanel)
{
    TAMSEL_NEED_VIRTUAL_DISPLAY();

    EditorContext context;
    std::unique_ptr<juce::AudioProcessorEditor> editor (context.processor.createEditor());
    auto* face = dynamic_cast<TamselEditor*> (editor.get());
    ASSERT_NE (face, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setSize (1080, 810);
    editor->setVisible (true);

    auto& badge = const_cast<qz::EditorBase::LogoBadge&> (face->getLogoBadge());
    EXPECT_TRUE (badge.isVisible());
    EXPECT_EQ (badge.getBounds(), face->designToComponent ({ 670.0f, 490.0f, 44.0f, 44.0f }));

    badge.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    ASSERT_NE (face->getAboutPanel(), nullptr);
    EXPECT_TRUE (face->getAboutPanel()->isVisible());
    EXPECT_EQ (face->getAboutPanel()->getBounds(), editor->getLocalBounds());
    writePng (editor->createComponentSnapshot (editor->getLocalBounds()), "face-about.png");

    editor->removeFromDesktop();
}
// The keyboard focus shows: a ring in the accent colour around the pull tab, or around
// the knob when the face's art is missing, at every pixel density a screen may have.
struct FocusCase
{
    const char* name;
    bool faceArt;
    float scale;
};

void PrintTo (const FocusCase& c, std::ostream* os) { *os << c.name; }

const FocusCase focusCases[] = {
    { "pullTabAt1x", true, 1.0f },
    { "pullTabAt1_5x", true, 1.5f },
    { "pullTabAt2x", true, 2.0f },
    { "pullTabAt3x", true, 3.0f },
    { "knobAt1x", false, 1.0f },
    { "knobAt1_5x", false, 1.5f },
    { "knobAt2x", false, 2.0f },
    { "knobAt3x", false, 3.0f },
};

class FocusRing : public ::testing::TestWithParam<FocusCase>, public EditorContext
{
};

TEST_P (FocusRing, ShowsInTheAccentColourAroundTheFocusedControl)
{
    const auto& c = GetParam();
    TAMSEL_NEED_VIRTUAL_DISPLAY();

    // The smallest window the editor takes; only the control and a margin round it are
    // painted and looked at.
    auto editor = c.faceArt ? makeEditor() : makeEditor (qz::ArtSource {});
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setSize (720, 540);
    editor->setVisible (true);
    juce::Component& control = c.faceArt ? static_cast<juce::Component&> (Probe::pullTab (*editor))
                                         : Probe::knob (*editor).slider;
    const auto area = editor->getLocalArea (&control, control.getLocalBounds());
    const auto around = area.expanded (8).getIntersection (editor->getLocalBounds());
    const auto snapshot = [&] { return editor->createComponentSnapshot (around, true, c.scale); };

    (void) snapshot(); // the scene's cached copy is made
    const auto unfocused = snapshot();
    // The focus as the keyboard brings it: away with Tab and back with Shift+Tab. Each step
    // takes the display's input focus, which another test's window on the same display may
    // hold for a moment (the window tests run side by side): the steps are taken again until
    // they all land.
    bool focusCameBack = false;
    for (int attempt = 0; attempt < 100 && ! focusCameBack; ++attempt)
    {
        control.grabKeyboardFocus();
        control.moveKeyboardFocusToSibling (true);
        auto* sibling = juce::Component::getCurrentlyFocusedComponent();

        if (sibling == nullptr || sibling == &control)
            continue;

        sibling->moveKeyboardFocusToSibling (false);
        focusCameBack = control.hasKeyboardFocus (false);
    }
    ASSERT_TRUE (focusCameBack) << "Tab and Shift+Tab never brought the focus back to the control";
    const auto focused = snapshot();
    editor->removeFromDesktop();

    // Every pixel that the focus changed lies in the control's area (or touches it, where
    // the area ends part way through a physical pixel), and the ring is there.
    const auto physicalArea = (area - around.getPosition()).toFloat() * c.scale;
    const auto distanceToAccent = [] (juce::Colour colour) {
        return std::abs (colour.getRed() - qz::Palette::accent.getRed()) + std::abs (colour.getGreen() - qz::Palette::accent.getGreen())
               + std::abs (colour.getBlue() - qz::Palette::accent.getBlue());
    };
    int changed = 0, towardsAccent = 0, strayPixels = 0;
    juce::Rectangle<int> strayArea;
    for (int y = 0; y < focused.getHeight(); ++y)
    {
        for (int x = 0; x < focused.getWidth(); ++x)
        {
            const auto before = unfocused.getPixelAt (x, y);
            const auto after = focused.getPixelAt (x, y);
            if (! differs (after, before))
                continue;

            ++changed;
            if (! physicalArea.intersects (juce::Rectangle<int> (x, y, 1, 1).toFloat()))
            {
                ++strayPixels;
                strayArea = strayArea.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : strayArea.getUnion ({ x, y, 1, 1 });
            }
            towardsAccent += distanceToAccent (after) < distanceToAccent (before) ? 1 : 0;
        }
    }

    // A ring all round the control (the knob's round one inside its square): at least its
    // perimeter in changed pixels, each nearer the accent colour than before.
    const auto side = juce::jmin (physicalArea.getWidth(), physicalArea.getHeight());
    const auto perimeter = c.faceArt ? 2.0f * (physicalArea.getWidth() + physicalArea.getHeight()) : 3.0f * side;
    EXPECT_EQ (strayPixels, 0) << "outside " << physicalArea.toString() << ", in " << strayArea.toString();
    EXPECT_GT ((float) changed, perimeter);
    EXPECT_EQ (towardsAccent, changed);

    writePng (focused, juce::String ("focus-") + c.name + ".png");
}

INSTANTIATE_TEST_SUITE_P (Face, FocusRing, ::testing::ValuesIn (focusCases),
                          [] (const auto& row) { return std::string (row.param.name); });
} // namespace
