#pragma once

#include <juce_graphics/juce_graphics.h>
#include <utility>
#include <vector>

namespace qz
{

/** The parsed JSON art descriptions (the catalogue's common.json first, the plug-in's
    art.json last), looked up by dotted path such as "layout.tab" or "glyphs.order".

    The last document that resolves the whole path wins; values are never merged across
    documents, so art.json overrides common.json entry by entry. A value type: copies
    share the parsed objects.
*/
struct ArtDescriptions
{
    /** The parsed files in the order in which they were added. */
    std::vector<juce::var> documents;

    /** Parses UTF-8 text of the given length in bytes and appends it when it is a JSON
        object; nothing for a null pointer, a length of 0 or less, or text that does not
        parse to an object. */
    void addJson (const char* utf8Text, int numBytes);

    /** The value at the dotted path in the last document that resolves it to a non-void
        value; a void var when none does. */
    juce::var lookup (const juce::String& path) const;

    /** "layout." + name as [x, y, width, height] when it resolves to an array of at least
        four elements; else the fallback. */
    juce::Rectangle<float> getLayoutRect (const juce::String& name, juce::Rectangle<float> fallback) const;

    /** True when "layout." + name resolves to an array of at least four elements. */
    bool hasLayoutRect (const juce::String& name) const;

    /** "frames." + name as an int of at least 1; the fallback, unchanged, when absent. */
    int getFrameCount (const juce::String& name, int fallback) const;

    /** "glyphs.order" as a string; the fallback when absent. */
    juce::String getGlyphOrder (const juce::String& fallback) const;

    /** "knob.startDegrees" and "knob.endDegrees" in radians, the end never below the
        start; the fallback when either is absent. */
    std::pair<float, float> getKnobAngles (std::pair<float, float> fallback) const;

    /** "design.width" and "design.height" as ints; the fallback when either is absent. */
    std::pair<int, int> getDesignSize (std::pair<int, int> fallback) const;
};

} // namespace qz
