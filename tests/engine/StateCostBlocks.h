#pragma once

// State blocks of the classes whose reading or writing costs the most per byte, built
// to fill a given size: the tests, the state fuzz and the benchmark share them.
#include "StateBlockSupport.h"
#include "XmlGuard.h"
#include <string>
#include <vector>

namespace tamsel::test
{
enum class CostClass
{
    rawGreaterThanInAValue, // written back as "&gt;", four times as long
    rawAmpersandInAValue,   // the same for "&amp;" (a raw '&' is refused, so "&amp;" as read)
    entityReferences,       // "&lt;" in a value: JUCE appends each decoded character alone
    characterReferences,    // "&#128512;": one character, written back as ten bytes
    nonAsciiText,           // four-byte UTF-8 characters: refused, as JUCE's writer writes references
    quotesInAValue,         // '"' inside a single-quoted value, written back as "&quot;"
    manyAttributes,         // distinct names on one element, in falling order
    similarAttributeNames,  // as many long attribute names on one element as accepted, alike up to their ends
    manyElements,           // distinct empty elements below the root, in falling order
    deepNesting,            // chains of elements nested as deep as the text allows
    // The same costs as far as a load accepts them, the rest of the block filled:
    referencesAtTheLimit,   // a long run of text, then as many references as accepted
    namesAtTheLimit,        // elements with as many attributes as accepted, as many names as accepted
    nestingAtTheLimit,      // chains nested as deep as accepted, as many elements as accepted
};

inline const std::vector<std::pair<const char*, CostClass>>& allCostClasses()
{
    static const std::vector<std::pair<const char*, CostClass>> classes {
        { "RawGreaterThanInAValue", CostClass::rawGreaterThanInAValue },
        { "RawAmpersandInAValue", CostClass::rawAmpersandInAValue },
        { "EntityReferences", CostClass::entityReferences },
        { "CharacterReferences", CostClass::characterReferences },
        { "NonAsciiText", CostClass::nonAsciiText },
        { "QuotesInAValue", CostClass::quotesInAValue },
        { "ManyAttributes", CostClass::manyAttributes },
        { "SimilarAttributeNames", CostClass::similarAttributeNames },
        { "ManyElements", CostClass::manyElements },
        { "DeepNesting", CostClass::deepNesting },
        { "ReferencesAtTheLimit", CostClass::referencesAtTheLimit },
        { "NamesAtTheLimit", CostClass::namesAtTheLimit },
        { "NestingAtTheLimit", CostClass::nestingAtTheLimit },
    };
    return classes;
}

inline std::string repeatedText (const std::string& text, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// A name from a number, in letters only, so that names of one length sort as the
// numbers do: counting down gives names in falling order, each inserted at the front
// of JUCE's sorted pool of names.
inline std::string letterName (int number)
{
    std::string name (5, 'a');
    for (auto i = name.size(); i-- > 0; number /= 26)
        name[i] = (char) ('a' + number % 26);
    return name;
}

// open, then as many units as fit in room bytes with close after them.
inline std::string filledValue (const std::string& open, const std::string& unit, const std::string& close, size_t room)
{
    std::string body = open;
    while (body.size() + unit.size() + close.size() <= room)
        body += unit;
    return body + close;
}

inline std::string manyAttributesBody (size_t room)
{
    std::string body = "<X";
    for (int n = 26 * 26 * 26 * 26 - 1; body.size() + 9 + 3 <= room; --n)
        body += " " + letterName (n) + "=\"\"";
    body += "/>";
    return body;
}

inline std::string similarAttributeNamesBody (size_t room)
{
    const auto count = (size_t) state::maximumAttributesPerElement;
    const auto nameBytes = room / count - 16;
    std::string body = "<X";
    for (size_t n = 0; n < count; ++n)
        body += " " + std::string (nameBytes, 'n') + letterName ((int) n) + "=\"\"";
    body += "/>";
    return body;
}

inline std::string manyElementsBody (size_t room)
{
    std::string body;
    for (int n = 26 * 26 * 26 * 26 - 1; body.size() + 8 <= room; --n)
        body += "<" + letterName (n) + "/>";
    return body;
}

inline std::string deepNestingBody (size_t room)
{
    std::string open, close;
    while (open.size() + close.size() + 7 <= room)
    {
        open += "<N>";
        close += "</N>";
    }
    return open + close;
}

inline std::string namesAtTheLimitBody (size_t room)
{
    std::string body;
    // The root and the distance's element hold three names.
    int names = 3;
    for (int n = 26 * 26 * 26 * 26 - 1; names + 1 + state::maximumAttributesPerElement <= state::maximumStateNames;)
    {
        body += "<" + letterName (n--);
        for (int a = 0; a < state::maximumAttributesPerElement; ++a)
            body += " " + letterName (n--) + "=\"\"";
        body += "/>";
        names += 1 + state::maximumAttributesPerElement;
    }
    // The rest of the block in the last attribute's value.
    if (room > body.size())
        body.insert (body.size() - 3, room - body.size(), 'a');
    return body;
}

inline std::string nestingAtTheLimitBody (size_t room)
{
    const auto depth = state::maximumStateNesting - 1;
    std::string chain;
    for (int i = 0; i < depth; ++i)
        chain += "<N>";
    for (int i = 0; i < depth; ++i)
        chain += "</N>";

    std::string body;
    for (int names = 3; names + depth <= state::maximumStateNames && body.size() + chain.size() <= room; names += depth)
        body += chain;
    return body;
}

// The class's content, as close to room bytes as its unit allows, never above it.
inline std::string costBody (CostClass costClass, size_t room)
{
    switch (costClass)
    {
        case CostClass::rawGreaterThanInAValue: return filledValue ("<X v=\"", ">", "\"/>", room);
        case CostClass::rawAmpersandInAValue: return filledValue ("<X v=\"", "&amp;", "\"/>", room);
        case CostClass::entityReferences: return filledValue ("<X v=\"", "&lt;", "\"/>", room);
        case CostClass::characterReferences: return filledValue ("<X v=\"", "&#128512;", "\"/>", room);
        case CostClass::nonAsciiText: return filledValue ("<X v=\"", "\xf0\x9f\x98\x80", "\"/>", room);
        case CostClass::quotesInAValue: return filledValue ("<X v='", "\"", "'/>", room);
        case CostClass::manyAttributes: return manyAttributesBody (room);
        case CostClass::similarAttributeNames: return similarAttributeNamesBody (room);
        case CostClass::manyElements: return manyElementsBody (room);
        case CostClass::deepNesting: return deepNestingBody (room);
        case CostClass::referencesAtTheLimit:
            return filledValue ("<X v=\"", "a", repeatedText ("&lt;", (size_t) state::maximumStateReferences) + "\"/>", room);
        case CostClass::namesAtTheLimit: return namesAtTheLimitBody (room);
        case CostClass::nestingAtTheLimit: return nestingAtTheLimitBody (room);
    }

    return {};
}

// A state with the distance at 40 m and the class's content, as close to
// blockBytes bytes (the whole block, header and closing zero included) as the
// class's unit allows, never above it.
inline juce::MemoryBlock makeCostBlock (CostClass costClass, size_t blockBytes)
{
    const std::string head = xmlDeclaration + " <STATE><PARAM id=\"distance\" value=\"40.0\"/>";
    const std::string tail = "</STATE>";
    const auto overhead = 9 + head.size() + tail.size();
    const auto room = blockBytes > overhead + 64 ? blockBytes - overhead : 64;

    return makeStateBlock (head + costBody (costClass, room) + tail);
}
} // namespace tamsel::test
