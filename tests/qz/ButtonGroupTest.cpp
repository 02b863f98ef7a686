// Button group: its buttons for the choices of a parameter, radio IDs, following the
// parameter without clicking, one complete gesture per click, and the layout.

#include "WidgetTestSupport.h"
#include "qz/ButtonGroup.h"
#include "qz/EditorBase.h"

namespace qz::test
{
namespace
{

// Assumes every child is an ArtButton. The dynamic_cast result is dereferenced without a check.
ArtButton& buttonOf (ButtonGroup& group, int index)
{
    return *dynamic_cast<ArtButton*> (group.getChildComponent (index));
}

// One entry per child in child order, which matches the order of the parameter's choices.
std::vector<bool> toggleStates (ButtonGroup& group)
{
    std::vector<bool> states;

    for (int i = 0; i < group.getNumChildComponents(); ++i)
        states.push_back (buttonOf (group, i).getToggleState());

    return states;
}

// What the host hears of a parameter: gestures and values, in order.
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    explicit HostRecorder (juce::AudioProcessorParameter& p)
        : parameter (p) { parameter.addListener (this); }
    ~HostRecorder() override { parameter.removeListener (this); }

    // Values are formatted with three decimals, which produces strings like "value 1.000" for the
    // expected event lists.
    void parameterValueChanged (int, float newValue) override { events.push_back ("value " + juce::String (newValue, 3)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    std::vector<juce::String> events;
};

class ButtonGroupTest : public ::testing::Test
{
protected:
    ChoiceProcessor processor;
    // Band is a three-choice parameter: Low, Mid and High, with plain values 0 to 2.
    juce::RangedAudioParameter& band = *processor.parameters.getParameter ("band");
};

TEST_F (ButtonGroupTest, OneButtonPerChoice)
{
    ButtonGroup group (processor.parameters, "band", "Band");
    ASSERT_EQ (group.getNumChildComponents(), 3);
    EXPECT_EQ (group.getTitle(), "Band");
    EXPECT_EQ (group.getDescription(), "Band");
    EXPECT_TRUE (group.isFocusContainer());
    EXPECT_FALSE (group.isKeyboardFocusContainer());
    // The group records its parameter index under this property, for the editor to look up.
    EXPECT_EQ ((int) group.getProperties()["qzControlParameterIndex"], band.getParameterIndex());

    struct Row
    {
        const char* text;
        int connectedEdges;
    };

    // Neighbours join up: the first button is connected to the right, the middle on both sides,
    // and the last to the left.
    const Row rows[] = { { "Low", juce::Button::ConnectedOnRight },
                         { "Mid", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
                         { "High", juce::Button::ConnectedOnLeft } };

    const auto radioId = buttonOf (group, 0).getRadioGroupId();
    EXPECT_NE (radioId, 0);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (rows[i].text);
        auto& button = buttonOf (group, i);
        EXPECT_EQ (button.getButtonText(), rows[i].text);
        EXPECT_EQ (button.getTitle(), rows[i].text);
        EXPECT_EQ (button.getDescription(), juce::String ("Band: ") + rows[i].text);
        EXPECT_EQ (button.getConnectedEdgeFlags(), rows[i].connectedEdges);
        EXPECT_EQ (button.getRadioGroupId(), radioId);
        EXPECT_TRUE (button.getClickingTogglesState());
        EXPECT_TRUE (button.isVisible());
    }
}

TEST_F (ButtonGroupTest, UnknownParameterGivesAnEmptyGroupWithoutARadioId)
{
    // The unknown group takes no radio ID and the gain group takes one, so band's ID lies two past
    // before.
    const auto before = nextRadioGroupId();
    ButtonGroup unknown (processor.parameters, "nonsense", "Nothing");
    ButtonGroup noStrings (processor.parameters, "gain", "Gain"); // no value strings: takes one
    ButtonGroup known (processor.parameters, "band", "Band");

    EXPECT_EQ (unknown.getNumChildComponents(), 0);
    EXPECT_FALSE (unknown.getProperties().contains ("qzControlParameterIndex"));
    EXPECT_EQ (noStrings.getNumChildComponents(), 0);
    EXPECT_EQ (buttonOf (known, 0).getRadioGroupId(), before + 2);

    // Layout, orientation and showValue on a group without buttons must simply do nothing.
    unknown.setBounds (0, 0, 100, 30); // nothing to lay out, nothing to fail
    unknown.setVertical (true);
    unknown.showValue (1.0f);
}

TEST_F (ButtonGroupTest, GroupsOfDifferentEditorsTakeConsecutiveIds)
{
    ChoiceProcessor otherProcessor;
    ButtonGroup first (processor.parameters, "band", "Band");
    ButtonGroup second (otherProcessor.parameters, "band", "Band");
    // IDs come from one counter for the whole process, so groups in separate processors never
    // share a radio group.
    EXPECT_EQ (buttonOf (second, 0).getRadioGroupId(), buttonOf (first, 0).getRadioGroupId() + 1);
}

TEST_F (ButtonGroupTest, StartsWithTheCurrentChoiceOn)
{
    // Plain value 2 selects High. The group reads the parameter when it is built.
    band.setValueNotifyingHost (band.convertTo0to1 (2.0f));
    ButtonGroup group (processor.parameters, "band", "Band");
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { false, false, true }));
}

TEST_F (ButtonGroupTest, ShowValueRoundsToAChoiceWithoutClicking)
{
    ButtonGroup group (processor.parameters, "band", "Band");
    HostRecorder host (band);

    struct ClickCounter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } clickCounter;

