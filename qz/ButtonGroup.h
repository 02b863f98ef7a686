#pragma once

#include "qz/ArtButton.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace qz
{

struct Skin;

/** The next JUCE radio group ID of the process: 39680 (0x9B00) on the first call, one more
    on every further call, from any thread. Every button group of every editor takes its
    own from here, so no two groups in one process share an ID. */
int nextRadioGroupId();

/** A row or column of art buttons bound to a choice parameter: one radio button per
    choice, the button of the current choice on, and a click on an off button sets the
    parameter to that choice as one complete host gesture (begin, value, end).

    A parameter ID that the state does not know gives an empty group. The buttons draw as
    plain text buttons until the owner hands the group a skin. Message thread only.
*/
class ButtonGroup : public juce::Component
{
public:
    ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name);
    ~ButtonGroup() override;

    /** Stacks the buttons from the top down (a group taller than wide stacks anyway), and
        lays them out again at once. */
    void setVertical (bool shouldBeVertical);

    /** Gives every button the skin (not owned). */
    void setSkin (Skin* newSkin);

    /** Sets the help text of the group and of every button. */
    void setHelpText (const juce::String& newHelpText);

    /** Turns on the button of the choice nearest the parameter's plain value and every other
        off, without notifying anyone; a value outside the choices turns every button off. */
    void showValue (float plainValue);

    void resized() override;

private:
    void onChoiceClick (int choiceIndex);
    void onChoiceParameterChange (float plainValue);

    juce::RangedAudioParameter* parameter = nullptr;
    juce::OwnedArray<ArtButton> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonGroup)
};

} // namespace qz
