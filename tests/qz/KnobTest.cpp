/*
 * Exercises qz::Knob, a rotary slider bound to a parameter of the test processor, with a name
 * label above it and a value window that shows only in art mode. Plain tests build a knob straight
 * on the processor. KnobFixture also assembles a skin from hand-made pictures and JSON, so setSkin
 * can switch the knob into art mode. Gesture tests call the slider's key and mouse handlers
 * directly and read back, through GestureRecorder, the begin, change and end calls the host would
 * see. Parameterised suites check the layout at several sizes and the rotary sweep taken from the
 * art's JSON.
 */
#include "EditorTestSupport.h"
#include "support/GestureRecorder.h"

using namespace qztest;

namespace
{
// Builds a mouse event at the origin with no buttons held, aimed at the given component. That is
// enough for mouseEnter and mouseExit to run.
juce::MouseEvent fakeMouseEvent (juce::Component& component)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
}

// A knob on the test processor's "level" parameter (0 to 10, default 2, "2.0 dB").
struct KnobFixture : ::testing::Test
{
    TestProcessor processor;
    HandMadeArt art;
    std::unique_ptr<qz::Skin> skin;
    // Members are destroyed in reverse order, so the knob goes first: before the skin it may point
    // at and before the processor whose parameter it is attached to.
    qz::Knob knob { processor.parameters, "level", "Level" };

    // Adds a 16 x 16 transparent picture named knob, an optional 72 x 54 panel, and either the
    // given JSON or common.json. The fixture keeps the built skin so it lives as long as the knob.
    qz::Skin* skinWithKnobArt (bool withPanel, const char* json = nullptr)
    {
        art.addImage ("knob", juce::Image (juce::Image::ARGB, 16, 16, true));

        if (withPanel)
            art.addImage ("panel", juce::Image (juce::Image::RGB, 72, 54, true));

        art.addJson (json != nullptr ? json : commonJson());
        skin = std::make_unique<qz::Skin> (art.makeSkin());
        return skin.get();
    }

    // Both pass the knob's own mouseEnter and mouseExit an event whose source component is the
    // slider.
    void hover() { knob.mouseEnter (fakeMouseEvent (knob.slider)); }
    void leave() { knob.mouseExit (fakeMouseEvent (knob.slider)); }
};

TEST_F (KnobFixture, StartsInPlainModeBoundToItsParameter)
{
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    // Checks that the text box can be edited.
    EXPECT_FALSE (knob.slider.isTextBoxEditable() == false);
    // 72 x 18 is the plain-mode text box. PlainModeNeverShowsTheValueWindow expects the same width
    // back after a skin without the picture.
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 18);
    EXPECT_EQ (knob.slider.getTitle(), "Level");
    EXPECT_EQ (knob.slider.getDescription(), "Level");
    EXPECT_EQ (knob.getLabel().getText(), "Level");
    EXPECT_FLOAT_EQ (knob.getLabel().getFont().getHeight(), 14.0f);
    EXPECT_TRUE (knob.getLabel().isVisible());
    EXPECT_FALSE (knob.getValueWindow().isVisible());
    EXPECT_EQ (knob.getValueWindow().getTitle(), "Level");
    EXPECT_EQ (knob.getValueWindow().getParentComponent(), &knob);
    // The value window must be the last child so it paints over the slider and the label.
    EXPECT_EQ (knob.getChildComponent (knob.getNumChildComponents() - 1), &knob.getValueWindow()) << "on top";
    EXPECT_FALSE (knob.hasKnobArt());

    // The attachment's range, value and text form, and the index the host asks for.
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 10.0);
    // 2 of the 0 to 10 range, the parameter's default.
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 2.0);
    EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), "2.0 dB");
    // The host index of the bound parameter; level is index 0 in the test processor.
    EXPECT_EQ ((int) knob.getProperties()["qzControlParameterIndex"], 0);

    // JUCE's default sweep stays until art says otherwise.
    const auto sweep = knob.slider.getRotaryParameters();
    // JUCE's default rotary parameters, 1.2 pi to 2.8 pi. Measured clockwise from the top, that
    // runs from lower left over the top to lower right.
    EXPECT_FLOAT_EQ (sweep.startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (sweep.endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
}

TEST (Knob, UnknownParameterBindsNothing)
{
    TestProcessor processor;
    // No parameter has the ID nothing, so no attachment is made and no parameter index property is
    // set.
    qz::Knob knob (processor.parameters, "nothing", "Nothing");

    EXPECT_FALSE (knob.getProperties().contains ("qzControlParameterIndex"));
    EXPECT_EQ (knob.getLabel().getText(), "Nothing");
    // The slider is not attached, so level keeps its default: 2 of 10, or 0.2 normalised.
    knob.slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameters.getParameter ("level")->getValue(), 0.2f);
}

