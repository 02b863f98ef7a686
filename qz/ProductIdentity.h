#pragma once

#include <juce_core/juce_core.h>

namespace qz
{
/** What an editor built on qz says about the product it belongs to: the header without
    panel art, the logo badge and the about panel print these. The product fills it in
    (Tamsel from its identity settings); qz reads no build settings of its own. */
struct ProductIdentity
{
    juce::String name;           // "Tamsel"
    juce::String versionString;  // "0.1.1", printed as "v0.1.1" and "Version 0.1.1"
    juce::String maker;          // the logo badge's name and the about panel's credit line
    juce::String makerWebPage;   // the https page the about panel opens
};
} // namespace qz
