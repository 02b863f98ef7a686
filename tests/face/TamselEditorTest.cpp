// The face editor: its two modes, the pull tab, the layout and the scene it reads from
// the embedded art.
#include "TamselEditorProbe.h"
#include "EditorContext.h"
#include "support/GestureRecorder.h"
#include "Identity.h"
#include <gtest/gtest.h>

namespace
{
using Probe = TamselEditorProbe;

// Builds a mouse event aimed at the control itself, as both event and originating component, so
// tests can call a slider's mouse handlers directly without a window or real pointer. Pressure
// takes JUCE's default, and orientation, rotation and tilt are zero.
juce::MouseEvent makeMouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                                 juce::ModifierKeys mods, int clicks)
{
    // One timestamp serves as both the event time and the press time, so no time seems to pass
    // between press and event.
    const auto now = juce::Time::getCurrentTime();
    // The last argument flags a drag only when the position has left the press point: (40, 30)
    // pressed at (40, 30) is a click, while (40, 120) pressed at (40, 30) is a drag.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, downPosition, now, clicks, position != downPosition };
}

// FaceEditor adds nothing of its own: each TEST_F gets a fresh EditorContext, whose makeEditor,
// distanceParameter, setDistanceMetres and distanceMetres the tests below call unqualified.
class FaceEditor : public ::testing::Test, public EditorContext
{
};

// With the embedded art the pull tab is the editor's visible child, the knob is left unparented,
// and the frame timer is already running after construction.
TEST_F (FaceEditor, TheEmbeddedArtGivesTheFace)
{
    auto editor = makeEditor();
    ASSERT_TRUE (editor->hasFaceArt());
    auto& pullTab = Probe::pullTab (*editor);
    EXPECT_EQ (pullTab.getParentComponent(), editor.get());
    EXPECT_TRUE (pullTab.isVisible());
    EXPECT_EQ (Probe::knob (*editor).getParentComponent(), nullptr);
    EXPECT_TRUE (Probe::timerRunning (*editor));
}

