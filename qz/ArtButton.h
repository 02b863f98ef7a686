#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz
{

struct Skin;

/** A text button drawn from the common "button" picture strip (frame 0 off, 1 on or
    pressed, 2 hovered while off when the strip has it), with its text in glyph art, or one
    frame of the "words" strip in place of the text.

    Without the button picture it is a plain text button drawn by the look and feel. Clicks,
    toggling and accessibility are the text button's own. Message thread only.
*/
class ArtButton : public juce::TextButton
{
public:
    /** The name is the component name, the button text, the title and the description. */
    explicit ArtButton (const juce::String& name);

    /** Art to draw from; null (the default) draws the plain text button. Not owned. */
    void setSkin (Skin* newSkin);

    /** Draws frame wordFrameIndex of a "words" strip of numWordFrames frames instead of the
        text; an index below 0 or a count of 0 or less brings the text back. */
    void setWord (int wordFrameIndex, int numWordFrames);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    Skin* skin = nullptr;
    int wordFrame = -1;
    int wordFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtButton)
};

} // namespace qz
