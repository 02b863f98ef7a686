// Selector: stepping on a click in click mode 1, presses that go to the combo box, and the
// frame of its strip for the selected item.

#include "WidgetTestSupport.h"
#include "qz/Palette.h"
#include "qz/Selector.h"

namespace qz::test
{
namespace
{

juce::MouseEvent pressOn (juce::Component& component, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre (5.0f, 5.0f);

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, centre, now, 1, false);
}

struct PressCase
{
    const char* name;
    int clickMode;
    bool rightButton;
    int numItems;
    int selectedBefore; // -1: nothing selected
    int selectedAfter;
    bool notified;     // listeners ran before the press returned
    bool popupOpening; // the press went to the combo box
};

// Rows print as their names in test output.
void PrintTo (const PressCase& row, std::ostream* os)
{
    *os << row.name;
}

class SelectorPress : public ::testing::TestWithParam<PressCase>
{
};

TEST_P (SelectorPress, StepsOrLeavesThePressToTheComboBox)
{
    const auto& row = GetParam();
    Selector selector ("Mode", row.clickMode);
    selector.setSize (60, 20);

    for (int i = 0; i < row.numItems; ++i)
        selector.addItem ("Item " + juce::String (i + 1), i + 1);

    if (row.selectedBefore >= 0)
        selector.setSelectedItemIndex (row.selectedBefore, juce::dontSendNotification);

    struct Listener : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++calls; }
        int calls = 0;
    } listener;

    int onChangeCalls = 0;
    selector.addListener (&listener);
    selector.onChange = [&onChangeCalls] { ++onChangeCalls; };

    const auto modifiers = row.rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    selector.mouseDown (pressOn (selector, juce::ModifierKeys (modifiers)));

    EXPECT_EQ (selector.getSelectedItemIndex(), row.selectedAfter);
    EXPECT_EQ (listener.calls, row.notified ? 1 : 0);
    EXPECT_EQ (onChangeCalls, row.notified ? 1 : 0);
    EXPECT_EQ (selector.isPopupActive(), row.popupOpening);

    selector.removeListener (&listener);

    // The combo box's press starts the desktop's drag auto-repeat timer, which the mouse-up
    // of a real click stops; left running, it could post to a message queue that is gone.
    juce::Desktop::getInstance().beginDragAutoRepeat (0);
}

INSTANTIATE_TEST_SUITE_P (
    Selector,
    SelectorPress,
    ::testing::Values (PressCase { "lastWrapsToFirst", 1, false, 3, 2, 0, true, false },
                       PressCase { "firstStepsToSecond", 1, false, 3, 0, 1, true, false },
                       PressCase { "nothingSelectedPicksFirst", 1, false, 3, -1, 0, true, false },
                       PressCase { "singleItemReselectsItself", 1, false, 1, 0, 0, false, false },
                       PressCase { "rightPressLeavesSelection", 1, true, 3, 2, 2, false, false },
                       PressCase { "emptyBoxGoesToComboBox", 1, false, 0, -1, -1, false, true },
                       PressCase { "otherModeOpensPopup", 0, false, 3, 2, 2, false, true },
                       PressCase { "modeTwoOpensPopup", 2, false, 3, 2, 2, false, true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (Selector, NameIsTitleAndDescription)
{
    Selector selector ("Mode", 1);
    EXPECT_EQ (selector.getName(), "");
    EXPECT_EQ (selector.getTitle(), "Mode");
    EXPECT_EQ (selector.getDescription(), "Mode");
}

struct FrameCase
{
    const char* name;
    const char* artName;
    const char* artJson; // frames override, or empty
    int stripCells;      // frames in the picture
    int numItems;
    int selected;     // -1: nothing selected
    int expectedCell; // cell seen a quarter of the way across; -1: the plain combo box
};

// Rows print as their names in test output.
void PrintTo (const FrameCase& row, std::ostream* os)
{
    *os << row.name;
}

class SelectorFrames : public ::testing::TestWithParam<FrameCase>
{
};

// Sampled a quarter of the way across, every row would show another cell had the frame
// count come from the wrong place.
TEST_P (SelectorFrames, DrawsTheSelectedItemsFrame)
{
    const auto& row = GetParam();
    TestArt art;
    art.addJson ("common", commonJson()).addPicture (row.artName, makeStrip (row.stripCells, 10, 10));

    if (juce::String (row.artJson).isNotEmpty())
        art.addJson ("art", row.artJson);

    Selector selector ("Mode", 1);
    selector.setSize (40, 20);

    for (int i = 0; i < row.numItems; ++i)
        selector.addItem ("Item " + juce::String (i + 1), i + 1);

    if (row.selected >= 0)
        selector.setSelectedItemIndex (row.selected, juce::dontSendNotification);

    selector.setSkin (&art.build(), row.artName);
    ASSERT_TRUE (selector.hasArt());

    const auto image = paintToImage (selector);
    SaveOnFailure save { image, juce::String ("selector-frame-") + row.name + ".png" };
    EXPECT_EQ (frameAt (image, 10, 10), row.expectedCell);
}

INSTANTIATE_TEST_SUITE_P (
    Selector,
    SelectorFrames,
    ::testing::Values (FrameCase { "noFramesEntryCountsItems", "dial", "", 5, 5, 1, 1 },
                       FrameCase { "defaultNameTakesCommonThree", "selector", "", 3, 5, 1, 1 },
                       FrameCase { "selectionBeyondStripShowsLast", "selector", "", 3, 5, 4, 2 },
                       FrameCase { "nothingSelectedShowsFirst", "selector", "", 3, 5, -1, 0 },
                       FrameCase { "entryOfZeroIsOneFrame", "dial", R"({ "frames": { "dial": 0 } })", 2, 2, 1, 0 },
                       FrameCase { "emptyBoxIsOneFrame", "dial", "", 2, 0, -1, 0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (Selector, ArtHidesTheBoxTextAndMissingArtShowsIt)
{
    TestArt art;
    art.addJson ("common", commonJson()).addPicture ("selector", makeStrip (3, 10, 10));
    auto& skin = art.build();

    struct Row
    {
        const char* name;
        Skin* skin;
        const char* artName;
        bool hasArt;
    };

    const Row rows[] = { { "art", &skin, "selector", true },
                         { "artNameNotInStore", &skin, "dial", false },
                         { "noSkin", nullptr, "selector", false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Selector selector ("Mode", 1);
        selector.setSize (40, 20);
        selector.addItem ("One", 1);
        selector.setSelectedItemIndex (0, juce::dontSendNotification);
        selector.setSkin (row.skin, row.artName);

        EXPECT_EQ (selector.hasArt(), row.hasArt);
        EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId),
                   row.hasArt ? juce::Colours::transparentBlack : Palette::text);

        // Without art the combo box draws itself: no cell of the strip anywhere.
        const auto image = paintToImage (selector);
        SaveOnFailure save { image, juce::String ("selector-look-") + row.name + ".png" };
        EXPECT_EQ (frameAt (image, 20, 10) >= 0, row.hasArt);
    }
}

} // namespace
} // namespace qz::test
