#include "ScreenSizedArt.h"
#include <cmath>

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
} // namespace

void ScreenSizedArt::draw (juce::Graphics& g, juce::Rectangle<int> area, float imageScale, std::initializer_list<ArtImage*> pictures)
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
    if (! (key == keptFor) || ! kept.isValid())
        rebuild (key, toPhysical (area, physicalScale).bounds, pictures, imageScale);

    if (! kept.isValid())
        return;

    // Whole physical pixels onto whole physical pixels: at low quality the renderer copies
    // them even when the scale times its inverse lands a hair off a whole pixel.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (kept, juce::AffineTransform::translation ((float) keptOrigin.x, (float) keptOrigin.y).scaled (1.0f / physicalScale));
}

void ScreenSizedArt::rebuild (const Key& key, juce::Rectangle<int> physicalBounds, std::initializer_list<ArtImage*> pictures, float imageScale)
{
    keptFor = key;
    kept = {};
    keptOrigin = physicalBounds.getPosition();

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
