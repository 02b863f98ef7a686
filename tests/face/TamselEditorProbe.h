#pragma once

#include "face/TamselEditor.h"
#include <vector>

/** The tests' view of the editor's controls and frame timer, and an editor that records what it
    asks to repaint instead of repainting. */
struct TamselEditorProbe
{
    static double lastFrameMs (const TamselEditor& e) { return e.lastFrameMs; }
    static bool timerRunning (const TamselEditor& e) { return e.frameTimer.isTimerRunning(); }
    static tamsel::face::PullTab& pullTab (TamselEditor& e) { return e.pullTab; }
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
