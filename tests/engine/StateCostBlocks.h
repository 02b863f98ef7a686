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

// A state with the distance at 40 m and the class's content, as close to
// blockBytes bytes (the whole block, header and closing zero included) as the
// class's unit allows, never above it.
inline juce::MemoryBlock makeCostBlock (CostClass costClass, size_t blockBytes)
{
    const std::string head = xmlDeclaration + " <STATE><PARAM id=\"distance\" value=\"40.0\"/>";
    const std::string tail = "</STATE>";
    const auto overhead = 9 + head.size() + tail.size();
    const auto room = blockBytes > overhead + 64 ? blockBytes - overhead : 64;

    const auto fillValue = [&] (const std::string& open, const std::string& unit, const std::string& close)
    {
        std::string body = open;
        while (body.size() + unit.size() + close.size() <= room)
            body += unit;
        return body + close;
    };

    std::string body;

    switch (costClass)
    {
        case CostClass::rawGreaterThanInAValue: body = fillValue ("<X v=\"", ">", "\"/>"); break;
        case CostClass::rawAmpersandInAValue: body = fillValue ("<X v=\"", "&amp;", "\"/>"); break;
        case CostClass::entityReferences: body = fillValue ("<X v=\"", "&lt;", "\"/>"); break;
        case CostClass::characterReferences: body = fillValue ("<X v=\"", "&#128512;", "\"/>"); break;
        case CostClass::nonAsciiText: body = fillValue ("<X v=\"", "\xf0\x9f\x98\x80", "\"/>"); break;
        case CostClass::quotesInAValue: body = fillValue ("<X v='", "\"", "'/>"); break;

        case CostClass::manyAttributes:
        {
            body = "<X";
            for (int n = 26 * 26 * 26 * 26 - 1; body.size() + 9 + 3 <= room; --n)
                body += " " + letterName (n) + "=\"\"";
            body += "/>";
            break;
        }

        case CostClass::similarAttributeNames:
        {
            const auto count = (size_t) state::maximumAttributesPerElement;
            const auto nameBytes = room / count - 16;
            body = "<X";
            for (size_t n = 0; n < count; ++n)
                body += " " + std::string (nameBytes, 'n') + letterName ((int) n) + "=\"\"";
            body += "/>";
            break;
        }

        case CostClass::manyElements:
        {
            for (int n = 26 * 26 * 26 * 26 - 1; body.size() + 8 <= room; --n)
                body += "<" + letterName (n) + "/>";
            break;
        }

        case CostClass::deepNesting:
        {
            std::string open, close;
            while (open.size() + close.size() + 7 <= room)
            {
                open += "<N>";
                close += "</N>";
            }
            body = open + close;
            break;
        }

        case CostClass::referencesAtTheLimit:
        {
            const auto references = repeatedText ("&lt;", (size_t) state::maximumStateReferences);
            body = fillValue ("<X v=\"", "a", references + "\"/>");
            break;
        }

        case CostClass::namesAtTheLimit:
        {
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
            break;
        }

        case CostClass::nestingAtTheLimit:
        {
            const auto depth = state::maximumStateNesting - 1;
            std::string chain;
            for (int i = 0; i < depth; ++i)
                chain += "<N>";
            for (int i = 0; i < depth; ++i)
                chain += "</N>";

            for (int names = 3; names + depth <= state::maximumStateNames && body.size() + chain.size() <= room; names += depth)
                body += chain;
            break;
        }
    }

    return makeStateBlock (head + body + tail);
}
} // namespace tamsel::test
