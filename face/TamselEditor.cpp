#include "TamselEditor.h"
#include "BinaryData.h"
#include "DistanceParameter.h"
#include "Identity.h"
#include <cmath>

namespace
{
constexpr int faceDesignWidth = 720; // design pixels: the art's size
constexpr int faceDesignHeight = 540;
constexpr int knobMaxSide = 240;
constexpr int knobMargin = 16;
constexpr float fullDragDesignPixels = 180.0f; // a drag this long covers 8 to 80 m
constexpr int minimumDragSensitivity = 40;

qz::ArtSource getEmbeddedArt()
{
    return { BinaryData::namedResourceList, BinaryData::namedResourceListSize, BinaryData::getNamedResource };
}

// What the header, the logo badge and the about panel print, from the identity settings.
qz::ProductIdentity getTamselIdentity()
{
    return { tamsel::identity::name, tamsel::identity::versionString, tamsel::identity::maker, tamsel::identity::makerUrl };
}

// The union of two areas, where an empty one adds nothing.
juce::Rectangle<float> unionOf (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    if (a.getWidth() <= 0.0f || a.getHeight() <= 0.0f)
        return b;
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return a;
    return a.getUnion (b);
}
} // namespace

TamselEditor::TamselEditor (TamselProcessor& p)
    : TamselEditor (p, getEmbeddedArt())
{
}

TamselEditor::TamselEditor (TamselProcessor& p, const qz::ArtSource& art)
    : qz::EditorBase (p, getTamselIdentity(), art, faceDesignWidth, faceDesignHeight),
      processor (p),
      sceneLayout (tamsel::face::readSceneLayout (skin.descriptions)),
      knob (p.parameters, tamsel::distance::parameterId, "Distance"),
      // The meter is taken, so that the first frame sees only the blocks played since the
      // editor opened: what played while none was open is not waited for.
      motion (readDistance (0.0f), p.outputMeter.take().blocks, sceneLayout.bobDegrees)
{
    knob.slider.setHelpText (juce::String ("How far along the street the tamsel is, from 8 metres (straight across) to 80. "
                                           "Further away the pavement's notch climbs, the echoes off the walls close in on him, "
                                           "the image narrows and the flutter between the buildings takes over. "
                                           "The loudness stays where it was. ")
                             + "Double-click" + " to reset.");
    knob.slider.setDescription ("Distance to the tamsel across the street, 8 to 80 metres, with the loudness matched.");

    if (hasFaceArt())
        setUpPullTab();
    else
        addAndMakeVisible (knob);

    addChildComponent (readout);
    readout.setVisible (false);

    frameTimer.callback = [this] { onFrame(); };
    frameTimer.startTimerHz (30);

    setUpWindow();
}

TamselEditor::~TamselEditor()
{
    // No frame may run on a half-destroyed editor. The pull tab and the knob each end a
    // drag still held when they go.
    frameTimer.stopTimer();
}

void TamselEditor::setUpPullTab()
{
    if (auto* distance = processor.parameters.getParameter (tamsel::distance::parameterId))
        pullTab.setUp (*distance, knob.slider);

    addAndMakeVisible (pullTab);
}

float TamselEditor::readDistance (float fallback) const
{
    // The parameter is always there; without it the card just stays where it is.
    const auto* distance = processor.parameters.getParameter (tamsel::distance::parameterId);
    return distance != nullptr ? distance->getValue() : fallback;
}

bool TamselEditor::hasFaceArt() const
{
    for (auto* name : { "tamsel", "tab" })
    {
        const auto* image = skin.findImage (name);
        if (image == nullptr || image->maxScale < 1)
            return false;
    }

    return skin.panel != nullptr && skin.panel->maxScale >= 1;
}

void TamselEditor::layoutControls (juce::Rectangle<int> content)
{
    if (hasFaceArt())
    {
        // The pull tab's area is fixed: it covers the tab fully pulled out, with a margin.
        pullTab.setBounds (designToComponent (skin.descriptions.getLayoutRect ("tabHit", {})));
        pullTab.setMouseDragSensitivity (juce::jmax (minimumDragSensitivity,
                                                     juce::roundToInt (getDesignScale() * fullDragDesignPixels)));
        return;
    }

    const auto a = juce::jmax (0, content.getWidth() - 2 * knobMargin);
    const auto b = juce::jmax (0, content.getHeight() - 2 * knobMargin);
    const auto side = juce::jmin (a, b, knobMaxSide);
    knob.setBounds (content.getX() + knobMargin + (a - side) / 2,
                    content.getY() + knobMargin + (b - side) / 2,
                    side,
                    side);
}

juce::AffineTransform TamselEditor::getDesignTransform() const
{
    const auto scale = getDesignScale();
    const auto area = getDesignArea();
    return juce::AffineTransform::scale (scale).translated ((float) area.getX(), (float) area.getY());
}

juce::Rectangle<int> TamselEditor::designToComponent (juce::Rectangle<float> designArea) const
{
    return designArea.transformedBy (getDesignTransform()).getSmallestIntegerContainer();
}

// The frames: the card's motion is stepped with what the processor has played and the
// distance; each frame repaints only what moved, and nothing when nothing did.

void TamselEditor::onFrame()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto dt = tamsel::face::getFrameSeconds (now, lastFrameMs);
    lastFrameMs = now;
    advance (dt);
}

void TamselEditor::advance (float dt)
{
    // Read once a frame: the peak of exactly the blocks counted, with their length.
    // Emptied in the knob mode too, so the audio side's maximum restarts every frame.
    const auto meter = processor.outputMeter.take();

    if (! hasFaceArt())
        return;

    const auto change = motion.step (meter, readDistance (motion.smoothedDistance), dt);

    if (! change.redraw)
        return;

    using namespace tamsel::face;
    const auto before = change.before;
    const auto after = change.after;
    repaintScene (designToComponent (unionOf (getCardBounds (sceneLayout, before.distance, before.tiltDegrees),
                                              getCardBounds (sceneLayout, after.distance, after.tiltDegrees))));

    if (change.distanceMoved)
        repaintScene (designToComponent (unionOf (getTabBounds (sceneLayout, before.distance),
                                                  getTabBounds (sceneLayout, after.distance))));
}

void TamselEditor::repaintScene (juce::Rectangle<int> area)
{
    repaint (area);
}

// The street scene: the panel (drawn by the base), the card in perspective and the tab
// coming out of its slit.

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

    using namespace tamsel::face;
    drawLayer (g, "tamsel", getCardTransform (sceneLayout, motion.shownDistance, motion.shownBob));

    // The tab shows only on its side of the slit: the rest of it is under the pavement.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (getSlitClipPath (sceneLayout), getDesignTransform());
    drawLayer (g, "tab", getTabTransform (sceneLayout, motion.shownDistance));
}
