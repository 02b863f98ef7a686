// The face in a real window on the virtual display, with the display to itself (this
// executable runs alone): under a real pointer (driven by xdotool), the window closed
// while the pull tab or the knob is being dragged, and what the screen shows of the
// knob's focus while its text box is edited.
#include "EditorContext.h"
#include "VirtualDisplay.h"
#include "WindowPixels.h"
#include "support/GestureRecorder.h"
#include <gtest/gtest.h>

namespace
{
using Probe = TamselEditorProbe;

// Real input events: xdotool asks the X server to move the pointer and press and release
// its button, and the server sends the windows what a hand on the mouse would.
::testing::AssertionResult pointer (const juce::StringArray& actions)
{
    juce::StringArray command { "xdotool" };
    command.addArray (actions);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return ::testing::AssertionFailure() << "xdotool did not start (tools/install-deps.sh installs it)";
    const auto output = process.readAllProcessOutput();
    if (process.getExitCode() != 0)
        return ::testing::AssertionFailure() << command.joinIntoString (" ") << ": " << output;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pointerTo (juce::Point<int> screenPosition)
{
    return pointer ({ "mousemove", "--sync", juce::String (screenPosition.x), juce::String (screenPosition.y) });
}

// One gesture as the host heard it: a begin, the drag's changes, an end.
::testing::AssertionResult isOneGesture (const testsupport::GestureRecorder& gestures)
{
    const auto& events = gestures.events;
    if (events.size() >= 3 && events.front() == "begin" && events.back() == "end"
        && gestures.count ("begin") == 1 && gestures.count ("end") == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the host heard \"" << gestures.sequence() << "\"";
}

// Runs the message loop until the condition holds. A hang guard, not a measure of time:
// the window's events arrive through the loop.
template <typename Condition>
bool runUntil (Condition&& condition)
{
    for (int i = 0; i < 400 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

struct ControlCase
{
    const char* name;
    bool faceArt;  // the pull tab; without the face's art, the knob
    int dragStepY; // pixels per step: down pulls the tab out, up turns the knob up
};

void PrintTo (const ControlCase& c, std::ostream* os) { *os << c.name; }

const ControlCase controlCases[] = {
    { "pullTab", true, 12 },
    { "knob", false, -12 },
};

class ClosedMidDrag : public ::testing::TestWithParam<ControlCase>, public EditorContext
{
protected:
    void SetUp() override
    {
        TAMSEL_NEED_VIRTUAL_DISPLAY();
    }

    void TearDown() override
    {
        editor.reset();
        // Out of the way of the windows of the tests that follow.
        (void) pointer ({ "mouseup", "1" });
        (void) pointerTo ({ 1900, 1060 });
    }

    // Opens the editor in a window of its own and puts the pointer over the control.
    void open()
    {
        editor = GetParam().faceArt ? makeEditor() : makeEditor (qz::ArtSource {});
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setSize (720, 540);
        editor->setVisible (true);
        ASSERT_EQ (editor->hasFaceArt(), GetParam().faceArt);

        auto& control = this->control();
        ASSERT_TRUE (control.isShowing());
        grip = control.getScreenBounds().getCentre();

        // The pointer arrives from elsewhere, as a hand brings it.
        ASSERT_TRUE (pointerTo (grip.translated (-30, 0)));
        ASSERT_TRUE (pointerTo (grip));
        ASSERT_TRUE (runUntil ([&] { return control.isMouseOver(); }))
            << "the window never saw the pointer over the control";
    }

    juce::Slider& control()
    {
        return GetParam().faceArt ? static_cast<juce::Slider&> (Probe::pullTab (*editor)) : Probe::knob (*editor).slider;
    }

    // Opens the editor, presses on the control and drags it by a few steps, each heard by
    // the host.
    void openAndDrag (testsupport::GestureRecorder& gestures)
    {
        open();
        if (HasFatalFailure())
            return;

        const auto beginsBefore = gestures.count ("begin");
        ASSERT_TRUE (pointer ({ "mousedown", "1" }));
        ASSERT_TRUE (runUntil ([&] { return gestures.count ("begin") > beginsBefore; })) << "the press began no gesture";

        for (int step = 1; step <= 4; ++step)
        {
            const auto changesBefore = gestures.count ("change");
            ASSERT_TRUE (pointerTo (grip.translated (0, step * GetParam().dragStepY)));
            ASSERT_TRUE (runUntil ([&] { return gestures.count ("change") > changesBefore; })) << "step " << step << " moved nothing";
        }
    }

    std::unique_ptr<RecordingEditor> editor;
    juce::Point<int> grip;
};

TEST_P (ClosedMidDrag, TheHostHearsTheGestureEndAndTheNextDragIsHeard)
{
    auto& parameter = distanceParameter();
    testsupport::GestureRecorder gestures (parameter);

    openAndDrag (gestures);
    if (HasFatalFailure())
        return;

    // Closed with the button still down; the release then reaches no window of ours.
    editor.reset();
    ASSERT_TRUE (pointer ({ "mouseup", "1" }));
    runFor (100);
    EXPECT_TRUE (isOneGesture (gestures)) << "the closed window left the host's gesture open";

    // Opened again: a drag there is a gesture of its own, begun and ended.
    gestures.clear();
    openAndDrag (gestures);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE (pointer ({ "mouseup", "1" }));
    EXPECT_TRUE (runUntil ([&] { return gestures.count ("end") > 0; }));
    EXPECT_TRUE (isOneGesture (gestures)) << "in the window opened again";
}

INSTANTIATE_TEST_SUITE_P (Face, ClosedMidDrag, ::testing::ValuesIn (controlCases),
                          [] (const auto& row) { return std::string (row.param.name); });
bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 6;
}

void writePng (const juce::Image& image, const juce::String& name)
{
    auto file = juce::File (TAMSEL_TEST_OUTPUT_DIR).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

int pixelsDiffering (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += differs (a.getPixelAt (x, y), b.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// What the window shows of the area once it is as wanted. The window's repaints reach the
// screen through the message loop; a hang guard, not a measure of time.
template <typename Wanted>
juce::Image shownOnce (juce::Component& window, juce::Rectangle<int> area, Wanted&& isWanted)
{
    auto shown = readWindowPixels (window, area);
    for (int i = 0; i < 100 && ! isWanted (shown); ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        shown = readWindowPixels (window, area);
    }
    return shown;
}

// What the window shows of the area once it is painted and no longer changing.
juce::Image shownOnceSettled (juce::Component& window, juce::Rectangle<int> area)
{
    juce::Image previous;
    return shownOnce (window, area, [&] (const juce::Image& shown) {
        const auto painted = shown.isValid() && shown.getPixelAt (0, 0) != juce::Colours::black;
        const auto same = painted && previous.isValid() && pixelsDiffering (shown, previous) == 0;
        previous = shown;
        return same;
    });
}

// A click on the pull tab gives it the focus without a ring around its whole area, mostly
// empty pavement; the ring shows when the focus comes from the keyboard.
TEST (PullTabFocusRing, ShowsAfterTabNotAfterAClick)
{
    TAMSEL_NEED_VIRTUAL_DISPLAY();

    EditorContext context;
    auto editor = context.makeEditor();
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setSize (720, 540);
    editor->setVisible (true);
    auto& tab = Probe::pullTab (*editor);
    const auto tabArea = editor->getLocalArea (&tab, tab.getLocalBounds());

    const auto unfocused = shownOnceSettled (*editor, tabArea);
    ASSERT_TRUE (unfocused.isValid());

    ASSERT_TRUE (pointerTo (tab.getScreenBounds().getCentre()));
    ASSERT_TRUE (pointer ({ "click", "1" }));
    ASSERT_TRUE (runUntil ([&] { return tab.hasKeyboardFocus (false); })) << "the click gave the tab no focus";
    runFor (100); // a ring would be on the screen by now
    const auto clicked = shownOnceSettled (*editor, tabArea);
    EXPECT_EQ (pixelsDiffering (clicked, unfocused), 0) << "a ring after a click";

    // Away with Tab and back with Shift+Tab: the focus came from the keyboard.
    ASSERT_TRUE (pointer ({ "key", "Tab" }));
    ASSERT_TRUE (runUntil ([&] { return ! tab.hasKeyboardFocus (false); })) << "Tab left the focus on the tab";
    ASSERT_TRUE (pointer ({ "key", "shift+Tab" }));
    ASSERT_TRUE (runUntil ([&] { return tab.hasKeyboardFocus (false); })) << "Shift+Tab did not bring the focus back";
    const auto tabbed = shownOnce (*editor, tabArea, [&] (const juce::Image& shown) { return pixelsDiffering (shown, unfocused) > 0; });
    EXPECT_GT (pixelsDiffering (tabbed, unfocused), tabArea.getWidth()) << "no ring after Tab";

    // A click on it hides the ring again.
    ASSERT_TRUE (pointer ({ "click", "1" }));
    const auto clickedAgain = shownOnce (*editor, tabArea, [&] (const juce::Image& shown) { return pixelsDiffering (shown, unfocused) == 0; });
    EXPECT_EQ (pixelsDiffering (clickedAgain, unfocused), 0) << "the ring stayed after a click";

    writePng (clicked, "pull-tab-focus-after-click.png");
    writePng (tabbed, "pull-tab-focus-after-tab.png");

    editor.reset();
    (void) pointerTo ({ 1900, 1060 });
}

// While the value is typed into the knob's text box, the box shows its own accent outline
// and the knob's focus ring is not drawn: the knob looks as it does unfocused.
TEST (KnobFocusRing, IsNotDrawnWhileTheTextBoxIsEdited)
{
    TAMSEL_NEED_VIRTUAL_DISPLAY();

    EditorContext context;
    auto editor = context.makeEditor (qz::ArtSource {});
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setSize (720, 540);
    editor->setVisible (true);
    auto& slider = Probe::knob (*editor).slider;
    juce::Label* textBox = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            textBox = label;
    ASSERT_NE (textBox, nullptr);

    // The knob above its text box, where the ring goes.
    const auto knobArea = editor->getLocalArea (&slider, slider.getLocalBounds().withTrimmedBottom (textBox->getHeight()));
    const auto shownOnceItSettles = [&] (auto&& isWanted) { return shownOnce (*editor, knobArea, isWanted); };

    const auto unfocused = shownOnceSettled (*editor, knobArea);
    ASSERT_TRUE (unfocused.isValid());

    // A click on the knob gives it the focus; the tab key then opens its text box.
    ASSERT_TRUE (pointerTo (slider.getScreenBounds().withTrimmedBottom (textBox->getHeight()).getCentre()));
    ASSERT_TRUE (pointer ({ "click", "1" }));
    ASSERT_TRUE (runUntil ([&] { return slider.hasKeyboardFocus (false); })) << "the click gave the knob no focus";
    const auto focused = shownOnceItSettles ([&] (const juce::Image& shown) { return pixelsDiffering (shown, unfocused) > 0; });
    ASSERT_GT (pixelsDiffering (focused, unfocused), knobArea.getWidth()) << "no focus ring to begin with";

    ASSERT_TRUE (pointer ({ "key", "Tab" }));
    ASSERT_TRUE (runUntil ([&] { return textBox->isBeingEdited(); })) << "the tab key did not open the text box";
    const auto editing = shownOnceItSettles ([&] (const juce::Image& shown) { return pixelsDiffering (shown, unfocused) == 0; });
    EXPECT_EQ (pixelsDiffering (editing, unfocused), 0) << "the focus ring stayed beside the text box";

    // The focus back on the knob with the box still open, as Shift+Tab leaves it until the
    // box closes on the next turn of the message loop: a paint then draws no ring either.
    const auto painted = [&] { return editor->createComponentSnapshot (knobArea); };
    const auto paintedUnfocused = painted();
    slider.grabKeyboardFocus();
    ASSERT_TRUE (slider.hasKeyboardFocus (false));
    ASSERT_TRUE (textBox->isBeingEdited());
    const auto paintedRefocused = painted();
    EXPECT_EQ (pixelsDiffering (paintedRefocused, paintedUnfocused), 0) << "a paint drew the ring beside the open text box";

    if (HasFailure())
    {
        writePng (paintedRefocused, "knob-focus-painted-while-editing.png");
        writePng (unfocused, "knob-focus-unfocused.png");
        writePng (focused, "knob-focus-before-editing.png");
        writePng (editing, "knob-focus-while-editing.png");
    }

    textBox->hideEditor (true);
    editor.reset();
    (void) pointerTo ({ 1900, 1060 });
}
} // namespace