TEST_F (FaceEditor, ProcessorOpensTheFace)
{
    // Made by the entry point that every format calls.
    std::unique_ptr<juce::AudioProcessor> pluginProcessor (createPluginFilter());
    // The processor comes from the shared entry point, so this checks the editor a host would
    // actually get: it must be a TamselEditor and must have found its face art.
    ASSERT_TRUE (pluginProcessor->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (pluginProcessor->createEditor());
    auto* face = dynamic_cast<TamselEditor*> (editor.get());
    ASSERT_NE (face, nullptr);
    EXPECT_TRUE (face->hasFaceArt());
}

TEST_F (FaceEditor, GivesTheFrameworkTheIdentitySettings)
{
    auto editor = makeEditor();
    const auto& identity = editor->getIdentity();

    // Each field of the framework's identity must equal the matching tamsel::identity constant, so
    // changing a constant there is enough to rename or reversion the editor.
    EXPECT_EQ (identity.name, juce::String (tamsel::identity::name));
    EXPECT_EQ (identity.versionString, juce::String (tamsel::identity::versionString));
    EXPECT_EQ (identity.maker, juce::String (tamsel::identity::maker));
    EXPECT_EQ (identity.makerWebPage, juce::String (tamsel::identity::makerUrl));
    EXPECT_EQ (editor->getLogoBadge().getName(), "Orvane Audio");
}

TEST_F (FaceEditor, PullTabTellsAssistiveTechnologyWhatItIs)
{
    auto editor = makeEditor();
    auto& pullTab = Probe::pullTab (*editor);
    auto& knob = Probe::knob (*editor);

    // The pull tab and the knob share one description. The tab's help text is the knob's help text
    // plus one sentence about the face, so editing the knob's text changes both.
    EXPECT_EQ (pullTab.getTitle(), "Distance");
    EXPECT_EQ (pullTab.getDescription(), "Distance to the tamsel across the street, 8 to 80 metres, with the loudness matched.");
    EXPECT_EQ (knob.slider.getHelpText(), "How far along the street the tamsel is, from 8 metres (straight across) to 80. Further away the pavement's notch climbs, the echoes off the walls close in on him, the image narrows and the flutter between the buildings takes over. The loudness stays where it was. Double-click to reset.");
    EXPECT_EQ (knob.slider.getDescription(), pullTab.getDescription());
    EXPECT_EQ (pullTab.getHelpText(), knob.slider.getHelpText() + " On the face it is the paper pull tab coming out of a slit in the pavement: pull it out towards you to send him back along the street, push it in to bring him nearer. With the tab focused, the arrow keys move him too.");
    EXPECT_TRUE (pullTab.getWantsKeyboardFocus());
    EXPECT_EQ (pullTab.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (pullTab.getTextBoxPosition(), juce::Slider::NoTextBox);
    // The qzControlParameterIndex property ties the tab to the distance parameter's index; its
    // value is read back as a var cast to int.
    EXPECT_EQ ((int) pullTab.getProperties()["qzControlParameterIndex"], distanceParameter().getParameterIndex());
}

// Gives one window size, the pull tab bounds expected in it, and the drag in pixels that must
// cover the whole range.
struct WindowCase
{
    const char* name;
    int width, height;
    juce::Rectangle<int> pullTabBounds;
    int dragSensitivity;
};

void PrintTo (const WindowCase& c, std::ostream* os) { *os << c.name; }

// At twice the design size the sensitivity doubles from 180 to 360. At 1000 x 540 the height keeps
// the scale at 1 and the design is centred: (1000 - 720) / 2 = 140, so the tab moves from x 451 to
// 591 at the same size.
const WindowCase windowCases[] = {
    { "designSize", 720, 540, { 451, 360, 143, 159 }, 180 },
    { "doubleSize", 1440, 1080, { 903, 721, 285, 317 }, 360 },
    { "letterboxedWide", 1000, 540, { 591, 360, 143, 159 }, 180 },
};

class PullTabInWindow : public ::testing::TestWithParam<WindowCase>, public EditorContext
{
};

TEST_P (PullTabInWindow, CoversTheTabAndDragsTheWholeRangeOver180DesignPixels)
{
    // The drag must cover the same fraction of the range at every window size, so the pixel
    // distances are taken from the case's sensitivity rather than fixed.
    const auto& c = GetParam();
    auto editor = makeEditor();
    editor->setSize (c.width, c.height);
    auto& pullTab = Probe::pullTab (*editor);

    EXPECT_EQ (pullTab.getBounds(), c.pullTabBounds);

    setDistanceMetres (8.0f);
    testsupport::GestureRecorder gestures (distanceParameter());

    // Pulled out (down) by the sensitivity: 80 m, and further travel holds it there.
    const juce::Point<float> grip (40.0f, 30.0f);
    // The grip is in the tab's own coordinates, and every drag below is measured from its press
    // point.
    pullTab.mouseDown (makeMouseEvent (pullTab, grip, grip, juce::ModifierKeys::leftButtonModifier, 1));
    pullTab.mouseDrag (makeMouseEvent (pullTab, grip.translated (0.0f, (float) c.dragSensitivity / 2.0f), grip, juce::ModifierKeys::leftButtonModifier, 1));
    // Half the sensitivity, 90 px at design size, gives a normalised value of 0.5.
    EXPECT_NEAR (distanceParameter().getValue(), 0.5f, 1.0e-3f);
    pullTab.mouseDrag (makeMouseEvent (pullTab, grip.translated (0.0f, (float) c.dragSensitivity), grip, juce::ModifierKeys::leftButtonModifier, 1));
    EXPECT_NEAR (distanceMetres(), 80.0f, 1.0e-3f);
    // Pulling 60 px past the full range must hold the distance at 80 m rather than overshoot.
    pullTab.mouseDrag (makeMouseEvent (pullTab, grip.translated (0.0f, (float) c.dragSensitivity + 60.0f), grip, juce::ModifierKeys::leftButtonModifier, 1));
    EXPECT_NEAR (distanceMetres(), 80.0f, 1.0e-3f);
    // The release carries no modifiers because the button is up; it closes the first gesture.
    pullTab.mouseUp (makeMouseEvent (pullTab, grip.translated (0.0f, (float) c.dragSensitivity + 60.0f), grip, {}, 1));

    // Pushed back in (up) by the sensitivity: 8 m.
    const auto low = grip.translated (0.0f, 100.0f);
    // A new press 100 px lower starts a fresh gesture from 80 m. Pushing up by the sensitivity
    // from there must reach 8 m, so the mapping depends on the drag distance and not on where in
    // the tab the press lands.
    pullTab.mouseDown (makeMouseEvent (pullTab, low, low, juce::ModifierKeys::leftButtonModifier, 1));
    pullTab.mouseDrag (makeMouseEvent (pullTab, low.translated (0.0f, -(float) c.dragSensitivity), low, juce::ModifierKeys::leftButtonModifier, 1));
    EXPECT_NEAR (distanceMetres(), 8.0f, 1.0e-3f);
    pullTab.mouseUp (makeMouseEvent (pullTab, low.translated (0.0f, -(float) c.dragSensitivity), low, {}, 1));

    // Each press and release pair is one host gesture, so two drags give two begins and two ends.
    EXPECT_EQ (gestures.count ("begin"), 2);
    EXPECT_EQ (gestures.count ("end"), 2);
}

// Each instance is named after its case, for example PullTabInWindow/doubleSize.
INSTANTIATE_TEST_SUITE_P (Face, PullTabInWindow, ::testing::ValuesIn (windowCases),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST_F (FaceEditor, DragSensitivityNeverFallsBelow40Pixels)
{
    // The editor keeps to its design size as a window, but its layout rule holds for
    // any design scale: check it through a component smaller than the design.
    auto editor = makeEditor();
    // At 144 x 108, a fifth of 720 x 540, the sensitivity would be 180 x 0.2 = 36 px; the layout
    // raises it to its floor of 40.
    editor->setBounds (0, 0, 144, 108); // design scale 0.2: 36 px, raised to 40
    EXPECT_EQ (Probe::pullTab (*editor).getMouseDragSensitivity(), 40);
}

TEST_F (FaceEditor, DoubleClickOrAltClickReturnsTo16m)
{
    auto editor = makeEditor();
    editor->setSize (720, 540);
    auto& pullTab = Probe::pullTab (*editor);
    const juce::Point<float> spot (50.0f, 50.0f);

    setDistanceMetres (50.0f);
    // A double-click sets 16 m directly, without any drag.
    pullTab.mouseDoubleClick (makeMouseEvent (pullTab, spot, spot, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NEAR (distanceMetres(), 16.0f, 1.0e-3f);

    setDistanceMetres (50.0f);
    const juce::ModifierKeys altClick (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    // The Alt-click spans both a press and a release, and the distance is checked only once both
    // have arrived.
    pullTab.mouseDown (makeMouseEvent (pullTab, spot, spot, altClick, 1));
    pullTab.mouseUp (makeMouseEvent (pullTab, spot, spot, juce::ModifierKeys::altModifier, 1));
    EXPECT_NEAR (distanceMetres(), 16.0f, 1.0e-3f);

    // A plain click without a drag leaves the distance alone.
    setDistanceMetres (50.0f);
    // Leaving the distance at 50 m after a click and release without Alt shows that only the reset
    // gestures jump to 16 m.
    pullTab.mouseDown (makeMouseEvent (pullTab, spot, spot, juce::ModifierKeys::leftButtonModifier, 1));
    pullTab.mouseUp (makeMouseEvent (pullTab, spot, spot, {}, 1));
    EXPECT_NEAR (distanceMetres(), 50.0f, 1.0e-3f);
}

TEST_F (FaceEditor, EachArrowKeyMovesThePerformerOneStepInOneHostGesture)
{
    auto editor = makeEditor();
    auto& pullTab = Probe::pullTab (*editor);
    testsupport::GestureRecorder gestures (distanceParameter());

    struct Case
    {
        int key;
        juce::ModifierKeys modifiers;
        bool handled;
        // The range runs from 8 to 80 m, so a hundredth of it is 0.72 m: one step up from 30 m
        // gives 30.72 m and one step down gives 29.28 m.
        float metres; // after one press from 30 m: a hundredth of the range per step
    };
    // Up and right step nearer 80 m, down and left step nearer 8 m. Shift+Up and Home are not
    // handled, so they leave 30 m and the host hears nothing.
    const Case cases[] = {
        { juce::KeyPress::upKey, {}, true, 30.72f },
        { juce::KeyPress::rightKey, {}, true, 30.72f },
        { juce::KeyPress::downKey, {}, true, 29.28f },
        { juce::KeyPress::leftKey, {}, true, 29.28f },
        { juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, false, 30.0f }, // not a step key
        { juce::KeyPress::homeKey, {}, false, 30.0f },
    };

    for (const auto& c : cases)
    {
        // The trace names the key in any failure message, because all the cases run inside one
        // test.
        SCOPED_TRACE (juce::KeyPress (c.key, c.modifiers, 0).getTextDescription().toStdString());
        setDistanceMetres (30.0f);
        // Resetting the distance and the recorder for each case keeps every expected sequence to
        // that key alone.
        gestures.clear();

        EXPECT_EQ (pullTab.keyPressed (juce::KeyPress (c.key, c.modifiers, 0)), c.handled);
        EXPECT_NEAR (distanceMetres(), c.metres, 1.0e-3f);
        // A handled key wraps its single change in its own begin and end.
        EXPECT_EQ (gestures.sequence(), c.handled ? "begin change end" : "");
    }
}

TEST_F (FaceEditor, AnArrowKeyDuringADragJoinsItsGestureAndTheDragGoesOn)
{
    auto editor = makeEditor();
    // At design size the sensitivity is 180 px, so a pull of 60 px should give a normalised value
    // of 60 / 180.
    editor->setSize (720, 540); // a drag of 180 px covers the range
    auto& pullTab = Probe::pullTab (*editor);
    setDistanceMetres (8.0f);
    testsupport::GestureRecorder gestures (distanceParameter());
    const juce::Point<float> grip (40.0f, 30.0f);
    const auto pulledBy = [&] (float pixels) { return grip.translated (0.0f, pixels); };

    pullTab.mouseDown (makeMouseEvent (pullTab, grip, grip, juce::ModifierKeys::leftButtonModifier, 1));
    for (const auto pixels : { 10.0f, 20.0f, 30.0f })
        pullTab.mouseDrag (makeMouseEvent (pullTab, pulledBy (pixels), grip, juce::ModifierKeys::leftButtonModifier, 1));

    // The key lands in the middle of the drag. It must add a change to the open gesture without
    // starting or ending one of its own.
    EXPECT_TRUE (pullTab.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    for (const auto pixels : { 45.0f, 60.0f })
        pullTab.mouseDrag (makeMouseEvent (pullTab, pulledBy (pixels), grip, juce::ModifierKeys::leftButtonModifier, 1));
    // The final value depends only on the drag's 60 px from the press point: the key's step does
    // not shift the drag, and the next mouse move overrides it.
    EXPECT_NEAR (distanceParameter().getValue(), 60.0f / 180.0f, 1.0e-3f) << distanceMetres() << " m";
    pullTab.mouseUp (makeMouseEvent (pullTab, pulledBy (60.0f), grip, {}, 1));

    // One begin, then six changes (three from the drag, one from the key, two more from the drag),
    // then one end for the whole thing.
    EXPECT_EQ (gestures.sequence(), "begin change*6 end");
}

// A drag whose release never comes, because the window closed or the host took the
// editor out of it while the button was down: the host still hears the gesture end.
struct LostDragCase
{
    const char* name;
    bool faceArt; // the pull tab; without the face's art, the knob
    bool closed;  // the editor deleted; else taken out of the host's window
};

void PrintTo (const LostDragCase& c, std::ostream* os) { *os << c.name; }

// The four cases cover each control paired with each way of losing its release.
const LostDragCase lostDragCases[] = {
    { "pullTabEditorClosed", true, true },
    { "pullTabTakenOutOfTheWindow", true, false },
    { "knobEditorClosed", false, true },
    { "knobTakenOutOfTheWindow", false, false },
};

class LostDrag : public ::testing::TestWithParam<LostDragCase>, public EditorContext
{
};

TEST_P (LostDrag, TheHostHearsTheGestureEnd)
{
    const auto& c = GetParam();
    // hostWindow is a plain parent component; removing the editor from it is the case where the
    // editor is taken out of the window.
    juce::Component hostWindow;
    auto editor = c.faceArt ? makeEditor() : makeEditor (qz::ArtSource {});
    hostWindow.addAndMakeVisible (*editor);
    editor->setSize (720, 540);
    // The cast gives both branches of the conditional the common type juce::Slider&, so one
    // reference can serve either control.
    juce::Slider& control = c.faceArt ? static_cast<juce::Slider&> (Probe::pullTab (*editor)) : Probe::knob (*editor).slider;
    testsupport::GestureRecorder gestures (distanceParameter());

    const juce::Point<float> grip (30.0f, 30.0f);
    // A press and two drag steps open a gesture with two changes. No mouseUp is ever sent, so the
    // end can only come from what happens next.
    control.mouseDown (makeMouseEvent (control, grip, grip, juce::ModifierKeys::leftButtonModifier, 1));
    for (const auto pixels : { 10.0f, 20.0f })
        control.mouseDrag (makeMouseEvent (control, grip.translated (0.0f, pixels), grip, juce::ModifierKeys::leftButtonModifier, 1));

    // Deleting the editor and removing it from its parent must each end the open gesture on their
    // own.
    if (c.closed)
        editor.reset();
    else
        hostWindow.removeChildComponent (editor.get());

    // Exactly one end must arrive, with nothing after it.
    EXPECT_EQ (gestures.sequence(), "begin change*2 end");
}

INSTANTIATE_TEST_SUITE_P (Face, LostDrag, ::testing::ValuesIn (lostDragCases),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST_F (FaceEditor, SceneComesFromTheEmbeddedLayout)
{
    auto editor = makeEditor();
    using namespace tamsel::face;
    const auto& layout = editor->getSceneLayout();

    // Expected values here come from the embedded art, so changing that art means updating these
    // numbers.
    const auto card = getCardBounds (layout, 0.0f, 0.0f);
    EXPECT_EQ (card, juce::Rectangle<float> (401.5f, 188.5f, 107.0f, 170.0f));
    const auto farCard = getCardBounds (layout, 1.0f, 0.0f);
    // The far card's expected left edge is 1.5 below an art coordinate, and its bottom is 1.5
    // above one, matching the half-pixel margins of the first card's bounds.
    EXPECT_NEAR (farCard.getX(), 408.79f - 1.5f, 0.01f);
    EXPECT_NEAR (farCard.getBottom(), 287.9f + (357.0f - 347.07f) * 0.4442f + 1.5f, 0.01f);
    EXPECT_EQ (getTabBounds (layout, 1.0f), juce::Rectangle<float> (460.0f, 365.0f, 133.0f, 153.0f));
    // For a transform that scales both axes equally, the square root of its determinant is that
    // scale factor.
    EXPECT_NEAR (std::sqrt (getTabTransform (layout, 0.0f).getDeterminant()), 0.6085f, 1.0e-5f);
    // The first point must fall inside the slit's clip path and the second outside it.
    EXPECT_TRUE (getSlitClipPath (layout).contains ({ 526.5f, 441.5f }));
    EXPECT_FALSE (getSlitClipPath (layout).contains ({ 486.75f, 369.0f }));
}

struct DesignMappingCase
{
    const char* name;
    int width, height;
    // design is a rectangle in 720 x 540 design units, and component is the whole-pixel rectangle
    // expected in the window.
    juce::Rectangle<float> design;
    juce::Rectangle<int> component;
};

// At design size the rectangle is rounded outwards. The right edge 401.5 + 107 = 508.5 becomes 509
// and the left 401.5 becomes 401, so the width is 108; the height grows to 171 the same way. At
// double size every edge is already whole.
const DesignMappingCase designMappingCases[] = {
    { "designSizeRoundsOutwards", 720, 540, { 401.5f, 188.5f, 107.0f, 170.0f }, { 401, 188, 108, 171 } },
    { "doubleSize", 1440, 1080, { 401.5f, 188.5f, 107.0f, 170.0f }, { 803, 377, 214, 340 } },
    // 1000 x 601: design area (100, 0, 801, 601), scale 801 / 720.
    { "letterboxed", 1000, 601, { 0.0f, 0.0f, 720.0f, 540.0f }, { 100, 0, 801, 601 } },
    { "emptyStaysEmpty", 720, 540, {}, {} },
};

// One editor is resized for every case, so each mapping must follow the current size rather than
// the size at construction.
TEST_F (FaceEditor, DesignToComponentRoundsOutwardsInTheLetterbox)
{
    auto editor = makeEditor();

    for (const auto& c : designMappingCases)
    {
        SCOPED_TRACE (c.name);
        editor->setSize (c.width, c.height);
        EXPECT_EQ (editor->designToComponent (c.design), c.component);
    }
}

// Without its pictures the face shows the framework's knob.
class KnobMode : public ::testing::Test, public EditorContext
{
};

// Without art the knob takes the pull tab's place and keeps the same description text.
TEST_F (KnobMode, ShowsTheKnobInsteadOfThePullTab)
{
    auto editor = makeEditor (qz::ArtSource {});
    EXPECT_FALSE (editor->hasFaceArt());
    EXPECT_EQ (Probe::knob (*editor).getParentComponent(), editor.get());
    EXPECT_TRUE (Probe::knob (*editor).isVisible());
    EXPECT_EQ (Probe::pullTab (*editor).getParentComponent(), nullptr);
    EXPECT_EQ (Probe::knob (*editor).slider.getDescription(), "Distance to the tamsel across the street, 8 to 80 metres, with the loudness matched.");

    // Its text box was built before the knob joined the editor, yet reads in the
    // framework's look: 14 pixels high, in the text colour, with no outline.
    const juce::Label* textBox = nullptr;
    // The slider's text box is found as its Label child. If there were several, the loop would
    // keep the last.
    for (auto* child : Probe::knob (*editor).slider.getChildren())
        if (auto* label = dynamic_cast<const juce::Label*> (child))
            textBox = label;
    ASSERT_NE (textBox, nullptr);
    EXPECT_FLOAT_EQ (textBox->getFont().getHeight(), 14.0f);
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), qz::Palette::text);
    // A fully transparent outline colour means the box draws no visible outline.
    EXPECT_EQ (textBox->findColour (juce::Label::outlineColourId), juce::Colour (0x00000000u));
}

// The knob's text box while the value is typed in: the framework's look, not JUCE's
// default editor (an opaque black box, text jumping to the left, a teal selection).
class KnobTextBoxEditing : public ::testing::TestWithParam<float>, public EditorContext
{
};

TEST_P (KnobTextBoxEditing, KeepsTheLookAndTheCentredText)
{
    const auto scale = GetParam();
    auto editor = makeEditor (qz::ArtSource {});
    editor->setSize (720, 540);
    juce::Label* textBox = nullptr;
    for (auto* child : Probe::knob (*editor).slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            textBox = label;
    ASSERT_NE (textBox, nullptr);

    // The text's horizontal middle, in the box's pixels, and the box's background there.
    const auto inkMiddle = [] (const juce::Image& image) {
        double sum = 0, weight = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto ink = image.getPixelAt (x, y).getBrightness();
                if (ink > 0.5f)
                {
                    sum += x * (double) ink;
                    weight += ink;
                }
            }
        return weight > 0 ? (float) (sum / weight) : -1.0f;
    };
    // Snapshots are clipped to the box and rendered at the case's scale, so the pixel checks run
    // at 1x through 3x.
    const auto atRest = textBox->createComponentSnapshot (textBox->getLocalBounds(), true, scale);

    textBox->showEditor();
    auto* typing = textBox->getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    typing->setHighlightedRegion ({}); // the value is selected on opening: look at the text first
    const auto editing = textBox->createComponentSnapshot (textBox->getLocalBounds(), true, scale);
    // Selecting every character gives the third snapshot, which is used to check the selection
    // colour.
    typing->setHighlightedRegion ({ 0, typing->getTotalNumChars() });
    const auto selected = textBox->createComponentSnapshot (textBox->getLocalBounds(), true, scale);

    EXPECT_EQ (typing->findColour (juce::TextEditor::backgroundColourId), qz::Palette::panel);
    EXPECT_EQ (typing->findColour (juce::TextEditor::textColourId), qz::Palette::text);
    EXPECT_EQ (typing->findColour (juce::TextEditor::highlightColourId), qz::Palette::accentDeep);
    EXPECT_EQ (typing->findColour (juce::TextEditor::highlightedTextColourId), qz::Palette::text);
    EXPECT_EQ (typing->findColour (juce::TextEditor::focusedOutlineColourId), qz::Palette::accent);
    EXPECT_EQ (typing->findColour (juce::TextEditor::outlineColourId), qz::Palette::outline);
    EXPECT_EQ (typing->findColour (juce::CaretComponent::caretColourId), qz::Palette::accent);
    // The editor's justification must match the label's, so the text does not move when typing
    // begins.
    EXPECT_EQ (typing->getJustificationType(), textBox->getJustificationType());

    // Pixels: the panel behind the text, not black; the text where it stood at rest; the
    // selection in the palette's deep accent.
    const auto corner = juce::Point<int> (juce::roundToInt (4 * scale), juce::roundToInt (4 * scale));
    // The point 4 px in from the box's corner, at that scale, must show the panel colour behind
    // the text.
    EXPECT_EQ (editing.getPixelAt (corner.x, corner.y), qz::Palette::panel);
    // The tolerance grows with scale: 2 px at 1x, 6 px at 3x.
    EXPECT_NEAR (inkMiddle (editing), inkMiddle (atRest), 2.0f * scale);
    // (Without the keyboard focus, which needs a window, JUCE draws the selection at half
    // strength: over the panel it is still a warm brown, where JUCE's own is blue.)
    int selectionPixels = 0;
    for (int x = 0; x < selected.getWidth(); ++x)
    {
        const auto pixel = selected.getPixelAt (x, corner.y);
        // On the corner's row a selected pixel is counted when it is warm and dark: red exceeds
        // blue by more than 30 and brightness stays under 0.6.
        selectionPixels += pixel.getRed() - pixel.getBlue() > 30 && pixel.getBrightness() < 0.6f ? 1 : 0;
    }
    // The count must exceed 10 px per unit of scale, for example 30 at 3x.
    EXPECT_GT (selectionPixels, 10 * scale);

    // Images are written only when a check has failed, one file per snapshot, named by stage and
    // scale.
    if (HasFailure())
        for (const auto& [image, name] : { std::pair { atRest, "rest" }, std::pair { editing, "editing" }, std::pair { selected, "selected" } })
        {
            auto file = juce::File (TAMSEL_TEST_OUTPUT_DIR).getChildFile ("knob-text-box-" + juce::String (name) + "-" + juce::String (scale) + "x.png");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (image, stream);
        }

    // Passing true discards the edit, so closing the box does not commit any typed value to the
    // parameter.
    textBox->hideEditor (true);
}

// Instance names are the scale times ten, truncated to an integer: scale10, scale15, scale20 and
// scale30.
INSTANTIATE_TEST_SUITE_P (KnobMode, KnobTextBoxEditing, ::testing::Values (1.0f, 1.5f, 2.0f, 3.0f),
                          [] (const auto& row) { return "scale" + std::to_string ((int) (row.param * 10)); });

TEST_F (KnobMode, KnobIsCentredAtMost240Square)
{
    auto editor = makeEditor (qz::ArtSource {});

    struct Case
    {
        const char* name;
        juce::Rectangle<int> content, knob;
    };
    // Every expected rectangle fits this rule: inset the content by 16 px on each side, take the
    // smaller side capped at 240, and centre it with integer halves. Wide: 168 x 68 gives a 68 px
    // square at x 26 + (168 - 68) / 2 = 76. Tiny goes below zero and becomes an empty 0 x 0. Large
    // is capped at 240. oddHalves gives x 16 + 41 / 2 = 36.
    const Case cases[] = {
        { "wide", { 10, 20, 200, 100 }, { 76, 36, 68, 68 } },
        { "tiny", { 10, 20, 20, 20 }, { 26, 36, 0, 0 } },
        { "large", { 0, 0, 700, 500 }, { 230, 130, 240, 240 } },
        { "oddHalves", { 0, 0, 101, 60 }, { 16 + (69 - 28) / 2, 16, 28, 28 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // layoutControls is called directly with each content rectangle, so the window size plays
        // no part here.
        editor->layoutControls (c.content);
        EXPECT_EQ (Probe::knob (*editor).getBounds(), c.knob);
    }
}
} // namespace
