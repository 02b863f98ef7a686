#pragma once

#include "qz/ArtDescriptions.h"
#include <juce_graphics/juce_graphics.h>

namespace tamsel::face
{
/** The scene's layout entries from art.json, in design pixels. Points are the
    top-left corners of their [x, y, 0, 0] entries; "horizon", "tabScale8" and "bob"
    use only their y. Missing entries read as zero.
*/
struct SceneLayout
{
    juce::Rectangle<float> card;          // "tamsel": the card at 8 m, untilted
    juce::Rectangle<float> tab;           // "tab": the tab fully pulled out (80 m)
    juce::Point<float> feet;              // "feet": pivot of tilt and scale, near end of the slot
    juce::Point<float> railEnd;           // "railEnd": where the feet stand at 80 m
    float horizonY = 0.0f;                // "horizon"
    juce::Point<float> vanishingPoint;    // "vp"
    float tabScaleAt8m = 0.0f;            // "tabScale8"
    juce::Point<float> slitA, slitB;      // the slit's ends in the near pavement
    float bobDegrees = 0.0f;              // "bob": the rocking amplitude at full level (the animation's)
};

/** The scene's layout entries of the art descriptions. */
SceneLayout readSceneLayout (const qz::ArtDescriptions&);

/** The card's transform for the normalised distance d (0 at 8 m, 1 at 80 m) and a
    tilt in degrees: turned about its feet, shrunk about them, and slid along the
    slot so that its depth (the reciprocal of its scale) is linear in d.
*/
juce::AffineTransform getCardTransform (const SceneLayout&, float d, float tiltDegrees);

/** The tab's transform for d: shrunk towards the vanishing point at 8 m, so most
    of it hides behind the slit, and at its full rectangle at 80 m. */
juce::AffineTransform getTabTransform (const SceneLayout&, float d);

/** The half-plane beyond the slit on the tab's side, large enough for any window. */
juce::Path getSlitClipPath (const SceneLayout&);

/** The card's bounding box for d and the tilt, grown by 1.5 so that repainting it
    also clears the antialiased edges. */
juce::Rectangle<float> getCardBounds (const SceneLayout&, float d, float tiltDegrees);

/** The tab's bounding box for d, grown by 1. */
juce::Rectangle<float> getTabBounds (const SceneLayout&, float d);
} // namespace tamsel::face
