#pragma once

// Shared pieces of the widget tests: an art set built in memory (picture strips whose
// frames are solid, distinct colours, so a painted pixel tells which frame was drawn),
// painting into images, a repaint counter and a processor with a choice parameter.

#include "qz/ArtStore.h"
#include "qz/Skin.h"
#include "support/StubProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qz::test
{

/** The solid colour of frame i of a test strip. */
juce::Colour frameColour (int frameIndex);

/** A strip of numFrames frames, each frameWidth x frameHeight in frameColour (i). */
juce::Image makeStrip (int numFrames, int frameWidth, int frameHeight);

/** A picture of one colour. */
juce::Image solidImage (juce::Colour colour, int width = 8, int height = 8);

/** Index of the test frame colour nearest to the pixel, or -1 when none is close. */
int frameAt (const juce::Image& image, int x, int y);

/** True when every channel of the pixel is within tolerance of the colour. */
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 3);

/** An art set held in memory: pictures (as 1x PNG resources) and JSON descriptions,
    turned into an ArtStore and a Skin by build(). */
class TestArt
{
public:
    TestArt& addPicture (const juce::String& name, const juce::Image& image);
    TestArt& addJson (const juce::String& baseName, const juce::String& json);

    /** Builds the store and the skin from what was added; valid while this lives. */
    Skin& build();

private:
    static const char* lookUp (const char* identifier, int& sizeInBytes);

    std::map<std::string, juce::MemoryBlock> resources;
    std::vector<std::string> identifiers;
    std::vector<const char*> names;
    std::unique_ptr<ArtStore> store;
    std::unique_ptr<Skin> skin;
};

/** The catalogue's shared frame counts (lamp 3, selector 3, button 2) as a common.json. */
juce::String commonJson();

/** Whether the component takes clicks itself, and whether its children do. */
std::pair<bool, bool> interceptsClicks (const juce::Component& component);

/** Paints the component (its own paint, not its children) into a transparent image of its
    size times scale. */
juce::Image paintToImage (juce::Component& component, float scale = 1.0f);

/** Writes the image as a PNG into the test output folder. */
void saveImage (const juce::Image& image, const juce::String& fileName);

/** Saves the image when the current test has failed, so the failure can be looked at. */
struct SaveOnFailure
{
    const juce::Image& image;
    juce::String fileName;
    ~SaveOnFailure();
};

/** Counts a visible component's repaint requests without a window: it hands the
    component a cached image (owned by the component from then on) that counts its
    invalidations and lets none through. */
class RepaintCounter
{
public:
    explicit RepaintCounter (juce::Component& componentToWatch);

    int count() const { return *repaints; }
    void reset() { *repaints = 0; }

private:
    std::shared_ptr<int> repaints = std::make_shared<int> (0);
};

/** Runs the message loop briefly, so that posted clicks arrive. */
void dispatchMessages (int milliseconds = 30);

/** A processor with a choice parameter "band" (Low, Mid, High) and a continuous parameter
    "gain", which has no value strings. */
class ChoiceProcessor : public testsupport::StubProcessor
{
public:
    ChoiceProcessor();

    juce::AudioProcessorValueTreeState parameters;
};

} // namespace qz::test
