#pragma once

#include "ArtImage.h"
#include <array>
#include <initializer_list>

namespace qz
{

/** Pictures stretched over one area of a component (the panel and the lettering over the
    design area), kept already resampled to the physical pixels that the area covers on
    screen.

    A window whose size is not a whole multiple of the design shows a denser picture at a
    non-integer scale, and resampling it costs several times a plain copy. Drawn through
    this, a paint copies the kept pixels, which are made again only when the area, the
    context's physical pixel scale (the window moved to another screen) or the chosen
    density changes. A picture that already has the area's size on screen is kept as it is,
    without a copy.

    The pixels are those of drawing the pictures straight into the area, within rounding,
    as long as the context maps component pixels to physical ones by its physical pixel
    scale and a whole-pixel offset, as a window's context does.

    Message thread only, like all painting.
*/
class ScreenSizedArt
{
public:
    /** How many pictures can lie one over the other. */
    static constexpr size_t maxLayers = 2;

    /** Draws the pictures (null ones skipped), each over the last, stretched over the area,
        from the densities that the image scale chooses. Quickly, while the window is being
        resized: the copy for a new size takes each pixel from the nearest one of the
        picture's density, which costs a fraction of resampling it; it serves every paint at
        that size until a draw that is not quick makes the resampled copy. */
    void draw (juce::Graphics& g, juce::Rectangle<int> area, float imageScale, std::initializer_list<ArtImage*> pictures, bool quickly = false);

    /** Lets go of the kept pixels: after a resize, and when the decoded art is released. */
    void clear();

    /** The kept pixels; not valid before the first draw and after clear(). */
    const juce::Image& getKeptImage() const noexcept { return kept; }

private:
    struct Key
    {
        juce::Rectangle<int> area;
        float physicalScale = 0.0f;
        std::array<int, maxLayers> densities {};

        bool operator== (const Key& other) const
        {
            return area == other.area && physicalScale == other.physicalScale && densities == other.densities;
        }
    };

    void rebuild (const Key& key, juce::Rectangle<int> physicalBounds, std::initializer_list<ArtImage*> pictures, float imageScale, bool quickly);
    void drawKept (juce::Graphics& g, float physicalScale) const;

    Key keptFor;
    juce::Image kept;
    juce::Point<int> keptOrigin; // physical pixels
    bool keptQuickly = false;    // from the nearest pixels, while resizing
};

} // namespace qz
