/*
 * Draws a text button from the skin's "button" strip, and uses the plain text button whenever the
 * skin or its button picture is missing. The frame count comes from "frames.button" and defaults
 * to two. Over the frame it draws one frame of the "words" strip chosen by setWord, or else the
 * button text in glyph art. setSkin and setWord only store their values and repaint.
 */
#include "qz/ArtButton.h"
#include "qz/GlyphText.h"
#include "qz/Palette.h"
#include "qz/Skin.h"

namespace qz
{

ArtButton::ArtButton (const juce::String& name)
    : juce::TextButton (name)
{
    setTitle (name);
    setDescription (name);
}

void ArtButton::setSkin (Skin* newSkin)
{
    skin = newSkin;
    repaint();
}

void ArtButton::setWord (int wordFrameIndex, int numWordFrames)
{
    wordFrame = wordFrameIndex;
    wordFrames = numWordFrames;
    repaint();
}

void ArtButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (skin == nullptr || skin->button == nullptr || skin->button->maxScale <= 0)
    {
        juce::TextButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto bounds = getLocalBounds().toFloat();
    const auto imageScale = skin->getImageScale (g);

    const auto frames = skin->descriptions.lookup ("frames.button");
    // An absent entry means two frames, and an entry of 0 or below is treated as one.
    const auto numFrames = frames.isVoid() ? 2 : juce::jmax (1, static_cast<int> (frames));

    // Frame 0 off, 1 on or pressed, 2 the hover look of an off button (three-frame strips).
    auto frame = (shouldDrawButtonAsDown || getToggleState()) ? 1 : 0;

    // The hover frame is used only by strips of three or more frames; a hovered off button on a
    // two-frame strip stays on frame 0.
    if (numFrames > 2 && shouldDrawButtonAsHighlighted && frame == 0)
        frame = 2;

    // Clamping makes a one-frame strip draw frame 0 for the on state as well.
    skin->button->drawFrame (g, bounds, imageScale, juce::jmin (numFrames - 1, frame), numFrames);

    if (wordFrame >= 0 && wordFrames > 0)
    {
        // When the words strip is missing or has no density, the text is drawn instead.
        if (auto* words = skin->findImage ("words"); words != nullptr && words->maxScale > 0)
        {
            words->drawFrame (g, bounds, imageScale, wordFrame, wordFrames);
            return;
        }
    }

    // The text sits in the middle 80 % of the width and 40 % of the height.
    const juce::Rectangle<float> textArea (bounds.getX() + 0.1f * bounds.getWidth(),
                                           bounds.getY() + 0.3f * bounds.getHeight(),
                                           juce::jmax (0.0f, 0.8f * bounds.getWidth()),
                                           juce::jmax (0.0f, 0.4f * bounds.getHeight()));

    // For a 100 by 40 button the text goes in the 80 by 16 box at (10, 12).
    drawGlyphText (g, *skin, getButtonText(), textArea, juce::Justification::centred, imageScale,
                   getToggleState() ? Palette::background : Palette::text);
}

} // namespace qz