TEST (Knob, ValueChangesReachTheParameterAndBack)
{
    TestProcessor processor;
    auto* parameter = processor.parameters.getParameter ("level");

    {
        qz::Knob knob (processor.parameters, "level", "Level");
        // 5 of the 0 to 10 range is 0.5 normalised. The synchronous notification lets the
        // attachment pass the value on before the check runs.
        knob.slider.setValue (5.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (parameter->getValue(), 0.5f);
    }

    // The attachment went with the knob: a later change finds nobody listening.
    parameter->setValueNotifyingHost (0.8f);
    // The value reads back as it was set, with nothing reverting it.
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.8f);
}

TEST (Knob, EachArrowKeyStepIsOneHostGesture)
{
    TestProcessor processor;
    auto* parameter = processor.parameters.getParameter ("level");
    qz::Knob knob (processor.parameters, "level", "Level");
    testsupport::GestureRecorder gestures (*parameter);

    struct Case
    {
        int key;
        double value; // from 5: a hundredth of the range per step
    };
    // Up and right raise the value and down and left lower it, each by 0.1 of the 0 to 10 range.
    for (const auto& c : { Case { juce::KeyPress::upKey, 5.1 }, Case { juce::KeyPress::downKey, 4.9 },
                           Case { juce::KeyPress::rightKey, 5.1 }, Case { juce::KeyPress::leftKey, 4.9 } })
    {
        SCOPED_TRACE (c.key);
        // Each case starts again from 5 with the recorder cleared, so the check sees only this key
        // press's calls.
        knob.slider.setValue (5.0, juce::sendNotificationSync);
        gestures.clear();

        EXPECT_TRUE (knob.slider.keyPressed (juce::KeyPress (c.key)));
        EXPECT_NEAR (knob.slider.getValue(), c.value, 1.0e-6);
        // The normalised parameter is the slider value divided by the range width of 10; for
        // example, 5.1 gives 0.51.
        EXPECT_NEAR (parameter->getValue(), c.value / 10.0, 1.0e-6);
        // A lone key press must wrap its change in its own begin and end for the host.
        EXPECT_EQ (gestures.sequence(), "begin change end");
    }
}

TEST (Knob, AnArrowKeyDuringADragJoinsItsGestureAndTheDragGoesOn)
{
    TestProcessor processor;
    auto* parameter = processor.parameters.getParameter ("level");
    qz::Knob knob (processor.parameters, "level", "Level");
    // 118 high leaves 18 for the label and a 100 x 100 slider below it, as in the labelVisible
    // layout row, so the grip at (50, 50) is the slider's centre.
    knob.setBounds (0, 0, 100, 118);
    knob.slider.setValue (5.0, juce::sendNotificationSync);
    testsupport::GestureRecorder gestures (*parameter);

    // A drag to the right: the knob's default sensitivity of 250 px covers the range.
    const juce::Point<float> grip (50.0f, 50.0f);
    // Builds an event at the grip moved right by the given number of pixels, with the grip as the
    // drag's start. It counts as a drag once it has moved.
    const auto dragEvent = [&] (float pixels, juce::ModifierKeys mods) {
        const auto now = juce::Time::getCurrentTime();
        const auto at = grip.translated (pixels, 0.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &knob.slider,
                                 &knob.slider, now, grip, now, 1, pixels != 0.0f);
    };
    const juce::ModifierKeys pressed (juce::ModifierKeys::leftButtonModifier);

    // With 250 px for the whole range of 10, each 25 px is worth 1.0, so the drag reaches 6 and
    // then 7.
    knob.slider.mouseDown (dragEvent (0.0f, pressed));
    for (const auto pixels : { 25.0f, 50.0f })
        knob.slider.mouseDrag (dragEvent (pixels, pressed));

    // The key press lands mid-drag and takes 7 to 7.1 inside the open gesture, without starting a
    // new one.
    EXPECT_TRUE (knob.slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    // The drag value follows the distance from the grip, not the current value. 62.5 px gives 7.5
    // and 75 px gives 5 + 3 = 8, so the arrow step is overtaken.
    for (const auto pixels : { 62.5f, 75.0f })
        knob.slider.mouseDrag (dragEvent (pixels, pressed));
    EXPECT_NEAR (knob.slider.getValue(), 8.0, 1.0e-6);
    knob.slider.mouseUp (dragEvent (75.0f, {}));

    // Five changes (6, 7, 7.1, 7.5 and 8) under one begin and one end.
    EXPECT_EQ (gestures.sequence(), "begin change*5 end");
    EXPECT_NEAR (parameter->getValue(), 0.8f, 1.0e-6f);
}

// The knob goes while the mouse still drags it (its window closed): the release never
// comes, yet the host hears the gesture end.
TEST (Knob, GoingMidDragEndsTheHostsGesture)
{
    TestProcessor processor;
    testsupport::GestureRecorder gestures (*processor.parameters.getParameter ("level"));
    // Held in a unique_ptr so it can be destroyed while the drag is still open.
    auto knob = std::make_unique<qz::Knob> (processor.parameters, "level", "Level");
    knob->setBounds (0, 0, 100, 118);

    const juce::Point<float> grip (50.0f, 50.0f);
    const auto now = juce::Time::getCurrentTime();
    // Every event keeps the left button held, so no mouseUp ever reaches the slider.
    const auto pressed = [&] (juce::Point<float> at) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &knob->slider,
                                 &knob->slider, now, grip, now, 1, at != grip);
    };
    knob->slider.mouseDown (pressed (grip));
    // A 25 px move is one change of 1.0, so the gesture has begun and carries a change.
    knob->slider.mouseDrag (pressed (grip.translated (25.0f, 0.0f)));
    // Destroying the knob must close the open gesture by itself.
    knob.reset();

    EXPECT_EQ (gestures.sequence(), "begin change end");
}

