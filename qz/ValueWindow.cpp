/*
 * A read-only value display that draws the bezel picture stretched over its bounds, else a rounded
 * dark box unless panel art is present, then its text through drawGlyphText. setText keeps the
 * accessible description as the title, a colon and the spoken text (or the shown text), and
 * announces each change as a value change.
 */
#include "qz/ValueWindow.h"
#include "qz/Palette.h"

namespace qz
{
ValueWindow::ValueWindow (const juce::String& title)
{
    setTitle (title);
    // The window itself takes clicks; its children never do.
    setInterceptsMouseClicks (true, false);
}

void ValueWindow::setSkin (Skin* newSkin)
{
    skin = newSkin;
    repaint();
}

void ValueWindow::setText (const juce::String& newText, const juce::String& spokenText)
{
    const auto newDescription = getTitle() + ": " + (spokenText.isNotEmpty() ? spokenText : newText);

    // An update changing neither the text nor the description sends no accessibility event and no
    // repaint; a change of spoken text alone still announces.
    if (newText == text && newDescription == getDescription())
        return;

    text = newText;
    setDescription (newDescription);
    announceValueChange();
    repaint();
}

void ValueWindow::announceValueChange()
{
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void ValueWindow::setDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

juce::Rectangle<float> ValueWindow::getTextArea (juce::Rectangle<float> bounds) const
{
    // With a fraction of 0.5 and bounds of 100 by 40 at the origin, the area starts at (6, 10) and
    // is 88 by 20.
    const auto f = textHeightFraction;
    return { bounds.getX() + 0.06f * bounds.getWidth(),
             bounds.getY() + (1.0f - f) * bounds.getHeight() / 2.0f,
             juce::jmax (0.0f, 0.88f * bounds.getWidth()),
             juce::jmax (0.0f, f * bounds.getHeight()) };
}

void ValueWindow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto imageScale = skin != nullptr ? skin->getImageScale (g) : 1.0f;
    bool bezelDrawn = false;

    // Empty bounds skip the bezel and fall through to the plain box.
    if (skin != nullptr && skin->bezel != nullptr && bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        const auto& bezel = skin->bezel->getImageForScale (imageScale);

        if (bezel.isValid())
        {
            g.drawImage (bezel, bounds, juce::RectanglePlacement::stretchToFit, false);
            bezelDrawn = true;
        }
    }

    // On panel art the text stands directly on the panel.
    const auto onPanelArt = skin != nullptr && skin->panel != nullptr && skin->panel->maxScale > 0;

    // The plain box is drawn only when neither a bezel picture nor panel art shows.
    if (! bezelDrawn && ! onPanelArt)
    {
        g.setColour (Palette::background.darker (0.4f));
        g.fillRoundedRectangle (bounds, 4.0f);
        g.setColour (Palette::outline);
        // Inset by half a pixel so the one-pixel outline lies inside the bounds; jmax keeps the
        // size from going negative.
        g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                juce::jmax (0.0f, bounds.getHeight() - 1.0f),
                                4.0f, 1.0f);
    }

    if (text.isEmpty())
        return;

    // drawGlyphText needs a skin reference, so a window without one draws through this empty skin.
    const Skin emptySkin; // no glyph sheet: the plain font
    drawGlyphText (g, skin != nullptr ? *skin : emptySkin, text, getTextArea (bounds), juce::Justification::centred,
                   imageScale, dimmed ? Palette::textDim : Palette::text);
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}
} // namespace qz
