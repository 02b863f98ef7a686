// The face's costs: painting the whole window (and the first time after a resize, during
// a live resize and once it has settled),
// painting one glide frame's repaint areas, and an animation frame with nothing to do.
#include "face/SceneGeometry.h"
#include "face/TamselEditor.h"
#include <benchmark/benchmark.h>

namespace
{
struct Face
{
    explicit Face (int width, float metres)
    {
        auto& distance = *processor.parameters.getParameter ("distance");
        distance.setValueNotifyingHost (distance.convertTo0to1 (metres));
        editor = std::make_unique<TamselEditor> (processor);
        editor->setSize (width, width * 3 / 4);
    }

    TamselProcessor processor;
    std::unique_ptr<TamselEditor> editor;
};

void paintWholeWindow (benchmark::State& state)
{
    Face face ((int) state.range (0), 16.0f);
    juce::Image image (juce::Image::ARGB, face.editor->getWidth(), face.editor->getHeight(), true);
    juce::Graphics g (image);

    for (auto _ : state)
        face.editor->paintEntireComponent (g, false);
}
BENCHMARK (paintWholeWindow)->Arg (720)->Arg (1008)->Arg (1080)->Arg (1440)->Unit (benchmark::kMillisecond);

// The first paint after a resize: during a live resize by the host or the corner the
// panel is copied from its nearest pixels for the new size; once the size has settled it
// is resampled for it, as every paint after a resize did before.
void paintFirstAfter (benchmark::State& state, bool settled)
{
    Face face ((int) state.range (0), 16.0f);
    juce::Image image (juce::Image::ARGB, face.editor->getWidth(), face.editor->getHeight(), true);
    juce::Graphics g (image);

    for (auto _ : state)
    {
        face.editor->resized();
        if (settled)
            face.editor->settleSize();
        face.editor->paintEntireComponent (g, false);
    }
}

void paintFirstAfterResize (benchmark::State& state) { paintFirstAfter (state, false); }
void paintFirstAfterSettle (benchmark::State& state) { paintFirstAfter (state, true); }
BENCHMARK (paintFirstAfterResize)->Arg (720)->Arg (1008)->Arg (1080)->Arg (1440)->Unit (benchmark::kMillisecond);
BENCHMARK (paintFirstAfterSettle)->Arg (720)->Arg (1008)->Arg (1080)->Arg (1440)->Unit (benchmark::kMillisecond);

// The base's background and panel alone: whole-window paint minus this is the face's share.
void paintBaseOnly (benchmark::State& state)
{
    Face face ((int) state.range (0), 16.0f);
    juce::Image image (juce::Image::ARGB, face.editor->getWidth(), face.editor->getHeight(), true);
    juce::Graphics g (image);

    for (auto _ : state)
        face.editor->qz::EditorBase::paint (g);
}
BENCHMARK (paintBaseOnly)->Arg (720)->Arg (1008)->Arg (1440)->Unit (benchmark::kMillisecond);

// What one frame of a glide from 16 m towards 80 m repaints: the card's and the tab's areas.
void paintGlideFrameAreas (benchmark::State& state)
{
    Face face ((int) state.range (0), 16.0f);
    juce::Image image (juce::Image::ARGB, face.editor->getWidth(), face.editor->getHeight(), true);
    const auto d = 0.30103f, next = 0.44f;
    const auto& layout = face.editor->getSceneLayout();
    const auto card = face.editor->designToComponent (tamsel::face::getCardBounds (layout, d, 0.0f).getUnion (tamsel::face::getCardBounds (layout, next, 0.0f)));
    const auto tab = face.editor->designToComponent (tamsel::face::getTabBounds (layout, d).getUnion (tamsel::face::getTabBounds (layout, next)));

    for (auto _ : state)
    {
        for (auto area : { card, tab })
        {
            juce::Graphics g (image);
            g.reduceClipRegion (area);
            face.editor->paintEntireComponent (g, false);
        }
    }
}
BENCHMARK (paintGlideFrameAreas)->Arg (720)->Arg (1008)->Arg (1440)->Unit (benchmark::kMicrosecond);

void idleFrame (benchmark::State& state)
{
    Face face (720, 16.0f);

    for (auto _ : state)
        face.editor->advance (1.0f / 30.0f);
}
BENCHMARK (idleFrame)->Unit (benchmark::kMicrosecond);

// A frame of a glide: the steps, the card's and the tab's old and new bounds, the repaint requests.
void glideFrame (benchmark::State& state)
{
    Face face (720, 8.0f);
    auto& distance = *face.processor.parameters.getParameter ("distance");
    auto target = 1.0f;

    for (auto _ : state)
    {
        target = 1.0f - target; // never at rest
        distance.setValueNotifyingHost (target);
        face.editor->advance (1.0f / 30.0f);
    }
}
BENCHMARK (glideFrame)->Unit (benchmark::kMicrosecond);
} // namespace
