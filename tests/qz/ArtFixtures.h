#pragma once

// Small in-memory art sets for the framework's tests: PNG files made on the spot, JSON
// texts, and a resource table with a lookup that behaves like the generated one.

#include "qz/Art.h"
#include <map>
#include <string>
#include <vector>

namespace qz::test
{

/** An image of one colour. */
juce::Image makeFilledImage (int width, int height, juce::Colour colour);

/** The PNG file of an image. */
juce::MemoryBlock encodePng (const juce::Image& image);

/** A resource table with static addresses for the test's lifetime and a plain lookup
    function, as an editor's BinaryData gives. */
class FixtureArt
{
public:
    FixtureArt();
    ~FixtureArt();

    /** Adds a resource under an identifier; the table lists identifiers in call order.
        Listing an identifier twice lists it twice, with the later bytes. */
    void add (const std::string& identifier, const juce::MemoryBlock& bytes);
    void addText (const std::string& identifier, const std::string& text);
    void addPng (const std::string& identifier, const juce::Image& image);

    /** Lists an identifier without bytes behind it. */
    void addNameOnly (const std::string& identifier);

    qz::ArtSource getSource() const;

    /** The lookup of the active fixture (the latest constructed). */
    static const char* lookup (const char* identifier, int& sizeInBytes);

private:
    std::vector<std::unique_ptr<std::string>> identifiers;
    std::vector<const char*> names;
    std::map<std::string, juce::MemoryBlock> resources;
    FixtureArt* previous = nullptr;
};

/** The catalogue's common.json entries, as the framework's own tests know them. */
extern const char* const commonJson;

/** Where failing pixel tests leave their picture. */
void saveTestImage (const juce::Image& image, const juce::String& name);

/** The colour of one pixel as 0xAARRGGBB, for readable failure messages. */
juce::uint32 argbAt (const juce::Image& image, int x, int y);

} // namespace qz::test
