// The framework on the plug-in's own embedded art: the generated resource table, its
// lookup, and the store, descriptions and skin built from it.

#include <gtest/gtest.h>
#include "ArtFixtures.h"
#include <BinaryData.h>

namespace
{
// Builds the source the framework reads from the generated list of identifiers, its count and the
// lookup that returns a resource's bytes and size by identifier.
qz::ArtSource embeddedSource()
{
    return { BinaryData::namedResourceList, BinaryData::namedResourceListSize, BinaryData::getNamedResource };
}

// Holds one expected row per embedded resource: its identifier, its byte size from the build, the
// parts the naming rule should split it into, and for a PNG the width and height its header must
// carry.
struct EmbeddedResource
{
    const char* identifier;
    int size;
    const char* base;
    int scale;
    const char* extension;
    int width; // of a picture, 0 for a description
    int height;
};

// The table in its order, with the sizes that the build generated.
const EmbeddedResource embeddedResources[] = {
    { "art_json", BinaryData::art_jsonSize, "art", 1, "json", 0, 0 },
    { "tamsel1x_png", BinaryData::tamsel1x_pngSize, "tamsel", 1, "png", 104, 167 },
    { "tamsel2x_png", BinaryData::tamsel2x_pngSize, "tamsel", 2, "png", 208, 334 },
    { "tamsel3x_png", BinaryData::tamsel3x_pngSize, "tamsel", 3, "png", 312, 501 },
    { "panel1x_png", BinaryData::panel1x_pngSize, "panel", 1, "png", 720, 540 },
    { "panel2x_png", BinaryData::panel2x_pngSize, "panel", 2, "png", 1440, 1080 },
    { "panel3x_png", BinaryData::panel3x_pngSize, "panel", 3, "png", 2160, 1620 },
    { "tab1x_png", BinaryData::tab1x_pngSize, "tab", 1, "png", 131, 151 },
    { "tab2x_png", BinaryData::tab2x_pngSize, "tab", 2, "png", 262, 302 },
    { "tab3x_png", BinaryData::tab3x_pngSize, "tab", 3, "png", 393, 453 },
    { "charset_json", BinaryData::charset_jsonSize, "charset", 1, "json", 0, 0 },
    { "common_json", BinaryData::common_jsonSize, "common", 1, "json", 0, 0 },
    { "logo1x_png", BinaryData::logo1x_pngSize, "logo", 1, "png", 44, 44 },
    { "logo2x_png", BinaryData::logo2x_pngSize, "logo", 2, "png", 88, 88 },
    { "logo3x_png", BinaryData::logo3x_pngSize, "logo", 3, "png", 132, 132 },
};

// The lookup's hash: 31 * hash + each byte as a signed 8-bit value, wrapping at 32 bits.
juce::uint32 resourceHash (const std::string& identifier)
{
    // The hash starts at 0, so the empty identifier hashes to 0. For example, "a" (97) gives 97,
    // and "ab" gives 31 * 97 + 98 = 3105.
    juce::uint32 hash = 0;

    // The casts sign-extend each char through int8 and int32 before the unsigned arithmetic, so a
    // byte 0xF2 adds 0xFFFFFFF2, which is -14 modulo 2^32.
    for (auto byte : identifier)
        hash = 31u * hash + (juce::uint32) (juce::int32) (juce::int8) byte;

    return hash;
}

juce::uint32 bigEndian32 (const char* bytes)
{
    // The IHDR chunk stores width and height as 4-byte big-endian integers, and this reads one the
    // same way on any host byte order.
    return juce::ByteOrder::bigEndianInt (bytes);
}

TEST (EmbeddedArt, TheTableListsTheFifteenResourcesInOrder)
{
    // The ASSERT stops the test when the counts differ, so the loop below never indexes past the
    // expected table.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (embeddedResources));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_STREQ (BinaryData::namedResourceList[i], embeddedResources[i].identifier) << "entry " << i;
}

TEST (EmbeddedArt, EveryIdentifierFindsItsOwnBytes)
{
    juce::int64 totalBytes = 0;

    for (const auto& resource : embeddedResources)
    {
        SCOPED_TRACE (resource.identifier);
        // Size starts at -1, so a lookup that never writes it fails both the equality and the
        // positive-size check.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (resource.identifier, size);

        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, resource.size);
        EXPECT_GT (size, 0);
        totalBytes += size;

        // Width 0 marks a description. Its first byte must be the opening brace, which rules out a
        // byte-order mark or leading whitespace.
        if (resource.width == 0)
        {
            EXPECT_EQ (data[0], '{') << "JSON without a byte-order mark";
            continue;
        }

        // The PNG signature, then the IHDR chunk with the picture's size.
        ASSERT_GT (size, 24);
        // Bytes 0-7 are the signature, 8-11 the chunk length, 12-15 the chunk type, and 16-19 and
        // 20-23 the width and height. The ASSERT above guarantees all 24 bytes exist.
        EXPECT_EQ (std::string (data, 8), std::string ("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ (std::string (data + 12, 4), "IHDR");
        EXPECT_EQ (bigEndian32 (data + 16), (juce::uint32) resource.width);
        EXPECT_EQ (bigEndian32 (data + 20), (juce::uint32) resource.height);
    }

    // Puts the summed size of all fifteen resources into the test report as a property.
    RecordProperty ("embeddedBytes", std::to_string (totalBytes));
}

TEST (EmbeddedArt, NullEmptyAndNearMissesFindNothing)
{
    const char* const misses[] = { "", "Art_json", "art_JSON", "art_json ", " art_json", "art_jso", "art", "tamsel@1x.png",
                                   "tamsel1x.png", "tamsel4x_png", "knob1x_png", "common_json\n" };

    for (const auto* miss : misses)
    {
        SCOPED_TRACE (miss);
        // Size starts at a non-zero sentinel, so the checks show each miss resets it to 0. The
        // misses cover the empty string, case changes, padding, truncation, other file-name forms,
        // an unlisted scale and an unlisted base name.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (miss, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    int size = 123;
    // A null identifier must behave like a miss: a null result and size 0.
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedArt, TheHashAloneSelects)
{
    // Zero is the hash of the empty identifier, which must find nothing, so no real identifier may
    // share it.
    for (const auto& resource : embeddedResources)
        EXPECT_NE (resourceHash (resource.identifier), 0u) << resource.identifier << ": the empty identifier's hash";

    // Equal hashes select the same resource, whatever the text: "ar" and "bS" add up alike.
    const std::string sameHash = "bSt_json";
    // The ASSERT confirms the collision holds before the lookup below relies on it.
    ASSERT_EQ (resourceHash (sameHash), resourceHash ("art_json"));

    int size = 0;
    // The pointer comparison shows the colliding text returns art.json's own buffer, not some
    // other resource.
    EXPECT_EQ (BinaryData::getNamedResource (sameHash.c_str(), size), BinaryData::art_json);
    EXPECT_EQ (size, BinaryData::art_jsonSize);

    // Bytes from 0x80 count as negative: "s\xF2" adds up as "on" only with signed bytes.
    const std::string signedHash = "art_jss\xF2";
    // With unsigned bytes resourceHash would differ here and the ASSERT would stop the test. The
    // lookup then shows the generated code sign-extends in the same way.
    ASSERT_EQ (resourceHash (signedHash), resourceHash ("art_json"));
    EXPECT_EQ (BinaryData::getNamedResource (signedHash.c_str(), size), BinaryData::art_json);
}

TEST (EmbeddedArt, TheNamingRuleSplitsEveryIdentifier)
{
    for (const auto& resource : embeddedResources)
    {
        SCOPED_TRACE (resource.identifier);
        juce::String base, extension;
        int scale = 0;

        // For example, "tamsel2x_png" splits into "tamsel", 2 and "png". Identifiers without a
        // scale mark, such as "art_json", give scale 1.
        EXPECT_TRUE (qz::parseResourceName (resource.identifier, base, scale, extension));
        EXPECT_EQ (base, juce::String (resource.base));
        EXPECT_EQ (scale, resource.scale);
        EXPECT_EQ (extension, juce::String (resource.extension));
    }
}

//==============================================================================
TEST (EmbeddedArt, TheStoreHoldsCommonThenArtAndFourPictures)
{
    // Built straight from the source, not through the shared cache, so nothing has been decoded by
    // another test.
    const qz::ArtStore store (embeddedSource());

    // Only two of the three JSON resources become documents, and common comes before art although
    // the table lists art_json first.
    ASSERT_EQ (store.descriptions.documents.size(), 2u);
    EXPECT_TRUE (store.descriptions.documents[0].getDynamicObject()->hasProperty ("glyphs")) << "common.json first";
    EXPECT_TRUE (store.descriptions.documents[1].getDynamicObject()->hasProperty ("design")) << "art.json last";

    // Four pictures, one per base name, each with its three densities.
    EXPECT_EQ (store.images.size(), 4u);

    for (const auto* name : { "tamsel", "panel", "tab", "logo" })
    {
        SCOPED_TRACE (name);
        auto* picture = store.findImage (name);
        ASSERT_NE (picture, nullptr);
        EXPECT_EQ (picture->maxScale, 3);

        for (int density = 1; density <= 3; ++density)
        {
            // Sources are indexed by density 1 to 3. The store keeps each PNG's bytes but decodes
            // none until a scale is asked for.
            EXPECT_NE (picture->sources[(size_t) density].data, nullptr);
            EXPECT_FALSE (picture->sources[(size_t) density].image.isValid()) << "nothing decoded yet";
        }
    }

    // Lookup is exact and case-sensitive, and description resources never become pictures.
    for (const auto* missing : { "knob", "Tamsel", "", "charset", "art", "common" })
        EXPECT_EQ (store.findImage (missing), nullptr) << missing;
}

TEST (EmbeddedArt, DescriptionsOfCommonAndArt)
{
    const qz::ArtStore store (embeddedSource());
    const auto& descriptions = store.descriptions;

    // Lookups take dotted paths through the documents, here into common.json's glyph order.
    EXPECT_EQ (descriptions.lookup ("glyphs.order").toString(), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ ((int) descriptions.lookup ("design.width"), 720);
    EXPECT_EQ (descriptions.getDesignSize ({ 0, 0 }), std::make_pair (720, 540));
    EXPECT_TRUE (descriptions.lookup ("layout").getDynamicObject()->hasProperty ("tabHit"));
    // A path to a missing entry yields a void var, not an error.
    EXPECT_TRUE (descriptions.lookup ("layout.tab.0").isVoid());
    // "lamp" takes its frame count of 3 from the descriptions, while "knob" returns the 5 passed
    // in.
    EXPECT_EQ (descriptions.getFrameCount ("lamp", 5), 3);
    EXPECT_EQ (descriptions.getFrameCount ("knob", 5), 5);
    EXPECT_EQ (descriptions.getLayoutRect ("content", {}), juce::Rectangle<float> (0, 0, 720, 540));

    // The 1x pictures are as large as their layout rectangles.
    for (const auto* name : { "tamsel", "tab", "logo" })
    {
        SCOPED_TRACE (name);
        const auto rect = descriptions.getLayoutRect (name, {});
        int size = 0;
        const auto* png = BinaryData::getNamedResource ((juce::String (name) + "1x_png").toRawUTF8(), size);
        ASSERT_NE (png, nullptr);
        // Compares the PNG header's width and height with the layout rectangle's.
        EXPECT_EQ ((float) bigEndian32 (png + 16), rect.getWidth());
        EXPECT_EQ ((float) bigEndian32 (png + 20), rect.getHeight());
    }
}

TEST (EmbeddedArt, TheSkinHasOnlyThePanel)
{
    // Takes the store through the shared cache, as an editor does, rather than building its own.
    auto cache = qz::ArtStoreCache::getShared();
    auto* store = cache->getStore (embeddedSource());
    const qz::Skin skin (*store);

    // Of the skin's common pictures, only the panel exists in this art.
    ASSERT_NE (skin.panel, nullptr);
    EXPECT_EQ (skin.panel->maxScale, 3);

    // All eight other common picture slots must resolve to null.
    for (auto* absent : { skin.knob, skin.toggle, skin.button, skin.lamp, skin.bezel, skin.glyphs, skin.lettering, skin.selector })
        EXPECT_EQ (absent, nullptr);

    ASSERT_NE (skin.findImage ("tamsel"), nullptr);
    EXPECT_EQ (skin.findImage ("knob"), nullptr);
    // The logo's design size is its 1x size, 44 x 44.
    EXPECT_EQ (skin.findImage ("logo")->getDesignSize(), std::make_pair (44, 44));

    // No glyph sheet in this art: the text always takes the font.
    const auto fallbackColour = juce::Colour (0xff20c040);
    // Starts from a clear canvas and counts only pixels exactly equal to the fallback colour. More
    // than 10 of them shows the font drew the digits.
    auto canvas = qz::test::makeFilledImage (60, 30, juce::Colours::transparentBlack);
    {
        juce::Graphics g (canvas);
        qz::drawGlyphText (g, skin, "12.5", { 0, 0, 60, 30 }, juce::Justification::centred, 1.0f, fallbackColour);
    }

    int fallbackPixels = 0;

    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            fallbackPixels += canvas.getPixelAt (x, y) == fallbackColour ? 1 : 0;

    EXPECT_GT (fallbackPixels, 10);
}

TEST (EmbeddedArt, EditorsShareTheStoreAndItsDecodedPictures)
{
    auto first = qz::ArtStoreCache::getShared();
    auto* store = first->getStore (embeddedSource());
    // Decodes tamsel's 1x source on demand inside the shared store.
    const auto& decoded = store->findImage ("tamsel")->getImageForScale (1.0f);
    ASSERT_TRUE (decoded.isValid());
    EXPECT_EQ (decoded.getWidth(), 104);
    // juce::Image copies share pixel data and == compares that shared data, so equality below
    // shows the second handle sees this same decoded picture, not a fresh decode.
    const auto decodedCopy = decoded;

    auto second = qz::ArtStoreCache::getShared();
    EXPECT_EQ (second->getStore (embeddedSource()), store);
    EXPECT_EQ (second->getStore (embeddedSource())->findImage ("tamsel")->getImageForScale (1.0f), decodedCopy);

    // With both handles released, the test expects the next handle to hold a new store in which
    // nothing is decoded.
    first.reset();
    second.reset();
    auto next = qz::ArtStoreCache::getShared();
    EXPECT_FALSE (next->getStore (embeddedSource())->findImage ("tamsel")->sources[1].image.isValid());
}

} // namespace
