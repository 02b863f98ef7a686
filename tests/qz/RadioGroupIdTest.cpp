// The radio group counter is process-wide and never reset, so the first ID of the process
// can only be seen in a process of its own: this executable holds just this test.

#include "WidgetTestSupport.h"
#include "qz/ButtonGroup.h"

namespace qz::test
{
namespace
{

int radioIdOf (ButtonGroup& group)
{
    return dynamic_cast<juce::Button&> (*group.getChildComponent (0)).getRadioGroupId();
}

TEST (RadioGroupId, FirstGroupOfTheProcessTakes39680AndEachNextOneMore)
{
    ChoiceProcessor firstEditorsProcessor, secondEditorsProcessor;

    ButtonGroup first (firstEditorsProcessor.parameters, "band", "Band");
    EXPECT_EQ (radioIdOf (first), 39680);

    ButtonGroup unknown (secondEditorsProcessor.parameters, "nonsense", "Nothing"); // takes none
    ButtonGroup second (secondEditorsProcessor.parameters, "band", "Band");
    EXPECT_EQ (radioIdOf (second), 39681);

    ButtonGroup noStrings (firstEditorsProcessor.parameters, "gain", "Gain"); // takes one
    EXPECT_EQ (nextRadioGroupId(), 39683);
}

} // namespace
} // namespace qz::test
