#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz
{
/** An inert child an editor can keep hidden: invisible from construction, draws nothing,
    lets every mouse event through and stays out of the accessibility tree. */
class DevReadout : public juce::Component
{
public:
    DevReadout();

    void paint (juce::Graphics&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevReadout)
};
} // namespace qz