    for (int i = 0; i < 3; ++i)
        buttonOf (group, i).addListener (&clickCounter);

    struct Row
    {
        float plainValue;
        int onIndex; // -1: every button off
    };

    // Values round to the nearest choice: 1.4 goes to Mid, 1.6 and 2.4 to High, and -0.4 to Low.
    // Values of 3 and -1 match no choice, so every button turns off.
    const Row rows[] = { { 1.0f, 1 }, { 1.4f, 1 }, { 1.6f, 2 }, { 0.0f, 0 }, { -0.4f, 0 }, { 2.0f, 2 }, { 3.0f, -1 }, { -1.0f, -1 }, { 2.4f, 2 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.plainValue);
        group.showValue (row.plainValue);
        EXPECT_EQ (toggleStates (group), (std::vector<bool> { row.onIndex == 0, row.onIndex == 1, row.onIndex == 2 }));
    }

    // No click fired and the host heard nothing: showValue only sets the toggle states.
    EXPECT_EQ (clickCounter.clicks, 0);
    EXPECT_TRUE (host.events.empty()); // no click handler wrote the parameter

    for (int i = 0; i < 3; ++i)
        buttonOf (group, i).removeListener (&clickCounter);
}

TEST_F (ButtonGroupTest, FollowsTheParameterFromTheHost)
{
    ButtonGroup group (processor.parameters, "band", "Band");
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { true, false, false }));

    // A change made from the host reaches the group without any call to showValue.
    band.setValueNotifyingHost (band.convertTo0to1 (1.0f));
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { false, true, false }));
}

TEST_F (ButtonGroupTest, AClickIsOneCompleteGesture)
{
    ButtonGroup group (processor.parameters, "band", "Band");
    HostRecorder host (band);

    buttonOf (group, 2).triggerClick();
    dispatchMessages();

    // Choice 2 of 3 normalises to 2/2 = 1. The begin, value and end events all arrive within one
    // click.
    EXPECT_EQ (host.events, (std::vector<juce::String> { "begin", "value 1.000", "end" }));
    EXPECT_FLOAT_EQ (band.convertFrom0to1 (band.getValue()), 2.0f);
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { false, false, true }));

    // The button already on stays on and the host hears nothing.
    host.events.clear();
    // Clicking the button that is already on changes nothing. No gesture starts because the value
    // stays the same.
    buttonOf (group, 2).triggerClick();
    dispatchMessages();

    EXPECT_TRUE (host.events.empty());
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { false, false, true }));

    buttonOf (group, 0).triggerClick();
    dispatchMessages();
    // Low normalises to 0/2 = 0.
    EXPECT_EQ (host.events, (std::vector<juce::String> { "begin", "value 0.000", "end" }));
    EXPECT_EQ (toggleStates (group), (std::vector<bool> { true, false, false }));
}

