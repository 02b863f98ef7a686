#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <utility>

namespace qz
{

/** One named picture of the embedded art at up to three pixel densities: 1x (one picture
    pixel per design pixel), 2x and 3x.

    It keeps the encoded bytes of each density as they lie in the library and decodes a
    density the first time a drawing needs it, then keeps the decoded picture. Every draw
    takes the image scale of the moment (physical pixels per design pixel, see
    Skin::getImageScale), which chooses the density, and returns false when it drew nothing
    so that the caller can draw its fallback.

    Message thread only: the lazy decode takes no lock.
*/
struct ArtImage
{
    /** One density of the picture. */
    struct Source
    {
        /** The encoded picture file inside the library, not owned; null when absent. */
        const void* data = nullptr;

        /** The length of data in bytes. */
        int size = 0;

        /** The decoded picture; not valid until first decoded. */
        juce::Image image;
    };

    ArtImage() = default;

    /** Indexed by density: 1, 2 and 3 are used, index 0 stays empty. */
    std::array<Source, 4> sources;

    /** The highest density present, 0 when none is. */
    int maxScale = 0;

    /** The decoded picture of the density that the image scale chooses, decoding it when
        needed; the shared empty image when no density is present. The result may be
        invalid (bytes that do not decode): test isValid() before drawing it. */
    const juce::Image& getImageForScale (float imageScale);

    /** Draws the whole picture into the area with the given placement. */
    bool drawImage (juce::Graphics& g, juce::Rectangle<float> area, float imageScale, juce::RectanglePlacement placement);

    /** Draws frame frameIndex (clamped to the strip) of a strip of frameCount equal frames
        laid side by side in one row, stretched into the area. */
    bool drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float imageScale, int frameIndex, int frameCount);

    /** Draws the picture scaled to the area's width and rotated about the area's centre
        (positive angles turn clockwise on screen). */
    bool drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float imageScale, float angleRadians);

    /** Sets a density's source when the scale is 1 to 3, the data is not null and the size
        is above 0, raising maxScale; otherwise nothing changes. */
    void setSource (int scale, const void* data, int size);

    /** The picture's size in design pixels: the highest density's decoded size divided by
        maxScale; (0, 0) when no density is present or it does not decode. */
    std::pair<int, int> getDesignSize();

    /** The density that getImageForScale would choose, without decoding; 0 when none. */
    int pickScaleIndex (float imageScale) const;

    /** A density's (1 to 3) decoded image, decoding and keeping it when needed; the shared
        empty image for any other density. */
    const juce::Image& getImageAtIndex (int density);

    /** A freshly decoded copy of a density's picture, not kept; an empty image for a
        density outside 1 to 3 or without data. */
    juce::Image decodeSource (int density) const;

    /** Keeps the image as a density's decoded picture when the density is 1 to 3, it has
        no valid decoded picture yet and the image is valid. */
    void setDecodedImage (int density, const juce::Image& image);

    /** Drops every decoded picture (each decodes again on its next use) and returns the
        bytes they held, width * height * 4 for each valid one. */
    juce::int64 releaseImages();

    /** The empty image answered when no density fits. */
    static const juce::Image& getEmptyImage();

private:
    JUCE_DECLARE_NON_COPYABLE (ArtImage)
    JUCE_DECLARE_NON_MOVEABLE (ArtImage)
};

} // namespace qz
