#pragma once

#include "TamselProcessor.h"
#include "FaceMotion.h"
#include "PullTab.h"
#include "SceneGeometry.h"
#include "qz/EditorBase.h"
#include "qz/Widgets.h"
#include <functional>

/** The plug-in's window: a pop-up-book street in which the performer card stands at
    the distance, rocks with the output level, and moves when the paper tab is pulled
    out of the pavement (or pushed back in). Without its pictures it shows the
    framework's knob instead.
*/
class TamselEditor : public qz::EditorBase
{
public:
    /** The editor on the plug-in's embedded art. */
    explicit TamselEditor (TamselProcessor&);

    /** The editor on other art, such as a set without the face's pictures, which
        gives the knob mode. */
    TamselEditor (TamselProcessor&, const qz::ArtSource&);

    ~TamselEditor() override;

    void paint (juce::Graphics&) override;
    void layoutControls (juce::Rectangle<int> content) override;

    /** Whether the card, the tab and the panel pictures are all there (the face
        mode); fixed by the compiled-in art. */
    bool hasFaceArt() const;

    /** Design pixels (the art's 720 x 540) to component pixels. */
    juce::AffineTransform getDesignTransform() const;

    /** The smallest whole-pixel component rectangle that holds a design rectangle. */
    juce::Rectangle<int> designToComponent (juce::Rectangle<float> designArea) const;

    /** The scene's layout, read once from the art: it is fixed for the editor's life. */
    const tamsel::face::SceneLayout& getSceneLayout() const { return sceneLayout; }

    /** Draws the picture of that name in its layout rectangle under the transform
        followed by the design transform; nothing when either is missing. */
    void drawLayer (juce::Graphics&, const juce::String& name, const juce::AffineTransform&) const;

    /** One animation frame of dt seconds. */
    void advance (float dt);

    /** The card's motion, as the frames left it. */
    const tamsel::face::FaceMotion& getMotion() const { return motion; }

    /** The frame timer. */
    struct Timed : public juce::Timer
    {
        std::function<void()> callback;

        void timerCallback() override
        {
            if (callback)
                callback();
        }
    };

private:
    void setUpPullTab();
    void onFrame();
    float readDistance (float fallback) const; // the parameter's normalised value

    /** Where each frame's repaint requests go; a test can watch them here. */
    virtual void repaintScene (juce::Rectangle<int> area);

    TamselProcessor& processor;
    const tamsel::face::SceneLayout sceneLayout; // read once: the art is fixed for the editor's life
    qz::Knob knob;
    qz::DevReadout readout;
    tamsel::face::PullTab pullTab;
    tamsel::face::FaceMotion motion;
    double lastFrameMs = 0.0;
    Timed frameTimer;

    friend struct TamselEditorProbe; // the tests' view of the controls

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamselEditor)
};
