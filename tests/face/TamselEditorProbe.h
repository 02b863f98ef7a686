#pragma once

#include "face/TamselEditor.h"
#include <vector>

/** The tests' view of the editor's inner state, and an editor that records what it
    asks to repaint instead of repainting. */
struct TamselEditorProbe
{
    static float level (const TamselEditor& e) { return e.level; }
    static float slowLevel (const TamselEditor& e) { return e.slowLevel; }
    static float bobSign (const TamselEditor& e) { return e.bobSign; }
    static float bobAngle (const TamselEditor& e) { return e.bobAngle; }
    static float smoothedDistance (const TamselEditor& e) { return e.smoothedDistance; }
    static float shownDistance (const TamselEditor& e) { return e.shownDistance; }
    static float shownBob (const TamselEditor& e) { return e.shownBob; }
    static int staleFrames (const TamselEditor& e) { return e.staleFrames; }
    static float levelTarget (const TamselEditor& e) { return e.levelTarget; }
    static double lastFrameMs (const TamselEditor& e) { return e.lastFrameMs; }
    static bool timerRunning (const TamselEditor& e) { return e.frameTimer.isTimerRunning(); }
    static TamselEditor::PullTab& pullTab (TamselEditor& e) { return e.pullTab; }
    static qz::Knob& knob (TamselEditor& e) { return e.knob; }
};

class RecordingEditor : public TamselEditor
{
public:
    using TamselEditor::TamselEditor;

    std::vector<juce::Rectangle<int>> repaints;

private:
    void repaintScene (juce::Rectangle<int> area) override { repaints.push_back (area); }
};
