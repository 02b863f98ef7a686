#include "TamselEditor.h"
#include "FaceAnimation.h"
#include "BinaryData.h"
#include "DistanceParameter.h"
#include "Identity.h"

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
} // namespace

TamselEditor::TamselEditor (TamselProcessor& p)
    : TamselEditor (p, getEmbeddedArt())
{
}

TamselEditor::TamselEditor (TamselProcessor& p, const qz::ArtSource& art)
    : qz::EditorBase (p, getTamselIdentity(), art, faceDesignWidth, faceDesignHeight),
      processor (p),
      sceneLayout (readSceneLayout (skin.descriptions)),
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

    const auto onFrame = [this]
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const auto dt = tamsel::face::getFrameSeconds (now, lastFrameMs);
        lastFrameMs = now;
        advance (dt);
    };
    frameTimer.callback = onFrame;
    frameTimer.startTimerHz (30);

    setUpWindow();
}

TamselEditor::~TamselEditor()
{
    // No frame may run on a half-destroyed editor, and the look and feel goes before
    // the pull tab that uses it.
    frameTimer.stopTimer();

    // A drag still held on the tab when the window closes ends here, while its attachment
    // is there to tell the host: its release will never come. The knob ends its own.
    pullTab.endDrag();

    pullTab.setLookAndFeel (nullptr);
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

void TamselEditor::repaintScene (juce::Rectangle<int> area)
{
    repaint (area);
}
