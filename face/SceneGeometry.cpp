#include "SceneGeometry.h"

namespace tamsel::face
{
namespace
{
constexpr float radiansPerDegree = 0.017453292f;
constexpr float slitHalfPlaneLength = 4000.0f; // design px: beyond any window
} // namespace

SceneLayout readSceneLayout (const qz::ArtDescriptions& descriptions)
{
    const auto entry = [&descriptions] (const char* name) { return descriptions.getLayoutRect (name, {}); };

    SceneLayout layout;
    layout.card = entry ("tamsel");
    layout.tab = entry ("tab");
    layout.feet = entry ("feet").getPosition();
    layout.railEnd = entry ("railEnd").getPosition();
    layout.horizonY = entry ("horizon").getY();
    layout.vanishingPoint = entry ("vp").getPosition();
    layout.tabScaleAt8m = entry ("tabScale8").getY();
    layout.slitA = entry ("slitA").getPosition();
    layout.slitB = entry ("slitB").getPosition();
    layout.bobDegrees = entry ("bob").getY();
    return layout;
}

juce::AffineTransform getCardTransform (const SceneLayout& layout, float d, float tiltDegrees)
{
    const auto feet = layout.feet;
    const auto railEnd = layout.railEnd;
    const auto horizonY = layout.horizonY;

    // Feet on or above the horizon, or a slot that does not run up the street:
    // no perspective can be made of it, so the card stands as drawn.
    if (feet.y - horizonY <= 1.0f || railEnd.y >= feet.y)
        return {};

    const auto farScale = juce::jlimit (0.05f, 1.0f, (railEnd.y - horizonY) / (feet.y - horizonY));
    const auto dc = juce::jlimit (0.0f, 1.0f, d);

    // Depth (1 / scale) grows linearly with d, as a card sliding away at constant
    // speed would shrink under perspective.
    const auto scale = 1.0f / ((1.0f / farScale - 1.0f) * dc + 1.0f);

    // The feet rise towards the horizon and keep to the line from the feet to the rail's end.
    const auto newY = horizonY + scale * (feet.y - horizonY);
    const auto newX = feet.x + (feet.y - newY) * (railEnd.x - feet.x) / (feet.y - railEnd.y);

    return juce::AffineTransform::rotation (tiltDegrees * radiansPerDegree, feet.x, feet.y)
        .scaled (scale, scale, feet.x, feet.y)
        .translated (newX - feet.x, newY - feet.y);
}

juce::AffineTransform getTabTransform (const SceneLayout& layout, float d)
{
    const auto dc = juce::jlimit (0.0f, 1.0f, d);
    const auto k = layout.tabScaleAt8m;
    const auto scale = (1.0f - k) * dc + k;
    return juce::AffineTransform::scale (scale, scale, layout.vanishingPoint.x, layout.vanishingPoint.y);
}

juce::Path getSlitClipPath (const SceneLayout& layout)
{
    const auto a = layout.slitA;
    const auto b = layout.slitB;
    const auto length = juce::jmax (1.0f, (float) std::hypot (b.x - a.x, b.y - a.y));

    const auto u = (b - a) / length * slitHalfPlaneLength;
    auto n = juce::Point<float> (-u.y, u.x);

    // n must point to the side on which the tab lies.
    const auto tabCentre = juce::Point<float> (layout.tab.getX() + layout.tab.getWidth() * 0.5f,
                                               layout.tab.getY() + layout.tab.getHeight() * 0.5f);
    if ((tabCentre - a).getDotProduct (n) < 0.0f)
        n = -n;

    const auto c1 = a - u;
    const auto c2 = b + u;
    const auto c3 = b + u + n;
    const auto c4 = a - u + n;

    juce::Path path;
    path.addQuadrilateral (c1.x, c1.y, c2.x, c2.y, c3.x, c3.y, c4.x, c4.y);
    return path;
}

juce::Rectangle<float> getCardBounds (const SceneLayout& layout, float d, float tiltDegrees)
{
    return layout.card.transformedBy (getCardTransform (layout, d, tiltDegrees)).expanded (1.5f);
}

juce::Rectangle<float> getTabBounds (const SceneLayout& layout, float d)
{
    return layout.tab.transformedBy (getTabTransform (layout, d)).expanded (1.0f);
}
} // namespace tamsel::face
