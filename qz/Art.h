#pragma once

// The framework's art: embedded resources, pictures at 1x/2x/3x, JSON art descriptions,
// the shared art store, the per-editor skin and glyph text.

#include "ArtSource.h"
#include "ResourceName.h"
#include "ArtImage.h"
#include "ArtDescriptions.h"
#include "ArtStore.h"
#include "Skin.h"
#include "GlyphText.h"
