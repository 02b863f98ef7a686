#include "VirtualDisplay.h"
#include <X11/Xlib.h>

namespace
{
bool internWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    // The atoms JUCE takes only when they exist (window protocols and states).
    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL" };
    for (auto* name : names)
        XInternAtom (display, name, False);

    // Kept open for the life of the process: a bare server resets, forgetting every
    // atom, when its last client disconnects.
    XSync (display, False);
    return true;
}

// Before main, so before JUCE looks the atoms up.
const bool displayPrepared = internWindowManagerAtoms();
} // namespace

bool prepareVirtualDisplayForWindows() { return displayPrepared; }
