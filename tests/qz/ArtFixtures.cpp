/*
 * Builds in-memory art for tests. FixtureArt keeps identifiers, a pointer list of their names and
 * their bytes, and hands the framework an ArtSource whose static lookup reads from the most
 * recently constructed live fixture. Fixtures form a stack through activeFixture and previous, so
 * nested fixtures must end in reverse order of construction.
 */
#include "ArtFixtures.h"

namespace qz::test
{

namespace
{
// Top of the fixture stack; lookup reads only from here.
FixtureArt* activeFixture = nullptr;
}

const char* const commonJson = R"({
  "_comment": [ "The catalogue's shared art description." ],
  "frames": { "toggle": 2, "button": 2, "lamp": 3, "selector": 3 },
  "glyphs": { "order": "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ" },
  "knob": { "startDegrees": -150, "endDegrees": 150 }
})";

juce::Image makeFilledImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

FixtureArt::FixtureArt() : previous (activeFixture)
{
    activeFixture = this;
}

FixtureArt::~FixtureArt()
{
    activeFixture = previous;
}

void FixtureArt::add (const std::string& identifier, const juce::MemoryBlock& bytes)
{
    // Each identifier lives in its own heap string, so the c_str pointers in names stay valid when
    // the vector grows.
    identifiers.push_back (std::make_unique<std::string> (identifier));
    names.push_back (identifiers.back()->c_str());
    // A repeated identifier replaces the bytes but is listed again.
    resources[identifier] = bytes;
}

void FixtureArt::addText (const std::string& identifier, const std::string& text)
{
    add (identifier, juce::MemoryBlock (text.data(), text.size()));
}

void FixtureArt::addPng (const std::string& identifier, const juce::Image& image)
{
    add (identifier, encodePng (image));
}

void FixtureArt::addNameOnly (const std::string& identifier)
{
    identifiers.push_back (std::make_unique<std::string> (identifier));
    names.push_back (identifiers.back()->c_str());
}

qz::ArtSource FixtureArt::getSource() const
{
    // Points into names, so the source stays valid only until names next grows.
    return { names.data(), (int) names.size(), &FixtureArt::lookup };
}

const char* FixtureArt::lookup (const char* identifier, int& sizeInBytes)
{
    sizeInBytes = 0;

    if (activeFixture == nullptr || identifier == nullptr)
        return nullptr;

    const auto found = activeFixture->resources.find (identifier);

    // A name listed by addNameOnly, or one with empty bytes, reads as absent with size 0.
    if (found == activeFixture->resources.end() || found->second.getSize() == 0)
        return nullptr;

    sizeInBytes = (int) found->second.getSize();
    return static_cast<const char*> (found->second.getData());
}

void saveTestImage (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (TAMSEL_TEST_OUTPUT_DIR).getChildFile (name + ".png");
    // Any old picture is removed first, so a failed open leaves no stale file behind.
    file.deleteFile();

    if (juce::FileOutputStream stream (file); stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}

juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

} // namespace qz::test
