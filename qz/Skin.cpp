/*
 * Builds a skin by resolving each common picture from the store once by its fixed name, copying
 * the descriptions, and keeping the store for other names looked up at drawing time.
 */
#include "Skin.h"
#include "ArtStore.h"

namespace qz
{

Skin::Skin (ArtStore& artStore)
    : knob (artStore.findImage ("knob")),
      toggle (artStore.findImage ("toggle")),
      button (artStore.findImage ("button")),
      lamp (artStore.findImage ("lamp")),
      bezel (artStore.findImage ("bezel")),
      glyphs (artStore.findImage ("glyphs")),
      panel (artStore.findImage ("panel")),
      lettering (artStore.findImage ("lettering")),
      selector (artStore.findImage ("selector")),
      descriptions (artStore.descriptions),
      store (&artStore)
{
}

ArtImage* Skin::findImage (const juce::String& name) const
{
    return store != nullptr ? store->findImage (name) : nullptr;
}

float Skin::getImageScale (juce::Graphics& g) const
{
    // On a screen with physical scale 2 and a design scale of 0.75 this gives 1.5.
    return g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
}

} // namespace qz
