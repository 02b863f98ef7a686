/*
 * Checks how an art store is built from a resource table and how a shared cache hands stores out.
 * FixtureArt fills a table of named text and PNG resources, and getSource wraps it as the source a
 * store reads. The ArtStore tests cover several things: JSON descriptions are parsed into an
 * ordered document list, pictures are registered by name and density without being decoded, and
 * broken entries are skipped. The ArtStoreCache tests show that editors share one cache through
 * getShared. That cache keeps one store per table address and is rebuilt once every holder has let
 * it go.
 */
#include <gtest/gtest.h>
#include "ArtFixtures.h"
#include <thread>

using qz::test::FixtureArt;
using qz::test::makeFilledImage;

namespace
{
// Gives a design size and a four-frame lamp, so a frame count of 4 can only come from art.json.
const char* const artJson = R"({ "design": { "width": 720, "height": 540 }, "frames": { "lamp": 4 } })";

// A small art set in the order of the face's table: art.json before common.json.
void addFaceLikeArt (FixtureArt& art)
{
    art.addText ("art_json", artJson);
    art.addPng ("card1x_png", makeFilledImage (2, 3, juce::Colours::red));
    art.addPng ("card2x_png", makeFilledImage (4, 6, juce::Colours::green));
    art.addPng ("card3x_png", makeFilledImage (6, 9, juce::Colours::blue));
    art.addPng ("panel1x_png", makeFilledImage (8, 6, juce::Colours::grey));
    art.addText ("charset_json", "{ \"glyphs\": { \"order\": \"never read\" } }");
    art.addText ("common_json", qz::test::commonJson);
}

TEST (ArtStore, TakesCommonBeforeArtWhateverTheTableOrder)
{
    FixtureArt art;
    addFaceLikeArt (art);
    const qz::ArtStore store (art.getSource());

    // Only two documents are expected, because charset.json is left out.
    ASSERT_EQ (store.descriptions.documents.size(), 2u) << "charset.json is never parsed";
    EXPECT_TRUE (store.descriptions.documents[0].getDynamicObject()->hasProperty ("glyphs")) << "common.json first";
    EXPECT_TRUE (store.descriptions.documents[1].getDynamicObject()->hasProperty ("design")) << "art.json last";
    EXPECT_EQ (store.descriptions.getFrameCount ("lamp", 0), 4);
    // The glyph order is read from common.json, so the string in charset.json has no effect on
    // this length.
    EXPECT_EQ (store.descriptions.getGlyphOrder ({}).length(), 41);
}

TEST (ArtStore, RegistersPicturesWithoutDecoding)
{
    FixtureArt art;
    addFaceLikeArt (art);
    const qz::ArtStore store (art.getSource());

    // Card's three densities collapse into one entry, and panel adds the second.
    ASSERT_EQ (store.images.size(), 2u);
    auto* card = store.findImage ("card");
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->maxScale, 3);

    for (int density = 1; density <= 3; ++density)
    {
        int size = 0;
        const auto* bytes = FixtureArt::lookup (("card" + std::to_string (density) + "x_png").c_str(), size);
        // Pointer equality shows that the source points straight at the bytes the table returned.
        EXPECT_EQ (card->sources[(size_t) density].data, bytes) << "the library's bytes, not a copy";
        EXPECT_EQ (card->sources[(size_t) density].size, size);
        // An image that is not valid means nothing has been decoded yet. Registration only records
        // the bytes and their size.
        EXPECT_FALSE (card->sources[(size_t) density].image.isValid());
    }

    auto* panel = store.findImage ("panel");
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->maxScale, 1);

    EXPECT_EQ (store.findImage ("Card"), nullptr) << "names are case-sensitive";
    EXPECT_EQ (store.findImage ("knob"), nullptr);
    EXPECT_EQ (store.findImage (""), nullptr);
    // Text resources never enter the picture map, even when their stem matches a lookup name.
    EXPECT_EQ (store.findImage ("art"), nullptr) << "descriptions are no pictures";
}

