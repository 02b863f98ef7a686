#pragma once

/** A bare X server (the tests' Xvfb) runs no window manager, so the atoms that one
    would have made do not exist, and JUCE's X11 code, which looks some of them up
    once, only if they exist, sends the server a null atom when it opens a window.
    Making them before JUCE starts (this runs before main) lets a real window open
    there.
*/
enum class VirtualDisplay
{
    none,     // no DISPLAY: window tests cannot run here
    ready,    // the display is open and prepared
    failed    // DISPLAY is set but the server could not be reached
};

VirtualDisplay prepareVirtualDisplayForWindows();
