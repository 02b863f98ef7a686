// The saved state: JUCE's XML state block holding the value tree "STATE", whose one
// "PARAM" child stores the distance in metres.
#include "TamselProcessor.h"
#include "DistanceParameter.h"
#include "LeadingNumber.h"
#include "XmlGuard.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
bool isDistanceNode (const juce::ValueTree& node)
{
    return node.getProperty ("id").toString() == tamsel::distance::parameterId;
}

bool hasDistanceChild (const juce::ValueTree& tree)
{
    return std::any_of (tree.begin(), tree.end(), isDistanceNode);
}

// The XML text of a state block must be what JUCE's writer writes, within the limits
// (see XmlGuard.h), before JUCE's reader sees it. Blocks with a bad header are left to
// JUCE's reader, which refuses them.
bool isSafeToRead (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true;

    if (data == nullptr || sizeInBytes > tamsel::state::maximumStateBlockBytes)
        return false;

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (textLength <= 0)
        return true;

    return tamsel::state::checkStateXml (static_cast<const char*> (data) + 8,
                                         (size_t) juce::jmin (sizeInBytes - 8, textLength))
           == tamsel::state::XmlVerdict::plain;
}

// A node holding a property twice reads the first and writes the last back, so a
// save could store another distance than the one in use. JUCE's reader keeps an
// attribute written twice, and the value tree reads "base64:value" as "value".
bool holdsAPropertyTwice (const juce::ValueTree& node)
{
    const auto count = node.getNumProperties();

    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j)
            if (node.getPropertyName (i) == node.getPropertyName (j))
                return true;

    return std::any_of (node.begin(), node.end(), holdsAPropertyTwice);
}

// The stored distance as the plug-in uses it, read by a number reader of our own (the
// leading decimal number, 0 when there is none) and clamped. A value that is no finite
// number ("nan", "inf", "1e999") restores the shortest distance, as text with no
// number at all does. It is stored back as the number, so that the next save writes
// the distance in use even when the parameter did not move.
void storeDistancesAsNumbers (juce::ValueTree& tree)
{
    using namespace tamsel::distance;

    for (auto child : tree)
    {
        if (! isDistanceNode (child) || ! child.hasProperty ("value"))
            continue;

        const auto& stored = child.getProperty ("value");
        const auto read = stored.isString() ? tamsel::state::readLeadingNumber (stored.toString()) : 0.0;
        const auto metres = std::isfinite (read) ? std::clamp (read, (double) minimumMetres, (double) maximumMetres)
                                                 : (double) minimumMetres;
        child.setProperty ("value", metres, nullptr);
    }
}

// The node that holds the distance, as every save writes it.
juce::ValueTree distanceNode (float metres)
{
    return juce::ValueTree ("PARAM", { { "id", tamsel::distance::parameterId }, { "value", metres } });
}

// A state that holds only the distance, in the root's letter case.
juce::ValueTree distanceOnly (const juce::Identifier& rootType, float metres)
{
    juce::ValueTree tree (rootType);
    tree.appendChild (distanceNode (metres), nullptr);
    return tree;
}
} // namespace

void TamselProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState writes the parameter's current value into the tree under the
    // value-tree state's lock, so a save made while audio runs is consistent.
    const auto tree = parameters.copyState();

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);

    // Unknown attributes and elements are written back, and JUCE writes many a
    // character of theirs as a reference several bytes long. A save that its own load
    // would refuse keeps the distance and drops them.
    if (! isSafeToRead (destData.getData(), (int) juce::jmin (destData.getSize(), (size_t) INT_MAX)))
        if (auto xml = distanceOnly (tree.getType(), distanceValue->load()).createXml())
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

    if (holdsAPropertyTwice (loaded))
        return;

    storeDistancesAsNumbers (loaded);

    // A state without the distance keeps the current one. JUCE 7.0.5 would add the
    // missing node without a value and so reset the parameter to its default; the
    // node added here carries the current value, which the next save then stores.
    if (! hasDistanceChild (loaded))
        loaded.appendChild (distanceNode (distanceValue->load()), nullptr);

    parameters.replaceState (loaded);
}