TEST (ArtStore, LaterDuplicatesWin)
{
    FixtureArt art;
    // Both spellings of the suffix count as descriptions. The later 6 replaces the earlier 4 for
    // lamp.
    art.addText ("art_json", R"({ "frames": { "lamp": 4 } })");
    art.addText ("art_JSON", R"({ "frames": { "lamp": 6 } })");
    art.addPng ("knob2x_png", makeFilledImage (4, 4, juce::Colours::red));
    // Both names register density 2 of knob, and the later 8x8 picture takes the slot from the 4x4
    // one.
    art.addPng ("knob_2x_png", makeFilledImage (8, 8, juce::Colours::green));
    const qz::ArtStore store (art.getSource());

    ASSERT_EQ (store.descriptions.documents.size(), 2u);
    EXPECT_EQ (store.descriptions.getFrameCount ("lamp", 0), 6);

    auto* knob = store.findImage ("knob");
    ASSERT_NE (knob, nullptr);
    int size = 0;
    EXPECT_EQ (knob->sources[2].data, FixtureArt::lookup ("knob_2x_png", size));
    // Width 8 shows that decoding reads the replacing bytes.
    EXPECT_EQ (knob->getImageForScale (2.0f).getWidth(), 8);
}

TEST (ArtStore, TheSameIdentifierListedTwiceGivesTwoDocuments)
{
    FixtureArt art;
    // Nothing is deduplicated by identifier: each listing is parsed as its own document.
    art.addText ("common_json", qz::test::commonJson);
    art.addText ("common_json", qz::test::commonJson);
    const qz::ArtStore store (art.getSource());

    EXPECT_EQ (store.descriptions.documents.size(), 2u);
}

TEST (ArtStore, SkipsWhatIsMissingOrUnusable)
{
    FixtureArt art;
    // Name-only entries give no bytes. The picture is not registered, and the common description
    // is skipped.
    art.addNameOnly ("gone1x_png");
    art.addNameOnly ("common_json");
    // The array parses and is kept. The text after it fails to parse and is dropped, which leaves
    // one document.
    art.addText ("art_json", "[ 1, 2, 3 ]");
    art.addText ("art_JSON", "not json");
    // These bytes are registered like any PNG, because validity is only learned when they are
    // decoded.
    art.addText ("bad1x_png", "not a picture");
    // None of the four names below is registered: one has an empty stem, one has no underscore,
    // one has another suffix, and one is only the suffix.
    art.addPng ("noname_", makeFilledImage (2, 2, juce::Colours::red));
    art.addPng ("nounderscore", makeFilledImage (2, 2, juce::Colours::red));
    art.addPng ("photo1x_jpg", makeFilledImage (2, 2, juce::Colours::red));
    art.addPng ("_png", makeFilledImage (2, 2, juce::Colours::red));
    const qz::ArtStore store (art.getSource());

    EXPECT_EQ (store.findImage ("gone"), nullptr) << "no bytes: not registered";
    EXPECT_EQ (store.images.count ("gone"), 0u);
    EXPECT_EQ (store.descriptions.documents.size(), 1u) << "only the array passes, as an object";
    // With no frames described, the caller's fallback of 7 comes back unchanged.
    EXPECT_EQ (store.descriptions.getFrameCount ("lamp", 7), 7);

    auto* bad = store.findImage ("bad");
    ASSERT_NE (bad, nullptr) << "bytes that do not decode fail only when drawn";
    EXPECT_FALSE (bad->getImageForScale (1.0f).isValid());

    EXPECT_EQ (store.images.size(), 1u);
}

TEST (ArtStore, ASourceWithoutArtGivesAnEmptyStore)
{
    FixtureArt art;
    addFaceLikeArt (art);
    const auto full = art.getSource();

    // Each row breaks the source in one way: all empty, no names, zero count, negative count, or
    // no getter. Each must give a store with nothing in it.
    const qz::ArtSource sources[] = {
        {},
        { nullptr, full.numNames, full.getNamedResource },
        { full.names, 0, full.getNamedResource },
        { full.names, -1, full.getNamedResource },
        { full.names, full.numNames, nullptr },
    };

    for (const auto& source : sources)
    {
        const qz::ArtStore store (source);
        EXPECT_TRUE (store.images.empty());
        EXPECT_TRUE (store.descriptions.documents.empty());
    }
}

TEST (ArtStore, ReleaseImagesDropsEveryDecodedPicture)
{
    FixtureArt art;
    addFaceLikeArt (art);
    qz::ArtStore store (art.getSource());

    // Decodes card at 1x and 3x and panel at 1x, while leaving card 2x undecoded.
    store.findImage ("card")->getImageForScale (1.0f);
    store.findImage ("card")->getImageForScale (3.0f);
    store.findImage ("panel")->getImageForScale (1.0f);

    // releaseImages returns bytes at four per pixel: (2*3 + 6*9 + 8*6) * 4 = 108 * 4 = 432. The
    // undecoded 2x card adds nothing.
    EXPECT_EQ (store.releaseImages(), (juce::int64) (2 * 3 + 6 * 9 + 8 * 6) * 4);
    EXPECT_FALSE (store.findImage ("card")->sources[1].image.isValid());
    // Releasing drops only decoded pixels. Registration and descriptions remain, so the pictures
    // can decode again.
    EXPECT_EQ (store.findImage ("card")->maxScale, 3);
    EXPECT_EQ (store.descriptions.documents.size(), 2u);
}

