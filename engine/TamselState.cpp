// The saved state: JUCE's XML state block holding the value tree "STATE", whose one
// "PARAM" child stores the distance in metres.
#include "TamselProcessor.h"
#include "DistanceParameter.h"
#include "XmlGuard.h"
#include <cmath>

namespace
{
bool hasDistanceChild (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == tamsel::distance::parameterId)
            return true;

    return false;
}

// The XML text of a state block, as JUCE's reader will see it, must be safe to read
// (see XmlGuard.h). Blocks with a bad header are left to JUCE's reader, which refuses
// them.
bool isSafeToRead (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true;

    if (data == nullptr)
        return false;

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textLength <= 0)
        return true;

    return tamsel::state::checkStateXml (static_cast<const char*> (data) + 8,
                                         (size_t) juce::jmin (sizeInBytes - 8, textLength),
                                         tamsel::state::maximumStateNesting)
           == tamsel::state::XmlVerdict::safe;
}

// A stored distance that reads as no finite number ("nan", "inf", "1e999") restores
// the shortest distance, as text with no number at all does. It is stored as such, so
// that the next save writes a number even when the parameter did not move.
void replaceNonFiniteDistances (juce::ValueTree& tree)
{
    for (auto child : tree)
        if (child.getProperty ("id").toString() == tamsel::distance::parameterId && child.hasProperty ("value")
            && ! std::isfinite ((double) child.getProperty ("value")))
            child.setProperty ("value", (double) tamsel::distance::minimumMetres, nullptr);
}
} // namespace

void TamselProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState writes the parameter's current value into the tree under the
    // value-tree state's lock, so a save made while audio runs is consistent.
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TamselProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isSafeToRead (data, sizeInBytes))
        return;

    // hasTagName ignores letter case: a root written "state" is accepted. The tree's
    // type is always "STATE" in some letter case, so the constant gives the same answer
    // without reading the tree outside its lock.
    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTreeType))
        return;

    auto loaded = juce::ValueTree::fromXml (*xml);
    replaceNonFiniteDistances (loaded);

    // A state without the distance keeps the current one. JUCE 7.0.5 would add the
    // missing node without a value and so reset the parameter to its default; the
    // node added here carries the current value, which the next save then stores.
    if (! hasDistanceChild (loaded))
        loaded.appendChild (juce::ValueTree ("PARAM", { { "id", tamsel::distance::parameterId },
                                                        { "value", distanceValue->load() } }),
                            nullptr);

    parameters.replaceState (loaded);
}
