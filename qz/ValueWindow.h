#pragma once

#include "qz/Art.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace qz
{
/** A readout of one short text, as a rule a parameter's value: glyph art over a bezel
    picture, or a vector box and the plain font where the art is missing. Assistive
    technology reads it as its title, ": " and the text.
*/
class ValueWindow : public juce::Component
{
public:
    explicit ValueWindow (const juce::String& title);

    /** Where the bezel, panel and glyph pictures come from; null draws the vector box and
        the plain font. Not owned. */
    void setSkin (Skin* newSkin);

    /** Shows text; the description becomes title + ": " + spokenText, or + text when
        spokenText is empty. Unchanged text and description change nothing. */
    void setText (const juce::String& newText, const juce::String& spokenText);

    /** Draws the text in the secondary colour (font fallback only). */
    void setDimmed (bool shouldBeDimmed);

    const juce::String& getText() const noexcept { return text; }
    bool isDimmed() const noexcept { return dimmed; }

    /** Where the text line goes inside bounds: 62 % of the height, centred vertically,
        inset by 6 % of the width on both sides. */
    juce::Rectangle<float> getTextArea (juce::Rectangle<float> bounds) const;

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    /** Tells assistive technology that the value changed; called by setText after the
        description is updated. */
    virtual void announceValueChange();

private:
    Skin* skin = nullptr;
    juce::String text;
    float textHeightFraction = 0.62f;
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueWindow)
};
} // namespace qz
