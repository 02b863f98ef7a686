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

/** In a window test: skipped where there is no display, failed where DISPLAY is set but
    its server cannot be reached. */
#define TAMSEL_NEED_VIRTUAL_DISPLAY()                                                                          \
    do                                                                                                         \
    {                                                                                                          \
        const auto tamselDisplay = prepareVirtualDisplayForWindows();                                          \
        if (tamselDisplay == VirtualDisplay::none)                                                             \
            GTEST_SKIP() << "needs a display: run under xvfb-run (tools/test.sh does)";                        \
        ASSERT_EQ (tamselDisplay, VirtualDisplay::ready) << "DISPLAY is set but its server cannot be reached"; \
    } while (false)