TEST_F (ButtonGroupTest, HelpTextAndSkinReachEveryButton)
{
    ButtonGroup group (processor.parameters, "band", "Band");
    group.setHelpText ("Pick a band");
    EXPECT_EQ (group.getHelpText(), "Pick a band");

    TestArt art;
    // A two-frame strip is used: buttons that are on draw frame 1, and buttons that are off draw
    // frame 0.
    art.addJson ("common", commonJson()).addPicture ("button", makeStrip (2, 10, 10));
    group.setSkin (&art.build());
    group.setBounds (0, 0, 90, 30);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto& button = buttonOf (group, i);
        EXPECT_EQ (button.getHelpText(), "Pick a band");

        const auto image = paintToImage (button);
        EXPECT_EQ (frameAt (image, 2, 2), i == 0 ? 1 : 0); // Low is on
    }
}

TEST (ButtonGroupInEditor, TheHostLearnsTheParameterOfAnyPressedButton)
{
    // As the AAX wrapper makes its processors.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    ChoiceProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    const auto bandIndex = processor.parameters.getParameter ("band")->getParameterIndex();
    ASSERT_GE (bandIndex, 0);

    EditorBase editor (processor, ProductIdentity {}, 400, 300);
    ButtonGroup group (processor.parameters, "band", "Band");
    editor.addAndMakeVisible (group);

    // Each child button, not just the group, resolves to band's index through the editor.
    for (int i = 0; i < group.getNumChildComponents(); ++i)
        EXPECT_EQ (editor.getControlParameterIndex (*group.getChildComponent (i)), bandIndex) << i;

    // The group is detached from the editor before either is destroyed.
    editor.removeChildComponent (&group);
}

struct LayoutCase
{
    const char* name;
    int width, height;
    bool vertical;
    juce::Rectangle<int> expected[3];
};

// Rows print as their names in test output.
void PrintTo (const LayoutCase& row, std::ostream* os)
{
    *os << row.name;
}

class ButtonGroupLayout : public ButtonGroupTest,
                          public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P (ButtonGroupLayout, SharesTheRowOrColumn)
{
    const auto& row = GetParam();
    ButtonGroup group (processor.parameters, "band", "Band");
    group.setSize (row.width, row.height);
    // setVertical lays out straight away, so the sizes from setSize take effect without another
    // resize.
    group.setVertical (row.vertical); // lays out at once

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (buttonOf (group, i).getBounds(), row.expected[i]) << i;
}

// Cell edges fall at i*size/3, rounded down. For 100 that gives 0, 33 and 66, so widths of 33, 33
// and 34. For 32 it gives 0, 10 and 21, so widths of 10, 11 and 11. A shape taller than it is wide
// stacks even without the flag, while a square stays a row.
INSTANTIATE_TEST_SUITE_P (
    ButtonGroup,
    ButtonGroupLayout,
    ::testing::Values (LayoutCase { "row", 100, 30, false, { { 0, 0, 33, 30 }, { 33, 0, 33, 30 }, { 66, 0, 34, 30 } } },
                       LayoutCase { "verticalFlag", 100, 30, true, { { 0, 0, 100, 10 }, { 0, 10, 100, 10 }, { 0, 20, 100, 10 } } },
                       LayoutCase { "tallStacks", 30, 100, false, { { 0, 0, 30, 33 }, { 0, 33, 30, 33 }, { 0, 66, 30, 34 } } },
                       LayoutCase { "squareIsARow", 32, 32, false, { { 0, 0, 10, 32 }, { 10, 0, 11, 32 }, { 21, 0, 11, 32 } } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

} // namespace
} // namespace qz::test