//==============================================================================
TEST (ArtStoreCache, TwoEditorsShareOneCacheAndOneStore)
{
    FixtureArt art;
    addFaceLikeArt (art);

    // getShared returns an owning pointer. All editors alive at once receive the same cache.
    auto first = qz::ArtStoreCache::getShared();
    auto* firstStore = first->getStore (art.getSource());
    auto* card = firstStore->findImage ("card");
    ASSERT_NE (card, nullptr);
    const auto decoded = card->getImageForScale (2.0f);

    auto second = qz::ArtStoreCache::getShared();
    EXPECT_EQ (second, first);
    // The store is looked up by the table, so a second request with the same source finds the
    // first store.
    EXPECT_EQ (second->getStore (art.getSource()), firstStore);

    // The second editor draws what the first decoded, without decoding it again.
    EXPECT_EQ (second->getStore (art.getSource())->findImage ("card")->getImageForScale (2.0f), decoded);
}

TEST (ArtStoreCache, ANewCacheAfterTheLastEditorClosed)
{
    FixtureArt art;
    addFaceLikeArt (art);

    auto first = qz::ArtStoreCache::getShared();
    first->getStore (art.getSource())->findImage ("card")->getImageForScale (1.0f);
    // A weak pointer watches the cache, so the test can see it destroyed when the last owner
    // resets.
    std::weak_ptr<qz::ArtStoreCache> closed = first;
    first.reset();
    EXPECT_TRUE (closed.expired()) << "the slot keeps no cache alive";

    auto next = qz::ArtStoreCache::getShared();
    // The rebuilt cache has no stores, so nothing decoded under the old cache carries over.
    EXPECT_TRUE (next->stores.empty()) << "a new, empty cache";
    auto* store = next->getStore (art.getSource());
    EXPECT_EQ (store->descriptions.documents.size(), 2u) << "the descriptions are parsed again";
    EXPECT_FALSE (store->findImage ("card")->sources[1].image.isValid()) << "and the pictures decode anew";
}

TEST (ArtStoreCache, OneStorePerTableAndAnEmptyOneForNoTable)
{
    FixtureArt art;
    addFaceLikeArt (art);
    const auto source = art.getSource();
    // This source shares the table address but differs in count. The count plays no part in the
    // key.
    const qz::ArtSource sameTableOtherCount { source.names, 1, source.getNamedResource };

    qz::ArtStoreCache cache;
    auto* store = cache.getStore (source);
    EXPECT_EQ (cache.getStore (sameTableOtherCount), store) << "the table's address is the art set";

    FixtureArt other;
    other.addPng ("knob1x_png", makeFilledImage (2, 2, juce::Colours::red));
    auto* otherStore = cache.getStore (other.getSource());
    EXPECT_NE (otherStore, store);
    EXPECT_NE (otherStore->findImage ("knob"), nullptr);

    // A source with no table is stored under a null key. It still yields an empty store rather
    // than nullptr.
    auto* empty = cache.getStore (qz::ArtSource {});
    ASSERT_NE (empty, nullptr);
    EXPECT_TRUE (empty->images.empty());
    EXPECT_EQ (cache.stores.count (nullptr), 1u) << "kept under the null key";
    EXPECT_EQ (cache.getStore (qz::ArtSource {}), empty);
    // The three keys are the face table, the other table and null.
    EXPECT_EQ (cache.stores.size(), 3u);
}

TEST (ArtStoreCache, ConcurrentRequestsGetTheSameStore)
{
    FixtureArt art;
    addFaceLikeArt (art);
    const auto source = art.getSource();

    // The threads race in twenty rounds to give an unsynchronised create-or-find a chance to show
    // up as two caches or two stores.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        std::vector<std::shared_ptr<qz::ArtStoreCache>> caches (4);
        std::vector<qz::ArtStore*> stores (4);
        std::vector<std::thread> threads;

        for (size_t i = 0; i < 4; ++i)
            threads.emplace_back ([&, i] {
                                      caches[i] = qz::ArtStoreCache::getShared();
                                      stores[i] = caches[i]->getStore (source); });

        for (auto& thread : threads)
            thread.join();

        for (size_t i = 1; i < 4; ++i)
        {
            EXPECT_EQ (caches[i], caches[0]);
            EXPECT_EQ (stores[i], stores[0]);
        }
    }
}

} // namespace
