#include "ScreenSizedArt.h"
#include <cmath>
#include <cstring>
#include <vector>

namespace qz
{

namespace
{
// The physical pixels that a component rectangle touches, and whether its edges fall on
// whole physical pixels. In double precision, so that a whole product stays whole.
struct PhysicalBounds
{
    juce::Rectangle<int> bounds;
    bool onWholePixels = false;
};

PhysicalBounds toPhysical (juce::Rectangle<int> area, float physicalScale)
{
    const auto p = (double) physicalScale;
    const double edges[] = { area.getX() * p, area.getY() * p, area.getRight() * p, area.getBottom() * p };

    const auto left = (int) std::floor (edges[0]);
    const auto top = (int) std::floor (edges[1]);
    const auto right = (int) std::ceil (edges[2]);
    const auto bottom = (int) std::ceil (edges[3]);

    auto whole = true;

    for (auto edge : edges)
        whole = whole && edge == std::floor (edge);

    return { { left, top, right - left, bottom - top }, whole };
}

// The picture stretched over the area (both in physical pixels), each pixel of the bounds
// taken from the source pixel nearest its centre: a plain copy of bytes, several times
// quicker than the renderer's own choice of the nearest pixel.
juce::Image copyNearestPixels (const juce::Image& picture, juce::Rectangle<float> area, juce::Rectangle<int> bounds)
{
    const auto stepX = picture.getWidth() / (double) area.getWidth();
    const auto stepY = picture.getHeight() / (double) area.getHeight();
    const auto sourceIndex = [] (double position, int size) { return juce::jlimit (0, size - 1, (int) std::floor (position)); };

    std::vector<int> sourceColumns ((size_t) bounds.getWidth());
    for (int x = 0; x < bounds.getWidth(); ++x)
        sourceColumns[(size_t) x] = sourceIndex ((bounds.getX() + x + 0.5 - area.getX()) * stepX, picture.getWidth());

    juce::Image copy (picture.getFormat(), bounds.getWidth(), bounds.getHeight(), false);
    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);
    const auto pixelBytes = (size_t) source.pixelStride;
    jassert (source.pixelStride == target.pixelStride);

    for (int y = 0; y < target.height; ++y)
    {
        const auto* sourceLine = source.getLinePointer (sourceIndex ((bounds.getY() + y + 0.5 - area.getY()) * stepY, picture.getHeight()));
        auto* targetPixel = target.getLinePointer (y);

        for (const auto column : sourceColumns)
        {
            std::memcpy (targetPixel, sourceLine + (size_t) column * pixelBytes, pixelBytes);
            targetPixel += pixelBytes;
        }
    }

    return copy;
}
} // namespace

void ScreenSizedArt::draw (juce::Graphics& g, juce::Rectangle<int> area, float imageScale, std::initializer_list<ArtImage*> pictures, bool quickly)
{
    jassert (pictures.size() <= maxLayers);
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (area.isEmpty() || ! (physicalScale > 0.0f))
        return;

    Key key { area, physicalScale, {} };
    auto layer = key.densities.begin();

    for (auto* picture : pictures)
        if (layer != key.densities.end())
            *layer++ = picture != nullptr ? picture->pickScaleIndex (imageScale) : 0;

    // Pictures that failed to decode leave nothing kept and are tried again on the next paint.
    // A quick copy serves only while resizing.
    if (! (key == keptFor) || ! kept.isValid() || (keptQuickly && ! quickly))
        rebuild (key, toPhysical (area, physicalScale).bounds, pictures, imageScale, quickly);

    drawKept (g, physicalScale);
}

void ScreenSizedArt::drawKept (juce::Graphics& g, float physicalScale) const
{
    if (! kept.isValid())
        return;

    // Whole physical pixels onto whole physical pixels: at low quality the renderer copies
    // them even when the scale times its inverse lands a hair off a whole pixel.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (kept, juce::AffineTransform::translation ((float) keptOrigin.x, (float) keptOrigin.y).scaled (1.0f / physicalScale));
}

void ScreenSizedArt::rebuild (const Key& key, juce::Rectangle<int> physicalBounds, std::initializer_list<ArtImage*> pictures, float imageScale, bool quickly)
{
    keptFor = key;
    kept = {};
    keptOrigin = physicalBounds.getPosition();
    keptQuickly = false;

    std::array<const juce::Image*, maxLayers> layers {};
    size_t layerCount = 0;

    for (auto* picture : pictures)
    {
        if (picture == nullptr || layerCount == layers.size())
            continue;

        const auto& image = picture->getImageForScale (imageScale);

        if (image.isValid())
            layers[layerCount++] = &image;
    }

    if (layerCount == 0 || physicalBounds.isEmpty())
        return;

    const auto onWholePixels = toPhysical (key.area, key.physicalScale).onWholePixels;

    // A single picture that already covers the area pixel for pixel is kept as it stands.
    if (layerCount == 1 && onWholePixels
        && layers[0]->getWidth() == physicalBounds.getWidth() && layers[0]->getHeight() == physicalBounds.getHeight())
    {
        kept = *layers[0];
        return;
    }

    if (quickly)
    {
        keptQuickly = true;
        kept = copyNearestPixels (*layers[0], key.area.toFloat() * key.physicalScale, physicalBounds);

        // Pictures over it (rarely any) through the renderer, at its quickest.
        juce::Graphics cg (kept);
        cg.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        cg.addTransform (juce::AffineTransform::scale (key.physicalScale)
                             .translated ((float) -physicalBounds.getX(), (float) -physicalBounds.getY()));

        for (size_t i = 1; i < layerCount; ++i)
            cg.drawImage (*layers[i], key.area.toFloat(), juce::RectanglePlacement::stretchToFit, false);

        return;
    }

    // Opaque pictures over whole pixels cover every pixel of the copy, which then needs no
    // alpha channel and is copied rather than blended.
    auto opaque = onWholePixels;

    for (size_t i = 0; i < layerCount; ++i)
        opaque = opaque && ! layers[i]->hasAlphaChannel();

    // Drawn as a paint would draw them, shifted by whole physical pixels: the same sub-pixel
    // placement and resampling, onto transparent pixels instead of the window's.
    kept = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, physicalBounds.getWidth(), physicalBounds.getHeight(), true);
    juce::Graphics cg (kept);
    cg.addTransform (juce::AffineTransform::scale (key.physicalScale)
                         .translated ((float) -physicalBounds.getX(), (float) -physicalBounds.getY()));

    for (size_t i = 0; i < layerCount; ++i)
        cg.drawImage (*layers[i], key.area.toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void ScreenSizedArt::clear()
{
    keptFor = {};
    kept = {};
}

} // namespace qz
