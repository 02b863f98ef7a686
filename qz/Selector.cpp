/*
 * Shows a combo box's selection as one frame of a picture strip from the skin, and in click mode 1
 * steps the selection on a left press instead of opening the popup. setSkin stores the skin and
 * art name and hides the box's own text when art is found. paint looks the picture up again
 * through findArt on every call, so no picture is cached between paints.
 */
#include "qz/Selector.h"
#include "qz/ArtStore.h"
#include "qz/Palette.h"
#include "qz/Skin.h"

namespace qz
{

// The component name is left empty; the given name goes to the title and the description instead.
Selector::Selector (const juce::String& name, int clickModeToUse)
    : juce::ComboBox (juce::String()),
      clickMode (clickModeToUse)
{
    setTitle (name);
    setDescription (name);
}

void Selector::setSkin (Skin* newSkin, const juce::String& newArtName)
{
    skin = newSkin;
    artName = newArtName;

    // With art the picture alone shows the selection.
    setColour (juce::ComboBox::textColourId, hasArt() ? juce::Colours::transparentBlack : Palette::text);
    repaint();
}

ArtImage* Selector::findArt() const
{
    if (skin == nullptr || skin->store == nullptr)
        return nullptr;

    auto* image = skin->store->findImage (artName);
    return image != nullptr && image->maxScale > 0 ? image : nullptr;
}

bool Selector::hasArt() const
{
    return findArt() != nullptr;
}

void Selector::paint (juce::Graphics& g)
{
    if (auto* art = findArt())
    {
        const auto frames = skin->descriptions.lookup ("frames." + artName);
        // The count comes from "frames." plus the art name, else the item count, and is at least
        // 1. With 3 frames and item 5 selected the frame is 2; with nothing selected (-1) it is 0.
        const auto numFrames = juce::jmax (1, frames.isVoid() ? getNumItems() : static_cast<int> (frames));
        const auto frame = juce::jmin (numFrames - 1, juce::jmax (0, getSelectedItemIndex()));

        // If drawFrame draws nothing, the combo box paints itself as usual.
        if (art->drawFrame (g, getLocalBounds().toFloat(), skin->getImageScale (g), frame, numFrames))
            return;
    }

    juce::ComboBox::paint (g);
}

void Selector::mouseDown (const juce::MouseEvent& e)
{
    const auto numItems = getNumItems();

    if (clickMode == 1 && ! e.mods.isRightButtonDown() && numItems > 0)
    {
        // Synchronous, so the listeners have run when the press returns; -1 (nothing
        // selected) steps to the first item.
        setSelectedItemIndex ((getSelectedItemIndex() + 1) % numItems, juce::sendNotificationSync);
        return;
    }

    juce::ComboBox::mouseDown (e);
}

} // namespace qz
