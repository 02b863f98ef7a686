#pragma once

#include <cstddef>

namespace tamsel::state
{
// JUCE's XML reader, the value tree built from it and the element's destructor all
// recurse once per level of nesting, so a few hundred kilobytes of nested tags would
// overflow the stack of the host thread that loads a session. A saved state nests two
// levels deep; anything deeper than this is not ours and is refused before reading.
inline constexpr int maximumStateNesting = 256;

enum class XmlVerdict
{
    safe,        // JUCE's reader may read it: it parses it or refuses it without harm
    notUtf8,     // not valid shortest-form UTF-8
    declaration, // a <! declaration other than a comment or CDATA (a DOCTYPE above all)
    entity,      // an entity reference other than the five predefined ones or a valid character
    tooDeep,     // elements nested deeper than the limit
    neverEnds    // markup on which JUCE's reader loops for ever
};

// Reads the XML text of a state block (UTF-8, ending at numBytes or at a zero byte)
// the way JUCE 7.0.5's XmlDocument reads it, and judges whether handing it to that
// reader is safe. A save of ours never holds what is refused here: JUCE's reader
// expands entities from a DOCTYPE without end, decodes overlong and cut UTF-8
// sequences into markup (and past the end of the text), recurses once per level of
// nesting, and never finishes a processing instruction followed by text inside an
// element. It judges only this, not whether the text is well formed.
XmlVerdict checkStateXml (const char* text, size_t numBytes, int maximumDepth) noexcept;
} // namespace tamsel::state