//==============================================================================
struct LayoutCase
{
    // Names the row in test output through RowName.
    const char* rowName;
    bool labelVisible;
    int width, height;
    // Expected bounds. The label's bounds are checked only when labelVisible is true.
    juce::Rectangle<int> label, slider, valueWindow;
};

class KnobLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (KnobLayoutTest, PlacesLabelSliderAndValueWindow)
{
    const auto& row = GetParam();
    TestProcessor processor;
    qz::Knob knob (processor.parameters, "level", "Level");
    knob.setLabelVisible (row.labelVisible);
    knob.setSize (row.width, row.height);

    if (row.labelVisible)
    {
        EXPECT_EQ (knob.getLabel().getBounds(), row.label);
    }

    EXPECT_EQ (knob.slider.getBounds(), row.slider);
    EXPECT_EQ (knob.getValueWindow().getBounds(), row.valueWindow);
}

// In every row the value window is centred across the slider. It is about 0.62 of the slider's
// width and 0.24 of its height, and its top sits 0.6 of the slider's height below the slider's
// top. A 100 x 100 slider gives a 62 x 24 window 60 down; a 200 x 80 slider gives 124 x 19, 48
// down. At 10 high, the 18 px label is cut to 10, which leaves the slider and the window 0 high.
INSTANTIATE_TEST_SUITE_P (Knob, KnobLayoutTest,
                          ::testing::Values (LayoutCase { "labelHidden", false, 100, 100, {}, { 0, 0, 100, 100 }, { 19, 60, 62, 24 } },
                                             LayoutCase { "labelVisible", true, 100, 118, { 0, 0, 100, 18 }, { 0, 18, 100, 100 }, { 19, 78, 62, 24 } },
                                             LayoutCase { "tenPixelsHigh", true, 80, 10, { 0, 0, 80, 10 }, { 0, 10, 80, 0 }, { 15, 10, 50, 0 } },
                                             LayoutCase { "wide", true, 200, 98, { 0, 0, 200, 18 }, { 0, 18, 200, 80 }, { 38, 66, 124, 19 } }),
                          RowName());

//==============================================================================
struct SweepCase
{
    const char* rowName;
    // Replaces the whole skin JSON; the knob picture it refers to is named knob.
    const char* json;
    float start, end;
};

class KnobSweepTest : public KnobFixture, public ::testing::WithParamInterface<SweepCase>
{
};

TEST_P (KnobSweepTest, TakesTheSweepOfTheArt)
{
    const auto& row = GetParam();
    // No panel here, only the knob picture and the row's JSON.
    knob.setSkin (skinWithKnobArt (false, row.json), "knob");
    ASSERT_TRUE (knob.hasKnobArt());

    const auto sweep = knob.slider.getRotaryParameters();
    EXPECT_NEAR (sweep.startAngleRadians, row.start, 1.0e-5f);
    EXPECT_NEAR (sweep.endAngleRadians, row.end, 1.0e-5f);
    // Every row expects stopAtEnd, including the rows that keep the default angles.
    EXPECT_TRUE (sweep.stopAtEnd);
}

// The JUCE default sweep, which rows expect whenever the art's angles cannot be used.
const float defaultStart = 1.2f * juce::MathConstants<float>::pi;
const float defaultEnd = 2.8f * juce::MathConstants<float>::pi;

