/*
 * Keeps the parsed JSON documents in the order they were added and resolves dotted paths against
 * them, newest first, through lookup. Each typed getter goes through lookup and returns its
 * fallback when the path is void. getLayoutRect and hasLayoutRect share one shape test, so a
 * rectangle is used exactly when hasLayoutRect says there is one. Knob angles are stored in
 * degrees and converted to radians here.
 */
#include "ArtDescriptions.h"

namespace qz
{

namespace
{
// Degrees to radians: 90 degrees becomes about 1.5708.
constexpr float radiansPerDegree = 0.017453292f;

bool isRectangle (const juce::var& value)
{
    // Elements past the fourth are ignored.
    return value.isArray() && value.size() >= 4;
}

// One document's value at the path, void when a step fails.
juce::var resolve (const juce::var& document, const juce::StringArray& tokens)
{
    auto value = document;

    for (const auto& token : tokens)
    {
        auto* object = value.getDynamicObject();

        // No object has an empty key, and an empty Identifier is not allowed.
        if (object == nullptr || token.isEmpty() || ! object->hasProperty (token))
            return {};

        // When the value reached is an array or a number, the next step has no object and the path
        // fails; for example, "layout.tab.x" where tab is an array gives void.
        value = object->getProperty (token);
    }

    return value;
}
} // namespace

void ArtDescriptions::addJson (const char* utf8Text, int numBytes)
{
    // An empty or missing buffer adds nothing.
    if (utf8Text == nullptr || numBytes <= 0)
        return;

    // Bounded by bytes: the resources carry no terminating NUL.
    auto parsed = juce::JSON::parse (juce::String::fromUTF8 (utf8Text, numBytes));

    // A top-level array or scalar is dropped, so every kept document is an object.
    if (parsed.isObject())
        documents.push_back (std::move (parsed));
}

juce::var ArtDescriptions::lookup (const juce::String& path) const
{
    juce::StringArray tokens;
    tokens.addTokens (path, ".", "");

    // The last document that resolves the whole path wins; values are never merged.
    for (auto document = documents.rbegin(); document != documents.rend(); ++document)
    {
        auto value = resolve (*document, tokens);

        // An explicit null in a later file parses to void, so it does not hide an earlier file's
        // value.
        if (! value.isVoid())
            return value;
    }

    return {};
}

juce::Rectangle<float> ArtDescriptions::getLayoutRect (const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto value = lookup ("layout." + name);

    if (! isRectangle (value))
        return fallback;

    // For example, [10, 20, 30, 40] gives x 10, y 20, width 30 and height 40.
    return { (float) value[0], (float) value[1], (float) value[2], (float) value[3] };
}

bool ArtDescriptions::hasLayoutRect (const juce::String& name) const
{
    return isRectangle (lookup ("layout." + name));
}

int ArtDescriptions::getFrameCount (const juce::String& name, int fallback) const
{
    const auto value = lookup ("frames." + name);

    if (value.isVoid())
        return fallback;

    // A present value of 0 or below becomes 1.
    return juce::jmax (1, (int) value);
}

juce::String ArtDescriptions::getGlyphOrder (const juce::String& fallback) const
{
    const auto value = lookup ("glyphs.order");
    return value.isVoid() ? fallback : value.toString();
}

std::pair<float, float> ArtDescriptions::getKnobAngles (std::pair<float, float> fallback) const
{
    const auto startDegrees = lookup ("knob.startDegrees");
    const auto endDegrees = lookup ("knob.endDegrees");

    if (startDegrees.isVoid() || endDegrees.isVoid())
        return fallback;

    const auto start = (float) startDegrees * radiansPerDegree;
    // The end is clamped to the start: -135 and 135 give about -2.356 to 2.356, while 135 and 45
    // both give about 2.356.
    const auto end = juce::jmax ((float) endDegrees * radiansPerDegree, start);
    return { start, end };
}

std::pair<int, int> ArtDescriptions::getDesignSize (std::pair<int, int> fallback) const
{
    const auto width = lookup ("design.width");
    const auto height = lookup ("design.height");

    if (width.isVoid() || height.isVoid())
        return fallback;

    return { (int) width, (int) height };
}

} // namespace qz
