#pragma once

#include <string>
#include <string_view>

namespace tamsel::render
{
// Text from outside (a file name, a chunk ID, a typed argument) as it may be shown on a
// terminal. Control characters (C0, DEL and C1), which could move the cursor, retitle
// the window or start a new line, and bytes that are not UTF-8 are written as \xNN, one
// per byte; everything else is kept, so a name reads as the user typed it. Text that is
// already printable comes back unchanged.
std::string printable (std::string_view utf8);
} // namespace tamsel::render
