#pragma once

/** A bare X server (the tests' Xvfb) runs no window manager, so the atoms that one
    would have made do not exist, and JUCE's X11 code, which looks some of them up
    once, only if they exist, sends the server a null atom when it opens a window.
    Making them before JUCE starts (this runs before main) lets a real window open
    there. Does nothing without a display. Returns whether a display was prepared.
*/
bool prepareVirtualDisplayForWindows();
