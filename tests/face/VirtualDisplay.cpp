#include "VirtualDisplay.h"
#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
VirtualDisplay internWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return VirtualDisplay::none;

    // A server that is still starting, or busy with many test processes, may need a moment.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 20 && display == nullptr; ++attempt)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    if (display == nullptr)
        return VirtualDisplay::failed;

    // The atoms JUCE takes only when they exist (window protocols and states).
    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL" };
    for (auto* name : names)
        XInternAtom (display, name, False);

    // Kept open for the life of the process: a bare server resets, forgetting every
    // atom, when its last client disconnects.
    XSync (display, False);
    return VirtualDisplay::ready;
}

// Before main, so before JUCE looks the atoms up.
const VirtualDisplay displayState = internWindowManagerAtoms();
} // namespace

VirtualDisplay prepareVirtualDisplayForWindows() { return displayState; }
