#pragma once

#include <cstddef>

namespace tamsel::state
{
// The largest state block a load accepts. A save of the plug-in's own is 98 bytes;
// this leaves room for what other versions may add, and bounds what a hostile
// session can make the host read.
inline constexpr int maximumStateBlockBytes = 64 * 1024;

// JUCE's XML reader, the value tree built from it and the element's destructor all
// recurse once per level of nesting, so a few hundred kilobytes of nested tags would
// overflow the stack of the host thread that loads a session, and every element that
// the value tree adds or drops tells each of its descendants, so the cost grows with
// the depth times the number of elements. A saved state nests two levels deep;
// anything deeper than this is not ours and is refused before reading.
inline constexpr int maximumStateNesting = 16;

// JUCE's reader builds an attribute value by appending each reference, and each run
// of text between them, to a string that it measures and copies whole every time, so
// a value's cost grows with its references times its length. A save holds none.
inline constexpr int maximumStateReferences = 256;

// Every element and attribute name goes into JUCE's shared pool of names, a sorted
// array that each new name is inserted into; and writing an element looks up every
// attribute among those already written. A save holds two elements with two
// attributes between them.
inline constexpr int maximumStateNames = 1024;
inline constexpr int maximumAttributesPerElement = 32;

enum class XmlVerdict
{
    safe,        // JUCE's reader may read it: it parses it or refuses it without harm
    notUtf8,     // not valid shortest-form UTF-8
    declaration, // a <! declaration other than a comment or CDATA (a DOCTYPE above all)
    entity,      // an entity reference other than the five predefined ones or a valid character
    tooDeep,     // elements nested deeper than the limit
    neverEnds,   // markup on which JUCE's reader loops for ever
    tooCostly    // more references, names or attributes on one element than the limits above
};

// Reads the XML text of a state block (UTF-8, ending at numBytes or at a zero byte)
// the way JUCE 7.0.5's XmlDocument reads it, and judges whether handing it to that
// reader is safe. A save of ours never holds what is refused here: JUCE's reader
// expands entities from a DOCTYPE without end, decodes overlong and cut UTF-8
// sequences into markup (and past the end of the text), recurses once per level of
// nesting, never finishes a processing instruction followed by text inside an
// element, and takes time that grows faster than the text for the costs counted
// above. It judges only this, not whether the text is well formed.
XmlVerdict checkStateXml (const char* text, size_t numBytes, int maximumDepth) noexcept;
} // namespace tamsel::state
