#pragma once

#include <cstddef>

namespace tamsel::state
{
// JUCE's XML reader, the value tree built from it and the element's destructor all
// recurse once per level of nesting, so a few hundred kilobytes of nested tags would
// overflow the stack of the host thread that loads a session. A saved state nests two
// levels deep; anything deeper than this is not ours and is refused before reading.
inline constexpr int maximumStateNesting = 256;

// True when the XML text (UTF-8, ending at numBytes or at a zero byte) opens no more
// than maximumDepth elements inside one another. Comments, CDATA, declarations and
// quoted attribute values are skipped; it judges nesting only, not well-formedness.
bool xmlNestsWithin (const char* text, size_t numBytes, int maximumDepth) noexcept;
} // namespace tamsel::state
