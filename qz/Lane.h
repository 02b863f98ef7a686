#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

namespace qz
{

struct Skin;

/** Shows a position from 0 to 1 as a horizontal bar inside a bezel, filled from the left
    or, in bipolar mode, from the centre, with up to four thin coloured markers across it.

    The bezel is the skin's "bezel" picture; without it the editor's panel picture is taken
    to carry the box, and without a panel a vector box is drawn. A click on the lane is
    swallowed. It describes itself as static text, "<title>: <spoken text>". Message thread
    only.
*/
class Lane : public juce::Component
{
public:
    /** A mark across the bar. */
    struct Marker
    {
        float position = 0.0f; // 0 to 1 along the bar
        juce::Colour colour;   // transparent black when cleared
        juce::String label;    // kept for the owner, never drawn
        bool shown = false;
    };

    static constexpr int numMarkers = 4;

    /** The title is set; the description stays empty until a spoken text arrives. */
    explicit Lane (const juce::String& title);

    /** Art to draw from; null (the default) draws the vector box. Not owned. */
    void setSkin (Skin* newSkin);

    /** Fill from the centre of the bar instead of from its left end. */
    void setBipolar (bool shouldBeBipolar);

    /** The colour of the filled part of the bar (the palette's accent by default). */
    void setFillColour (juce::Colour newFillColour);

    /** Shows a value, clamped to 0..1. A change below 0.002 without a spoken text is
        ignored; a non-empty spoken text becomes the description "<title>: <text>". */
    void setValue (float value, const juce::String& spokenText);

    /** Shows marker 0 to 3 at a position clamped to 0..1; any other index is ignored. */
    void setMarker (int index, float markerPosition, juce::Colour colour, const juce::String& label);

    /** Hides all four markers. */
    void clearMarkers();

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void paintBox (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    Skin* skin = nullptr;
    float position = 0.0f;
    bool bipolar = false;
    juce::Colour fillColour;
    std::array<Marker, numMarkers> markers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lane)
};

} // namespace qz
