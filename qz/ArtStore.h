#pragma once

#include "ArtDescriptions.h"
#include "ArtImage.h"
#include "ArtSource.h"
#include <map>
#include <memory>
#include <string>

namespace qz
{

/** The usable art of one ArtSource: its parsed descriptions (every "common" file before
    every "art" file) and one ArtImage per picture name with its 1x, 2x and 3x sources.

    Built once by the ArtStoreCache; nothing is decoded when it is built and nothing of the
    source is kept but the resource pointers. It does not change afterwards except that its
    pictures decode themselves when first drawn.
*/
struct ArtStore
{
    explicit ArtStore (const ArtSource& source);

    /** One picture per base name (UTF-8, case-sensitive). */
    std::map<std::string, std::unique_ptr<ArtImage>> images;

    /** The parsed description files. */
    ArtDescriptions descriptions;

    /** The picture of that name, or null when there is none or it has no density. */
    ArtImage* findImage (const juce::String& name) const;

    /** Drops the decoded pictures of every picture and returns the bytes they held
        (width * height * 4 per valid image); the sources and descriptions stay. */
    juce::int64 releaseImages();

private:
    JUCE_DECLARE_NON_COPYABLE (ArtStore)
};

/** The stores of the process, one per art set (keyed by the address of the source's
    identifier table), shared by every open editor of the library.

    The first editor creates it through getShared, later editors get the same one while
    any holds it, and it is freed with its stores and every decoded picture when the last
    editor lets go of it.
*/
struct ArtStoreCache
{
    ArtStoreCache() = default;

    /** Guards stores. */
    juce::CriticalSection lock;

    /** The stores, keyed by ArtSource::names. */
    std::map<const void*, std::unique_ptr<ArtStore>> stores;

    /** The live cache when an editor holds one, else a new, empty one. */
    static std::shared_ptr<ArtStoreCache> getShared();

    /** The store for the source's identifier table, built on the first request. Valid as
        long as the caller holds the cache. */
    ArtStore* getStore (const ArtSource& source);

private:
    JUCE_DECLARE_NON_COPYABLE (ArtStoreCache)
};

} // namespace qz
