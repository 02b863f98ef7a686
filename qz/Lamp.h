#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz
{

struct Skin;

/** A small state display: off (0) or one of three lit states (1, 2, 3; any other value
    draws as 3).

    With art it draws one frame of the common "lamp" picture strip; without, a disc in the
    state's palette colour with a glow when lit and a dark rim. Clicks pass through it to
    whatever lies behind. It describes itself to assistive technology as static text,
    "<title>: <state text>" or "<title>: off". Message thread only.
*/
class Lamp : public juce::Component
{
public:
    /** The name becomes the title; the description starts as "<name>: off". */
    explicit Lamp (const juce::String& name);

    /** Art to draw from; null (the default) draws the vector lamp. Not owned. */
    void setSkin (Skin* newSkin);

    /** Shows a new state. An empty state text reads as "off", whatever the state. Repaints
        and notifies assistive technology only when the state or the description changes. */
    void setState (int newState, const juce::String& stateText);

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    /** Tells assistive technology that the state changed; called by setState after the
        description is updated. */
    virtual void announceStateChange();

private:
    void paintVector (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    Skin* skin = nullptr;
    int state = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};

} // namespace qz