// Degrees become radians. A start below zero is raised by whole turns, and the end by the same
// amount. For example, -150 and 150 become 210 and 510 degrees (3.665 and 8.901), and -400 and
// -300 are raised two turns to 320 and 420. A positive start stays, so 30 and 300 give 0.524 and
// 5.236.
INSTANTIATE_TEST_SUITE_P (Knob, KnobSweepTest,
                          ::testing::Values (SweepCase { "catalogueAngles", R"({ "knob": { "startDegrees": -150, "endDegrees": 150 } })", 3.6651917f, 8.901179f },
                                             // The end is raised to the start, and an empty sweep changes nothing.
                                             SweepCase { "endBeforeStart", R"({ "knob": { "startDegrees": 30, "endDegrees": 10 } })", defaultStart, defaultEnd },
                                             SweepCase { "onlyOneKey", R"({ "knob": { "startDegrees": -150 } })", defaultStart, defaultEnd },
                                             SweepCase { "twoTurnsBelowZero", R"({ "knob": { "startDegrees": -400, "endDegrees": -300 } })", 5.5850534f, 7.3303828f },
                                             // Too far below zero for a turn to move it in single precision: left alone.
                                             SweepCase { "startBeyondPrecision", R"({ "knob": { "startDegrees": -1000000000000, "endDegrees": 150 } })", defaultStart, defaultEnd },
                                             SweepCase { "positiveStays", R"({ "knob": { "startDegrees": 30, "endDegrees": 300 } })", 0.5235988f, 5.2359877f }),
                          RowName());

TEST_F (KnobFixture, ArtModeDropsTheTextBoxAndShowsTheValueOnHover)
{
    // Sized as in the labelVisible layout row.
    knob.setSize (100, 118);
    knob.setSkin (skinWithKnobArt (false), "knob");

    // The art's name is stored on the slider as its qzKnobArt property.
    EXPECT_EQ (knob.slider.getProperties()["qzKnobArt"].toString(), "knob");
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.getLabel().isVisible()) << "no panel art: the name is shown";
    EXPECT_FALSE (knob.getValueWindow().isVisible()) << "the next hover decides";

    // The window's text is the slider's text for its value. Its description puts the knob's name
    // in front.
    hover();
    EXPECT_TRUE (knob.getValueWindow().isVisible());
    EXPECT_EQ (knob.getValueWindow().getText(), "2.0 dB");
    EXPECT_EQ (knob.getValueWindow().getDescription(), "Level: 2.0 dB");

    // The host moves the parameter while the window shows.
    processor.parameters.getParameter ("level")->setValueNotifyingHost (0.75f);
    // Runs the message loop for 50 ms so the parameter's update can reach the knob before the
    // check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (knob.getValueWindow().getText(), "7.5 dB");
    EXPECT_EQ (knob.getValueWindow().getDescription(), "Level: 7.5 dB");

    leave();
    EXPECT_FALSE (knob.getValueWindow().isVisible());
}

TEST_F (KnobFixture, PanelArtHidesTheName)
{
    // With a panel picture present, art mode hides the name label.
    knob.setSkin (skinWithKnobArt (true), "knob");
    EXPECT_FALSE (knob.getLabel().isVisible());

    knob.setLabelVisible (true);
    EXPECT_TRUE (knob.getLabel().isVisible()) << "a later call overrides";
}

TEST_F (KnobFixture, PlainModeNeverShowsTheValueWindow)
{
    hover();
    EXPECT_FALSE (knob.getValueWindow().isVisible());

    // A skin without the picture: plain mode again, with the text box back.
    knob.setSkin (skinWithKnobArt (false), "otherKnob");
    EXPECT_FALSE (knob.hasKnobArt());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
    hover();
    EXPECT_FALSE (knob.getValueWindow().isVisible());
}

TEST_F (KnobFixture, ValueWindowWishIsKeptUntilArtArrives)
{
    // Enabling the window is remembered, but plain mode keeps it hidden.
    knob.setValueWindowEnabled (true);
    hover();
    EXPECT_FALSE (knob.getValueWindow().isVisible()) << "plain mode";

    knob.setSkin (skinWithKnobArt (false), "knob");
    hover();
    EXPECT_TRUE (knob.getValueWindow().isVisible());

    knob.setValueWindowEnabled (false);
    EXPECT_FALSE (knob.getValueWindow().isVisible()) << "hidden at once";
    hover();
    EXPECT_FALSE (knob.getValueWindow().isVisible());

    knob.setValueWindowEnabled (true);
    hover();
    EXPECT_TRUE (knob.getValueWindow().isVisible());

    // Back to plain mode hides it.
    knob.setSkin (nullptr, "knob");
    EXPECT_FALSE (knob.getValueWindow().isVisible());
}

TEST_F (KnobFixture, SameValueTextChangesNothing)
{
    knob.setSkin (skinWithKnobArt (false), "knob");
    hover();
    // Kept to show that the description is not rewritten when the value's text does not change.
    const auto description = knob.getValueWindow().getDescription();

    // 2.04 shows as "2.0 dB" again.
    knob.slider.setValue (2.04, juce::sendNotificationSync);
    EXPECT_EQ (knob.getValueWindow().getText(), "2.0 dB");
    EXPECT_EQ (knob.getValueWindow().getDescription(), description);
}
} // namespace
