#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a window on the virtual display shows in an area of it (in the window's own
    pixels, at a scale of 1), read back from the X server: the pixels the user sees, after
    the repaints that reached the screen, not a fresh paint of the component. An invalid
    image when the area cannot be read. */
juce::Image readWindowPixels (juce::Component& window, juce::Rectangle<int> area);
