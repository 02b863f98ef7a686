/*
 * Builds in-memory fixtures for the widget tests. Test strips are filled with solid, widely spaced
 * colours so that frameAt can map a painted pixel back to the index of the frame that was drawn.
 * TestArt collects PNG and JSON resources by identifier, and build() passes them to an ArtStore
 * through a static lookup function that reads the file-scope artBeingBuilt pointer, which is set
 * only while that store is being constructed. A Skin is then made over the store. The remaining
 * helpers paint components into images, save PNGs, count repaint requests through a cached image,
 * and supply a processor with a "band" choice parameter and a "gain" parameter.
 */
#include "WidgetTestSupport.h"

namespace qz::test
{

namespace
{
// Opaque colours far apart from each other and from the palette.
const juce::Colour frameColours[] = { juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                      juce::Colour (0xff0000ff), juce::Colour (0xffffff00),
                                      juce::Colour (0xffff00ff), juce::Colour (0xff00ffff),
                                      juce::Colour (0xff800000), juce::Colour (0xff008000) };

// The art set whose store is being built; the lookup function cannot capture.
TestArt* artBeingBuilt = nullptr;
} // namespace

juce::Colour frameColour (int frameIndex)
{
    // The index wraps around the eight colours, so frame 9 gets the colour of frame 1.
    return frameColours[(size_t) frameIndex % std::size (frameColours)];
}

juce::Image makeStrip (int numFrames, int frameWidth, int frameHeight)
{
    // For example, makeStrip(3, 10, 5) gives a 30x5 image with x 0–9 red, x 10–19 green and x
    // 20–29 blue.
    juce::Image strip (juce::Image::ARGB, numFrames * frameWidth, frameHeight, true);

    for (int i = 0; i < numFrames; ++i)
        strip.clear ({ i * frameWidth, 0, frameWidth, frameHeight }, frameColour (i));

    return strip;
}

juce::Image solidImage (juce::Colour colour, int width, int height)
{
    // The image is not cleared on creation, since the next line fills every pixel anyway.
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

bool isNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Each of the four channels, alpha included, must be within tolerance on its own. A
    // transparent pixel therefore never matches an opaque colour.
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

// It uses a tolerance of 8 rather than isNear's default of 3 and returns the first colour that
// matches. It returns -1 for transparent pixels and for any other colour.
int frameAt (const juce::Image& image, int x, int y)
{
    const auto pixel = image.getPixelAt (x, y);

    for (int i = 0; i < (int) std::size (frameColours); ++i)
        if (isNear (pixel, frameColours[i], 8))
            return i;

    return -1;
}

// The picture is stored as PNG bytes under the name plus "1x_png", so "lamp" becomes "lamp1x_png".
// Adding the same name again replaces the bytes, and identifiers gains a second entry.
TestArt& TestArt::addPicture (const juce::String& name, const juce::Image& image)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);

    const auto identifier = (name + "1x_png").toStdString();
    resources[identifier] = png.getMemoryBlock();
    identifiers.push_back (identifier);
    return *this;
}

TestArt& TestArt::addJson (const juce::String& baseName, const juce::String& json)
{
    // "common" is stored as "common_json". The bytes are the UTF-8 text with no terminating zero,
    // and the size is given separately.
    const auto identifier = (baseName + "_json").toStdString();
    resources[identifier] = juce::MemoryBlock (json.toRawUTF8(), json.getNumBytesAsUTF8());
    identifiers.push_back (identifier);
    return *this;
}

// It is static so that it can be handed over as a plain function pointer, which is why it reaches
// the data through artBeingBuilt. It reports size 0 and null for any name it does not have, and
// whenever no build is running.
const char* TestArt::lookUp (const char* identifier, int& sizeInBytes)
{
    sizeInBytes = 0;

    if (artBeingBuilt == nullptr || identifier == nullptr)
        return nullptr;

    const auto found = artBeingBuilt->resources.find (identifier);

    if (found == artBeingBuilt->resources.end())
        return nullptr;

    sizeInBytes = (int) found->second.getSize();
    return static_cast<const char*> (found->second.getData());
}

Skin& TestArt::build()
{
    // names holds pointers into the strings in identifiers, so it is rebuilt from them on every
    // build.
    names.clear();

    for (const auto& identifier : identifiers)
        names.push_back (identifier.c_str());

    ArtSource source;
    source.names = names.data();
    source.numNames = (int) names.size();
    source.getNamedResource = &TestArt::lookUp;

    // lookUp answers only while the ArtStore constructor runs; once the pointer is reset, every
    // later lookup gets null.
    artBeingBuilt = this;
    store = std::make_unique<ArtStore> (source);
    artBeingBuilt = nullptr;

    // Building again replaces both the store and the skin, so a Skin reference returned by an
    // earlier build no longer refers to a live object.
    skin = std::make_unique<Skin> (*store);
    return *skin;
}

juce::String commonJson()
{
    // This glyph order must match the order of any glyph strip a test draws, one frame per
    // character.
    return R"({ "frames": { "toggle": 2, "button": 2, "lamp": 3, "selector": 3 },
               "glyphs": { "order": "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ" } })";
}

std::pair<bool, bool> interceptsClicks (const juce::Component& component)
{
    bool self = false, children = false;
    // JUCE writes both answers into the two variables passed by reference.
    component.getInterceptsMouseClicks (self, children);
    return { self, children };
}

juce::Image paintToImage (juce::Component& component, float scale)
{
    // Sizes are rounded, so a 300x330 component at scale 1.5 gives a 450x495 image.
    juce::Image image (juce::Image::ARGB,
                       juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale),
                       true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // Only the component's own paint runs; its children are not drawn.
    component.paint (g);
    return image;
}

void saveImage (const juce::Image& image, const juce::String& fileName)
{
    const juce::File folder (TAMSEL_TEST_OUTPUT_DIR);
    // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first to
    // keep a stale image from coming before the new PNG.
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

SaveOnFailure::~SaveOnFailure()
{
    // The check runs when the guard is destroyed, so it sees every failure up to that point. image
    // is a reference, so the image has to outlive the guard.
    if (::testing::Test::HasFailure() && image.isValid())
        saveImage (image, fileName);
}

RepaintCounter::RepaintCounter (juce::Component& componentToWatch)
{
    // Every invalidation adds one to the shared count, and the image never paints anything itself.
    struct CountingImage : juce::CachedComponentImage
    {
        explicit CountingImage (std::shared_ptr<int> counter)
            : repaints (std::move (counter)) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++*repaints, false; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++*repaints, false; }
        void releaseResources() override {}

        // The counter is shared because the component owns this image from then on, and either the
        // component or the RepaintCounter may be destroyed first.
        std::shared_ptr<int> repaints;
    };

    // The counter is meant for a visible component, so the watched component is made visible
    // first.
    componentToWatch.setVisible (true);
    componentToWatch.setCachedComponentImage (new CountingImage (repaints));
    // The count starts from zero once the cached image has been installed.
    reset();
}

void dispatchMessages (int milliseconds)
{
    // This blocks while the message loop runs for the given time, 30 ms by default.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The state tree is typed "STATE" and has no undo manager. "band" defaults to index 0 ("Low"), and
// "gain" covers 0 to 1 and defaults to 0.5. Both IDs are version 1.
ChoiceProcessor::ChoiceProcessor()
    : StubProcessor ("ChoiceProcessor"),
      parameters (*this,
                  nullptr,
                  "STATE",
                  { std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "band", 1 }, "Band",
                                                                  juce::StringArray { "Low", "Mid", "High" }, 0),
                    std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f) })
{
}

} // namespace qz::test
