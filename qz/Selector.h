#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz
{

struct ArtImage;
struct Skin;

/** A combo box that shows its selected item as one frame of a picture strip and that, in
    click mode 1, steps to the next item on a left press instead of opening its popup.

    Everything else (items, keys, popup, listeners, accessibility) is the combo box's own.
    Without art it is drawn as a plain combo box by the look and feel. Message thread only.
*/
class Selector : public juce::ComboBox
{
public:
    /** The name becomes the title and the description. Click mode 1 steps through the
        items on a click; any other value opens the popup as usual. */
    Selector (const juce::String& name, int clickMode);

    /** Art to draw from (not owned) and the name of the picture strip, which also names
        its frame count under "frames.". With art the box's own text is made invisible. */
    void setSkin (Skin* newSkin, const juce::String& newArtName);

    /** True when the skin's store holds a picture of the art name with a density. */
    bool hasArt() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    /** The art-name picture when hasArt(), else null. */
    ArtImage* findArt() const;

    Skin* skin = nullptr;
    juce::String artName { "selector" };
    int clickMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};

} // namespace qz
