#pragma once

#include <juce_core/juce_core.h>
#include <string>

namespace tamsel::test
{
// JUCE's XML state block around the given text: the magic "VC2!", the text's length
// (or the length given), the text and a closing zero byte (unless left out).
inline juce::MemoryBlock makeStateBlock (const std::string& xmlText, int64_t lengthField = -1,
                                         bool withClosingZero = true)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) (lengthField < 0 ? (int64_t) xmlText.size() : lengthField));
    out.write (xmlText.data(), xmlText.size());

    if (withClosingZero)
        out.writeByte (0);

    return out.getMemoryBlock();
}

inline const std::string xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

inline std::string stateXml (const std::string& body)
{
    return xmlDeclaration + " " + body;
}

// The block's text, without its header and closing zero, for readable failures.
inline std::string blockText (const juce::MemoryBlock& block)
{
    if (block.getSize() <= 9)
        return {};

    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}
} // namespace tamsel::test
