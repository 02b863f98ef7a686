#pragma once

#include <cstddef>

namespace tamsel::state
{
// The largest state block a load accepts. A save of the plug-in's own is 97 to 111
// bytes; this leaves room for what other versions may add, and bounds what a hostile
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
struct XmlLimits
{
    int maximumDepth = maximumStateNesting;
    int maximumNames = maximumStateNames;
    int maximumAttributes = maximumAttributesPerElement;
    int maximumReferences = maximumStateReferences;
};

enum class XmlVerdict
{
    plain,     // may be handed to JUCE's reader, which judges the grammar
    notAscii,  // a byte other than printable ASCII, tab, line feed or carriage return
    markup,    // "<!" or "<?" (but the declaration), '<' inside a tag, or an end tag with nothing open
    reference, // an '&' that does not begin one of XML's five entities or a reference to a character
    tooDeep,   // more elements open at once than the limit
    tooCostly  // more names, attributes on one element or references than the limits
};

// Whether the XML text of a state block (ending at numBytes or at the first zero byte)
// is what JUCE's XML writer writes, within the limits, in linear time without
// allocating. JUCE's writer turns every other character into a reference and writes no
// comment, DOCTYPE, CDATA or processing instruction. So: printable ASCII, tab, CR and
// LF only; white space and an optional "<?xml ...?>" first; after them no "<!" or "<?"
// and no '<' inside a tag or its quoted values; references only &amp; &lt; &gt; &quot;
// &apos; and references to characters (U+0001 to U+10FFFF without the surrogates) in
// at most 7 decimal or 6 hexadecimal digits. Whether the text is well-formed is left to
// JUCE's reader; the counts here never fall below what that reader makes of the text.
XmlVerdict checkStateXml (const char* text, size_t numBytes, const XmlLimits& limits = {}) noexcept;
} // namespace tamsel::state
