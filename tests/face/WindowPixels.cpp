/*
 * Reads back what a window shows in an area from the X server: syncs so earlier drawing has
 * arrived, fetches the area as a server image and copies it pixel by pixel into an RGB JUCE image.
 */
#include "WindowPixels.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::Image readWindowPixels (juce::Component& window, juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.isEmpty())
        return {};

    // Whatever the window's peer drew has reached the server once it answers us.
    XSync (display, False);
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getWindowHandle();
    juce::Image pixels;

    if (auto* image = XGetImage (display, handle, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                 (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        pixels = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (image, x, y);
                // Each channel is masked, then shifted down to eight bits: red from bits 16 to 23,
                // green from 8 to 15, blue from 0 to 7.
                pixels.setPixelAt (x, y, juce::Colour ((juce::uint8) ((p & image->red_mask) >> 16), (juce::uint8) ((p & image->green_mask) >> 8), (juce::uint8) (p & image->blue_mask)));
            }

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return pixels;
}
