// The street scene: the panel (drawn by the base), the card in perspective and the
// tab coming out of its slit.
#include "TamselEditor.h"
#include <cmath>

tamsel::face::SceneLayout TamselEditor::readSceneLayout (const qz::ArtDescriptions& descriptions)
{
    const auto entry = [&descriptions] (const char* name) { return descriptions.getLayoutRect (name, {}); };

    tamsel::face::SceneLayout layout;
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

juce::AffineTransform TamselEditor::getCardTransform (float d, float tiltDegrees) const
{
    return tamsel::face::getCardTransform (sceneLayout, d, tiltDegrees);
}

juce::AffineTransform TamselEditor::getTabTransform (float d) const
{
    return tamsel::face::getTabTransform (sceneLayout, d);
}

juce::Path TamselEditor::getSlitClipPath() const
{
    return tamsel::face::getSlitClipPath (sceneLayout);
}

juce::Rectangle<float> TamselEditor::getCardBounds (float d, float tiltDegrees) const
{
    return tamsel::face::getCardBounds (sceneLayout, d, tiltDegrees);
}

juce::Rectangle<float> TamselEditor::getTabBounds (float d) const
{
    return tamsel::face::getTabBounds (sceneLayout, d);
}

void TamselEditor::drawLayer (juce::Graphics& g, const juce::String& name, const juce::AffineTransform& transform) const
{
    auto* image = skin.findImage (name);
    const auto area = skin.descriptions.getLayoutRect (name, {});

    if (image == nullptr || image->maxScale <= 0 || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState saved (g);

    // The picture's own density on screen picks its 1x, 2x or 3x source: a far,
    // small card comes from the 1x picture.
    const auto imageScale = std::sqrt (std::abs (transform.getDeterminant())) * skin.getImageScale (g);

    g.addTransform (transform.followedBy (getDesignTransform()));
    image->drawImage (g, area, imageScale, juce::RectanglePlacement::stretchToFit);
}

void TamselEditor::paint (juce::Graphics& g)
{
    qz::EditorBase::paint (g);

    if (! hasFaceArt())
        return;

    drawLayer (g, "tamsel", getCardTransform (motion.shownDistance, motion.shownBob));

    // The tab shows only on its side of the slit: the rest of it is under the pavement.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (getSlitClipPath(), getDesignTransform());
    drawLayer (g, "tab", getTabTransform (motion.shownDistance));
}
