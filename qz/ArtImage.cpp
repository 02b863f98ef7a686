/*
 * Holds one picture's encoded bytes at densities 1 to 3 and turns them into drawn pixels on
 * demand. Every draw asks pickScaleIndex for the density that suits the current image scale.
 * getImageAtIndex then decodes that density once and keeps the result in its Source. The three
 * draw methods then place the whole picture, one frame of a horizontal strip, or a rotated copy.
 * releaseImages drops the kept pictures and leaves the bytes, so the next draw decodes again.
 * Failures come back as an invalid image or a false return, and nothing is thrown.
 */
#include "ArtImage.h"
#include <cmath>

namespace qz
{

namespace
{
bool isDensity (int density)
{
    // Densities double as indices into sources, so index 0 is never written.
    return density >= 1 && density <= 3;
}

bool isEmptyArea (juce::Rectangle<float> area)
{
    // Written as a negation so that a NaN width or height also counts as empty.
    return ! (area.getWidth() > 0.0f && area.getHeight() > 0.0f);
}
} // namespace

const juce::Image& ArtImage::getEmptyImage()
{
    // A static object, so the returned reference stays valid for any caller.
    static const juce::Image empty;
    return empty;
}

void ArtImage::setSource (int scale, const void* data, int size)
{
    if (! isDensity (scale) || data == nullptr || size <= 0)
        return;

    sources[(size_t) scale].data = data;
    sources[(size_t) scale].size = size;
    // maxScale only grows; setting the same density again replaces its bytes.
    maxScale = juce::jmax (maxScale, scale);
}

int ArtImage::pickScaleIndex (float imageScale) const
{
    if (maxScale <= 0)
        return 0;

    // The tolerance keeps a scale a hair above a whole number on the lower density. In
    // single precision like the scale itself: 1.001f minus the tolerance is 1 (1x), where
    // in double precision it stays above 1 (2x).
    const auto wantedScale = std::ceil (imageScale - 0.001f);
    // Examples: 0.5 and 1.0 give 1, 1.5 and 2.0005 give 2, 2.25 and 4.0 give 3; a scale of 0 gives
    // ceil(-0.001), which is 0 and so becomes 1.
    const int wanted = wantedScale >= 3.0f ? 3 : (wantedScale >= 2.0f ? 2 : 1);

    // Upwards first: a picture scaled down looks better than one scaled up.
    for (int density = wanted; density <= 3; ++density)
        if (sources[(size_t) density].data != nullptr)
            return density;

    // For example, when 2 is wanted and only 1x exists, the upward search misses 2 and 3 and this
    // finds 1.
    for (int density = wanted - 1; density >= 1; --density)
        if (sources[(size_t) density].data != nullptr)
            return density;

    return 0;
}

juce::Image ArtImage::decodeSource (int density) const
{
    if (! isDensity (density))
        return {};

    const auto& source = sources[(size_t) density];

    if (source.data == nullptr || source.size <= 0)
        return {};

    // Bytes that are not a readable picture file give an invalid image.
    return juce::ImageFileFormat::loadFrom (source.data, (size_t) source.size);
}

const juce::Image& ArtImage::getImageAtIndex (int density)
{
    if (! isDensity (density))
        return getEmptyImage();

    auto& source = sources[(size_t) density];

    // Bytes that do not decode leave an invalid image, so the next use tries again.
    if (! source.image.isValid())
        source.image = decodeSource (density);

    return source.image;
}

const juce::Image& ArtImage::getImageForScale (float imageScale)
{
    const auto density = pickScaleIndex (imageScale);

    if (density == 0)
        return getEmptyImage();

    return getImageAtIndex (density);
}

void ArtImage::setDecodedImage (int density, const juce::Image& image)
{
    if (! isDensity (density) || ! image.isValid())
        return;

    auto& source = sources[(size_t) density];

    // The first valid decoded picture stays; a later one is ignored.
    if (! source.image.isValid())
        source.image = image;
}

juce::int64 ArtImage::releaseImages()
{
    juce::int64 releasedBytes = 0;

    for (auto& source : sources)
    {
        // The count assumes 4 bytes per pixel: a 200 by 100 picture counts as 80000.
        if (source.image.isValid())
            releasedBytes += (juce::int64) source.image.getWidth() * source.image.getHeight() * 4;

        source.image = {};
    }

    return releasedBytes;
}

std::pair<int, int> ArtImage::getDesignSize()
{
    if (maxScale <= 0)
        return { 0, 0 };

    const auto& image = getImageAtIndex (maxScale);

    if (! image.isValid())
        return { 0, 0 };

    // A 3x picture of 300 by 150 gives 100 by 50; integer division turns a width of 301 into 100
    // as well.
    return { image.getWidth() / maxScale, image.getHeight() / maxScale };
}

bool ArtImage::drawImage (juce::Graphics& g, juce::Rectangle<float> area, float imageScale, juce::RectanglePlacement placement)
{
    if (isEmptyArea (area))
        return false;

    const auto& image = getImageForScale (imageScale);

    if (! image.isValid())
        return false;

    // false draws the image's own pixels rather than filling its alpha with the current brush.
    g.drawImage (image, area, placement, false);
    return true;
}

bool ArtImage::drawFrame (juce::Graphics& g, juce::Rectangle<float> area, float imageScale, int frameIndex, int frameCount)
{
    if (isEmptyArea (area) || frameCount < 1)
        return false;

    const auto& image = getImageForScale (imageScale);

    if (! image.isValid())
        return false;

    // Columns left over at the right belong to no frame.
    const auto frameWidth = image.getWidth() / frameCount;

    // A picture narrower than the frame count has no whole frame to draw.
    if (frameWidth <= 0)
        return false;

    const auto index = juce::jlimit (0, frameCount - 1, frameIndex);
    // For example, a 250-wide strip of 3 frames has 83-wide frames; frame 2 starts at 166, and the
    // last column is unused.
    const auto frame = image.getClippedImage ({ index * frameWidth, 0, frameWidth, image.getHeight() });

    // Stretching ignores the frame's aspect ratio, so the area decides the drawn shape.
    g.drawImage (frame, area, juce::RectanglePlacement::stretchToFit, false);
    return true;
}

bool ArtImage::drawRotated (juce::Graphics& g, juce::Rectangle<float> area, float imageScale, float angleRadians)
{
    if (isEmptyArea (area))
        return false;

    const auto& image = getImageForScale (imageScale);

    if (! image.isValid() || image.getWidth() < 1)
        return false;

    // Only the width sets the size: another aspect overflows the area above and below.
    const auto imageWidth = (float) image.getWidth();
    const auto imageHeight = (float) image.getHeight();
    // A 60-wide area and a 180-wide picture give k = 1/3, applied to both axes.
    const auto k = area.getWidth() / imageWidth;

    // The order matters: centre the picture on the origin, scale it, rotate about that centre,
    // then move it to the area's centre.
    const auto transform = juce::AffineTransform::translation (-imageWidth / 2.0f, -imageHeight / 2.0f)
                               .scaled (k)
                               .rotated (angleRadians)
                               .translated (area.getX() + area.getWidth() / 2.0f, area.getY() + area.getHeight() / 2.0f);

    // Restores the previous resampling quality when the draw returns.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform, false);
    return true;
}

} // namespace qz
