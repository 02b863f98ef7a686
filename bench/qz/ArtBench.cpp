// The art core's costs: building a store, the lookups that painting makes, decoding the
// embedded pictures on first draw, and drawing them.

#include <benchmark/benchmark.h>
#include "qz/Art.h"
#include <BinaryData.h>

namespace
{
qz::ArtSource embeddedSource()
{
    return { BinaryData::namedResourceList, BinaryData::namedResourceListSize, BinaryData::getNamedResource };
}

void storeBuild (benchmark::State& state)
{
    for (auto _ : state)
    {
        qz::ArtStore store (embeddedSource());
        benchmark::DoNotOptimize (store.images.size());
    }
}
BENCHMARK (storeBuild);

void layoutLookup (benchmark::State& state)
{
    const qz::ArtStore store (embeddedSource());

    for (auto _ : state)
        benchmark::DoNotOptimize (store.descriptions.getLayoutRect ("tabHit", {}));
}
BENCHMARK (layoutLookup);

void frameCountFallingThrough (benchmark::State& state)
{
    const qz::ArtStore store (embeddedSource());

    // Missed in art.json, found in common.json: the longest walk.
    for (auto _ : state)
        benchmark::DoNotOptimize (store.descriptions.getFrameCount ("lamp", 1));
}
BENCHMARK (frameCountFallingThrough);

void findImageByName (benchmark::State& state)
{
    const qz::ArtStore store (embeddedSource());

    for (auto _ : state)
        benchmark::DoNotOptimize (store.findImage ("tamsel"));
}
BENCHMARK (findImageByName);

// The first draw of a density pays this once per cache lifetime.
void decodePanel (benchmark::State& state)
{
    const qz::ArtStore store (embeddedSource());
    const auto density = (int) state.range (0);

    for (auto _ : state)
        benchmark::DoNotOptimize (store.findImage ("panel")->decodeSource (density));

    const auto& source = store.findImage ("panel")->sources[(size_t) density];
    state.SetBytesProcessed ((int64_t) state.iterations() * source.size);
}
BENCHMARK (decodePanel)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond);

// A full repaint of the panel at 1x, decoded already.
void drawPanel (benchmark::State& state)
{
    qz::ArtStore store (embeddedSource());
    auto* panel = store.findImage ("panel");
    juce::Image canvas (juce::Image::ARGB, 720, 540, true);
    juce::Graphics g (canvas);
    panel->getImageForScale (1.0f);

    for (auto _ : state)
        benchmark::DoNotOptimize (panel->drawImage (g, { 0, 0, 720, 540 }, 1.0f, juce::RectanglePlacement::stretchToFit));
}
BENCHMARK (drawPanel)->Unit (benchmark::kMicrosecond);

void glyphTextFontFallback (benchmark::State& state)
{
    const qz::Skin skin;
    juce::Image canvas (juce::Image::ARGB, 120, 30, true);
    juce::Graphics g (canvas);

    for (auto _ : state)
        qz::drawGlyphText (g, skin, "12.5 m", { 0, 0, 120, 30 }, juce::Justification::centred, 1.0f, juce::Colours::white);
}
BENCHMARK (glyphTextFontFallback)->Unit (benchmark::kMicrosecond);
} // namespace
