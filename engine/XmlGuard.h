#pragma once

#include <cstddef>

namespace tamsel::state
{
// The largest state block a load accepts. A save of the plug-in's own is 98 bytes;
// this leaves room for what other versions may add, and bounds what a hostile
// session can make the host read.
inline constexpr int maximumStateBlockBytes = 64 * 1024;

// The XML reader and the value tree built from its result recurse once per level of
// nesting, and an element added or dropped is told to each of its descendants, so
// deep nesting can overflow the stack of the host thread that loads a session and
// costs the depth times the number of elements. A save opens two elements at once;
// more open at once than this is not ours.
inline constexpr int maximumStateNesting = 16;

// A reference in a value is appended to the value read so far, which is copied whole
// each time: the cost grows with the references times the value's length. A save
// holds none.
inline constexpr int maximumStateReferences = 256;

// Element and attribute names are kept in one sorted pool of names, and the writer
// looks each attribute up among those of its element: both grow faster than the
// number of names. A save holds two elements with two attributes between them.
inline constexpr int maximumStateNames = 1024;
inline constexpr int maximumAttributesPerElement = 32;

// The limits a check applies; tests lower them to find where a count is taken.
// Depth and attributes per element are never more than the constants above.
struct XmlLimits
{
    int maximumDepth = maximumStateNesting;
    int maximumNames = maximumStateNames;
    int maximumAttributes = maximumAttributesPerElement;
    int maximumReferences = maximumStateReferences;
};

enum class XmlVerdict
{
    plain,                 // well-formed plain XML within the limits
    notUtf8,               // text, a value or a comment that is not valid shortest-form UTF-8
    malformed,             // not well-formed XML, or a byte beyond ASCII in markup
    declaration,           // a DOCTYPE or other <! declaration, or a CDATA section
    processingInstruction, // a <? ... ?> other than the XML declaration at the start
    reference,             // an entity other than XML's five, or a reference to no character
    tooDeep,               // more elements open at once than the limit
    tooCostly,             // more names, attributes on one element or references than the limits
    attributeTwice         // one element holding an attribute twice
};

// Judges the XML text of a state block (ending at numBytes or at the first zero byte)
// in one pass, in time linear in its length and without allocating. Plain means: valid
// UTF-8; an optional XML declaration at the very start; then one element, with
// comments and white space around it; elements with ASCII names and attributes; text;
// comments; and as references only &amp; &lt; &gt; &quot; &apos; and numeric references
// to characters (U+0001 to U+10FFFF without the surrogates) in at most 7 decimal or 6
// hexadecimal digits. Every save of ours is plain; only plain text is read further.
XmlVerdict checkStateXml (const char* text, size_t numBytes, const XmlLimits& limits = {}) noexcept;
} // namespace tamsel::state
