// The saved state: JUCE's XML state block holding the value tree "STATE", whose one
// "PARAM" child stores the distance in metres.
#include "TamselProcessor.h"

void TamselProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState writes the parameter's current value into the tree under the
    // value-tree state's lock, so a save made while audio runs is consistent.
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TamselProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // hasTagName ignores letter case: a root written "state" is accepted. The tree's
    // type is always "STATE" in some letter case, so the constant gives the same answer
    // without reading the tree outside its lock.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (stateTreeType))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
