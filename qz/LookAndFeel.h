#pragma once

#include "qz/Art.h"
#include "qz/Palette.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace qz
{
/** The framework's look and feel: the palette's colour table, and knobs, buttons and
    toggles drawn from the skin's art where it has the picture, else in a flat vector look.

    Each editor owns one pointed at its skin and installs it on itself, so every child
    without a look and feel of its own draws from here; the about panel owns one without a
    skin. The owner keeps the skin alive while this is installed and detaches it from its
    components before destroying it.

    Slider properties read by drawRotarySlider: "qzKnobArt" (the knob picture's name,
    default "knob") and "qzKnobMargin" (inset in pixels on every side, default 6).
*/
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    /** The art to draw from; not owned. Null draws everything in the vector look. */
    Skin* skin = nullptr;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Keeps a menu opened from inside a plug-in editor inside that editor's window. */
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;

    /** Shows a combo box's list from its first item when the whole list fits in the editor,
        instead of scrolling it to the selected item. */
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    /** The measures of the vector knob drawn in a knob area (the slider's area less its
        margin), in the area's coordinates. */
    struct VectorKnobGeometry
    {
        juce::Point<float> centre;
        float radius = 0;        // half the smaller side of the knob area
        float strokeWidth = 0;   // track and value arc
        float trackRadius = 0;   // the arcs' centre line
        float bodyRadius = 0;    // the filled disc
        float pointerWidth = 0;
        float pointerLength = 0; // from 4 pixels inside the body's rim towards the centre
        bool drawsPointer = false; // only a body wider than the pointer's inset has one
    };

    static VectorKnobGeometry getVectorKnobGeometry (juce::Rectangle<float> knobArea);

    /** The frame of a button strip of frameCount frames: 1 when pressed or toggled on,
        else 0, or 2 for a hovered button when the strip has a third frame. */
    static int pickButtonFrame (int frameCount, bool isOn, bool isHighlighted);

    /** The frame of a toggle strip: 1 when on, else 0, within the strip. */
    static int pickToggleFrame (int frameCount, bool isOn);

    /** The frame of a knob strip at the proportional position (0 to 1). */
    static int pickKnobFrame (int frameCount, float sliderPos);

private:
    void drawKnobFocusRing (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider);
    void drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> knobArea, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, bool isEnabled);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace qz
