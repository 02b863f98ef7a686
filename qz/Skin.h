#pragma once

#include "ArtDescriptions.h"
#include "ArtImage.h"

namespace qz
{

struct ArtStore;

/** The per-editor bundle of resolved art that every art-drawn part of the framework is
    handed: the framework's common pictures looked up once, a copy of the descriptions,
    the store for any other picture, and the editor's design scale.

    A value: the default skin is empty (every picture null, no store, scale 1), and with it
    every art drawing takes its fallback. The pictures and the store belong to the shared
    cache, which the owning editor keeps alive for longer than its skin.
*/
struct Skin
{
    /** The empty skin. */
    Skin() = default;

    /** Resolves the common pictures from the store and copies its descriptions. */
    explicit Skin (ArtStore& store);

    ArtImage* knob = nullptr;
    ArtImage* toggle = nullptr;
    ArtImage* button = nullptr;
    ArtImage* lamp = nullptr;
    ArtImage* bezel = nullptr;
    ArtImage* glyphs = nullptr;
    ArtImage* panel = nullptr;
    ArtImage* lettering = nullptr;
    ArtImage* selector = nullptr;

    ArtDescriptions descriptions;

    /** For pictures found by name at drawing time; null in an empty skin. */
    ArtStore* store = nullptr;

    /** The editor's design scale (component pixels per design pixel). */
    float scale = 1.0f;

    /** The store's picture of that name, or null (also without a store). */
    ArtImage* findImage (const juce::String& name) const;

    /** Physical pixels per design pixel for drawing into g: the context's physical pixel
        scale times the design scale. This picks the 1x, 2x or 3x pictures. */
    float getImageScale (juce::Graphics& g) const;
};

} // namespace qz
