#include "ArtStore.h"
#include "ResourceName.h"

namespace qz
{

ArtStore::ArtStore (const ArtSource& source)
{
    if (source.names == nullptr || source.numNames <= 0 || source.getNamedResource == nullptr)
        return;

    struct Resource
    {
        const char* identifier;
        juce::String base;
        int scale = 1;
        juce::String extension;
    };

    std::vector<Resource> resources;

    for (int i = 0; i < source.numNames; ++i)
    {
        Resource resource { source.names[i], {}, 1, {} };

        if (resource.identifier != nullptr
            && parseResourceName (juce::String::fromUTF8 (resource.identifier), resource.base, resource.scale, resource.extension))
            resources.push_back (resource);
    }

    // The shared file first, so that the plug-in's own file wins whatever the table order.
    for (const auto* passBase : { "common", "art" })
    {
        for (const auto& resource : resources)
        {
            if (resource.extension != "json" || resource.base != passBase)
                continue;

            int size = 0;
            const auto* data = source.getNamedResource (resource.identifier, size);
            descriptions.addJson (data, size);
        }
    }

    for (const auto& resource : resources)
    {
        if (resource.extension != "png")
            continue;

        int size = 0;
        const auto* data = source.getNamedResource (resource.identifier, size);

        if (data == nullptr || size <= 0)
            continue;

        auto& image = images[resource.base.toStdString()];

        if (image == nullptr)
            image = std::make_unique<ArtImage>();

        // A later identifier of the same base and scale replaces the earlier source.
        image->setSource (resource.scale, data, size);
    }
}

ArtImage* ArtStore::findImage (const juce::String& name) const
{
    const auto found = images.find (name.toStdString());

    if (found == images.end() || found->second->maxScale <= 0)
        return nullptr;

    return found->second.get();
}

juce::int64 ArtStore::releaseImages()
{
    juce::int64 releasedBytes = 0;

    for (auto& [name, image] : images)
        releasedBytes += image->releaseImages();

    return releasedBytes;
}

namespace
{
// The process-wide slot. It never keeps a cache alive: the editors' shared pointers do.
struct SharedCacheSlot
{
    juce::SpinLock lock;
    std::weak_ptr<ArtStoreCache> cache;
};

SharedCacheSlot& getSharedCacheSlot()
{
    static SharedCacheSlot slot;
    return slot;
}
} // namespace

std::shared_ptr<ArtStoreCache> ArtStoreCache::getShared()
{
    auto& slot = getSharedCacheSlot();
    const juce::SpinLock::ScopedLockType hold (slot.lock);

    if (auto live = slot.cache.lock())
        return live;

    auto created = std::make_shared<ArtStoreCache>();
    slot.cache = created;
    return created;
}

ArtStore* ArtStoreCache::getStore (const ArtSource& source)
{
    // Held while a missing store is built, so a second request waits and gets the same one.
    const juce::ScopedLock hold (lock);

    auto& store = stores[static_cast<const void*> (source.names)];

    if (store == nullptr)
        store = std::make_unique<ArtStore> (source);

    return store.get();
}

} // namespace qz
