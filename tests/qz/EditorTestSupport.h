#pragma once

// Shared by the editor-base, widget and look-and-feel tests: a small processor with one
// parameter, art sets built in memory, and helpers for painting into images.

#include "qz/EditorBase.h"
#include "qz/Widgets.h"
#include "support/StubProcessor.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include <string>
#include <vector>

namespace qztest
{
/** A processor with one parameter "level", 0 to 10, whose text is "<value> dB" with one
    decimal place. */
class TestProcessor : public testsupport::StubProcessor
{
public:
    TestProcessor();

    /** A processor made as the given plug-in wrapper makes it. */
    static std::unique_ptr<TestProcessor> makeUnder (juce::AudioProcessor::WrapperType wrapper);

    juce::AudioProcessorValueTreeState parameters;
};

/** Art built by hand for the widget and look-and-feel tests: pictures are decoded images
    put straight into a store, descriptions are JSON text. */
class HandMadeArt
{
public:
    HandMadeArt();

    /** Adds a picture of the given name at 1x (and optionally at 2x). */
    qz::ArtImage& addImage (const juce::String& name, const juce::Image& at1x, const juce::Image& at2x = {});
    void addJson (const juce::String& json);

    /** A skin over the store as it is now (the skin resolves its common pictures once). */
    qz::Skin makeSkin();

    qz::ArtStore store;
};

/** A horizontal strip of frameCount frames, frame i filled with frameColour (i). */
juce::Image makeStrip (int frameCount, int frameWidth, int frameHeight);
juce::Colour frameColour (int frameIndex);

/** The product the test editors belong to: not this plug-in, so that what qz prints can
    only have come from the record it was given. */
inline const qz::ProductIdentity& testIdentity()
{
    static const qz::ProductIdentity identity { "Testbed", "2.7.13", "Example Works", "https://example.org/testbed" };
    return identity;
}

/** Which art a test editor gets. */
enum class ArtSet
{
    none,       // no resources at all
    logoOnly,   // the logo and common.json: the header with the badge
    panelOnly,  // the panel and common.json, no layout entries, no logo
    full        // panel, logo, backdrop, knob, common.json and an art.json with "content" and "logo"
};

qz::ArtSource artSource (ArtSet set);

/** The JSON of the catalogue's common descriptions, as the tests' art sets carry it. */
const char* commonJson();

/** A plain editor on the base with nothing of its own; the skin is open to the tests. */
class BareEditor : public qz::EditorBase
{
public:
    BareEditor (juce::AudioProcessor& p, ArtSet set, int width = 720, int height = 540)
        : qz::EditorBase (p, testIdentity(), artSource (set), width, height)
    {
    }

    using qz::EditorBase::skin;

    int layoutCalls = 0;
    juce::Rectangle<int> lastContent;

    void layoutControls (juce::Rectangle<int> content) override
    {
        ++layoutCalls;
        lastContent = content;
    }
};

/** A test processor and an editor on it (by default the bare one) with the art set, at
    a size. */
template <typename Editor = BareEditor>
struct SizedEditor
{
    SizedEditor (ArtSet set, int width, int height)
        : editor (processor, set)
    {
        editor.setSize (width, height);
    }

    TestProcessor processor;
    Editor editor;
};

/** Names a table row after its rowName field. */
struct RowName
{
    template <typename Row>
    std::string operator() (const ::testing::TestParamInfo<Row>& row) const
    {
        return row.param.rowName;
    }
};

/** Paints the whole component into an ARGB image, scale physical pixels per pixel. */
juce::Image paintToImage (juce::Component& component, float scale = 1.0f);

/** Writes the image to the test-output folder (for a person to look at). */
juce::File saveImage (const juce::Image& image, const juce::String& fileName);

/** The colour is within tolerance of the expected one in every channel. */
::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 6);
} // namespace qztest
