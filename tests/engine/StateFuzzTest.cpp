// Bad state blocks: thousands of random and mutated blocks (broken headers and lengths,
// bad bytes, invalid and overlong UTF-8, declarations and entities, deep nesting,
// values that are no finite number) must never crash, read on a host-sized stack, and
// must either restore the distance that a valid block holds or leave it as it was.
#include <gtest/gtest.h>
#include "DistanceParameter.h"
#include "EngineTestSupport.h"
#include "StateBlockSupport.h"
#include "StateCostBlocks.h"
#include "XmlGuard.h"
#include <expat.h>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <optional>
#include <random>

using namespace tamsel::test;

namespace
{
float distanceOf (TamselProcessor& processor)
{
    return processor.parameters.getRawParameterValue ("distance")->load();
}

// The oracle's own check of UTF-8, written from the table of well-formed byte
// sequences rather than by decoding: shortest forms only, no surrogates, nothing above
// U+10FFFF, no cut sequences.
bool isWellFormedUtf8 (const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const auto inRange = [&] (size_t k, int low, int high)
        { return i + k < size && bytes[i + k] >= low && bytes[i + k] <= high; };
        const auto tail = [&] (size_t from, size_t to)
        {
            for (auto k = from; k <= to; ++k)
                if (! inRange (k, 0x80, 0xbf))
                    return false;
            return true;
        };
        const auto b = bytes[i];

        if (b <= 0x7f)
            i += 1;
        else if (b >= 0xc2 && b <= 0xdf && tail (1, 1))
            i += 2;
        else if (b == 0xe0 && inRange (1, 0xa0, 0xbf) && tail (2, 2))
            i += 3;
        else if (((b >= 0xe1 && b <= 0xec) || b == 0xee || b == 0xef) && tail (1, 2))
            i += 3;
        else if (b == 0xed && inRange (1, 0x80, 0x9f) && tail (2, 2))
            i += 3;
        else if (b == 0xf0 && inRange (1, 0x90, 0xbf) && tail (2, 3))
            i += 4;
        else if (b >= 0xf1 && b <= 0xf3 && tail (1, 3))
            i += 4;
        else if (b == 0xf4 && inRange (1, 0x80, 0x8f) && tail (2, 3))
            i += 4;
        else
            return false;
    }

    return true;
}

// Whether a code point is one of XML's characters (tab, line feed, carriage return,
// and from the space on, without the surrogates, U+FFFE and U+FFFF).
bool isXmlCharacter (unsigned long code)
{
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff)
           || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

// Text that the state reader must read as any XML parser does, judged without reading
// it as XML: no "<!" anywhere (so no DOCTYPE, nor a comment or CDATA to hide anything
// in), no processing instruction but a leading XML declaration, only XML's characters
// (written or referred to), an '&' only as a predefined entity or a short reference,
// and too few '<', '=' and '&' to pass the limits on nesting, names, attributes and
// references. Other text gets no exact expectation, only a harmless outcome.
bool isPlainXmlText (const std::string& text)
{
    const auto declared = text.rfind ("<?xml", 0) == 0 && text.size() > 5 && std::strchr (" \t\r\n", text[5]) != nullptr;
    const auto declarationEnd = declared ? text.find ("?>") : std::string::npos;
    const auto afterDeclaration = declarationEnd == std::string::npos ? 0 : declarationEnd + 2;

    if (text.find ("<!") != std::string::npos || text.find ("<?", afterDeclaration) != std::string::npos
        || std::count (text.begin(), text.end(), '<') > tamsel::state::maximumStateNesting
        || std::count (text.begin(), text.end(), '=') > tamsel::state::maximumAttributesPerElement
        || std::count (text.begin(), text.end(), '&') > tamsel::state::maximumStateReferences)
        return false;

    // The characters as written: the UTF-8 is valid here, so only these bytes begin
    // one that is not XML's.
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto b = (unsigned char) text[i];
        const auto nonCharacter = b == 0xef && i + 2 < text.size() && (unsigned char) text[i + 1] == 0xbf
                                  && ((unsigned char) text[i + 2] == 0xbe || (unsigned char) text[i + 2] == 0xbf);

        if ((b < 0x20 && ! isXmlCharacter (b)) || nonCharacter)
            return false;
    }

    for (auto at = text.find ('&'); at != std::string::npos; at = text.find ('&', at + 1))
    {
        const auto rest = text.substr (at);
        bool predefined = false;

        for (const char* name : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            predefined = predefined || rest.rfind (name, 0) == 0;

        if (predefined)
            continue;

        const auto hex = rest.rfind ("&#x", 0) == 0;

        if (! hex && rest.rfind ("&#", 0) != 0)
            return false;

        const auto digitsStart = hex ? 3u : 2u;
        const auto semicolon = rest.find (';');

        if (semicolon == std::string::npos || semicolon <= digitsStart || semicolon > digitsStart + (hex ? 6 : 7))
            return false;

        const auto digits = rest.substr (digitsStart, semicolon - digitsStart);

        if (digits.find_first_not_of (hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
            return false;

        if (! isXmlCharacter (std::stoul (digits, nullptr, hex ? 16 : 10)))
            return false;
    }

    return true;
}

// What a conforming XML parser (expat, told that the text is UTF-8) makes of the text:
// whether it is well-formed, and whether every element and attribute name is ASCII,
// as the state reader requires. Expat leaves the declaration's version and encoding
// unchecked; XML allows a version "1." and digits, an encoding name of a letter, then
// letters, digits, '.', '_' and '-'.
struct ExpatReading
{
    bool wellFormed = false;
    bool asciiNames = true;
    bool declarationValid = true;
};

bool isVersionOfXml (const XML_Char* version)
{
    const std::string text (version);
    return text.size() > 2 && text.rfind ("1.", 0) == 0 && text.find_first_not_of ("0123456789", 2) == std::string::npos;
}

bool isEncodingName (const XML_Char* name)
{
    const std::string text (name);
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return ! text.empty() && letters.find (text[0]) != std::string::npos
           && text.find_first_not_of (letters + "0123456789._-") == std::string::npos;
}

ExpatReading readWithExpat (const std::string& text)
{
    ExpatReading reading;
    auto* parser = XML_ParserCreate ("UTF-8");
    XML_SetUserData (parser, &reading);
    XML_SetStartElementHandler (parser,
                                [] (void* data, const XML_Char* name, const XML_Char** attributes)
                                {
                                    auto& r = *static_cast<ExpatReading*> (data);
                                    const auto ascii = [] (const XML_Char* s)
                                    { return std::all_of (s, s + std::strlen (s), [] (char c) { return (unsigned char) c < 0x80; }); };

                                    r.asciiNames = r.asciiNames && ascii (name);

                                    for (auto** a = attributes; *a != nullptr; a += 2)
                                        r.asciiNames = r.asciiNames && ascii (*a);
                                });
    XML_SetXmlDeclHandler (parser,
                           [] (void* data, const XML_Char* version, const XML_Char* encoding, int)
                           {
                               auto& r = *static_cast<ExpatReading*> (data);
                               r.declarationValid = version != nullptr && isVersionOfXml (version)
                                                    && (encoding == nullptr || isEncodingName (encoding));
                           });
    reading.wellFormed = XML_Parse (parser, text.data(), (int) text.size(), 1) == XML_STATUS_OK;
    XML_ParserFree (parser);
    return reading;
}

// What a block should do, judged independently of the processor.
struct Expectation
{
    enum Kind
    {
        unchanged,   // refused, or holds no distance
        restores,    // sets exactly this distance
        harmless     // text the oracle does not read: any finite distance in range
    };

    Kind kind;
    float metres = 0.0f;
};

Expectation expectedOutcome (const juce::MemoryBlock& block)
{
    const auto size = (int64_t) block.getSize();
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    if (size <= 8 || size > tamsel::state::maximumStateBlockBytes)
        return { Expectation::unchanged };

    const auto word = [bytes] (int offset)
    { return (uint32_t) bytes[offset] | (uint32_t) bytes[offset + 1] << 8 | (uint32_t) bytes[offset + 2] << 16 | (uint32_t) bytes[offset + 3] << 24; };

    const auto length = (int32_t) word (4);

    if (word (0) != 0x21324356u || length <= 0)
        return { Expectation::unchanged };

    // The text that JUCE's reader sees: up to the length or the end, and the first zero.
    const auto* textBytes = bytes + 8;
    const auto textSize = (size_t) std::min<int64_t> (length, size - 8);
    const std::string text (reinterpret_cast<const char*> (textBytes),
                            (size_t) (std::find (textBytes, textBytes + textSize, 0) - textBytes));

    if (! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text.data()), text.size()))
        return { Expectation::unchanged };

    if (! isPlainXmlText (text))
        return { Expectation::harmless };

    // Text that is no XML, or has names beyond ASCII, is refused.
    const auto expat = readWithExpat (text);

    if (! expat.wellFormed || ! expat.asciiNames || ! expat.declarationValid)
        return { Expectation::unchanged };

    auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("STATE"))
        return { Expectation::unchanged };

    // JUCE's value tree reads names beginning "base64:" without that prefix when their
    // value decodes, which may give a node a property twice.
    if (text.find ("base64:") != std::string::npos)
        return { Expectation::harmless };

    std::optional<float> metres;

    for (auto* child : xml->getChildIterator())
    {
        if (child->getStringAttribute ("id") != "distance")
            continue;

        if (! child->hasAttribute ("value"))
        {
            metres = 16.0f;
            continue;
        }

        // A value that reads as no finite number restores the shortest distance.
        const auto read = child->getStringAttribute ("value").getDoubleValue();
        metres = std::isfinite (read) ? (float) read : 8.0f;
    }

    if (! metres)
        return { Expectation::unchanged };

    // Through the parameter's normalised form, as a restore sets it.
    using namespace tamsel::distance;
    const auto clamped = snapDistance (minimumMetres, maximumMetres, *metres);
    return { Expectation::restores, distanceFromNormalised (minimumMetres, maximumMetres,
                                                            distanceToNormalised (minimumMetres, maximumMetres, clamped)) };
}

std::string hexOf (const juce::MemoryBlock& block)
{
    return "(" + std::to_string (block.getSize()) + " bytes) "
           + juce::String::toHexString (block.getData(), (int) std::min<size_t> (block.getSize(), 4096)).toStdString();
}

std::string repeated (const std::string& text, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

class BlockMutator
{
public:
    explicit BlockMutator (uint32_t seed) : random (seed) {}

    // One of the mutations that keep most of a block: cuts, flipped bytes, a wrong
    // length, bad UTF-8, markup, a repeated span.
    juce::MemoryBlock mutate (const juce::MemoryBlock& block)
    {
        switch (pick (6))
        {
            case 0: return truncate (block);
            case 1: return flipBytes (block);
            case 2: return withLength (block);
            case 3: return insertIntoText (block, badUtf8());
            case 4: return insertIntoText (block, markup());
            default: return duplicateSpan (block);
        }
    }

    size_t pickSize (size_t largest) { return 1 + pick (largest); }

    juce::MemoryBlock next()
    {
        const auto& base = bases[pick (bases.size())];

        switch (pick (14))
        {
            case 0: return truncate (base);
            case 1: return flipBytes (base);
            case 2: return withLength (base);
            case 3: return insertBytes (base, badUtf8());
            case 4: return insertBytes (base, randomBytes (1 + pick (12)));
            case 5: return withValueText (randomValueText());
            case 6: return randomBlock();
            case 7: return duplicateSpan (base);
            case 8: return insertIntoText (base, badUtf8());
            case 9: return insertIntoText (base, markup());
            case 10: return insertIntoText (insertIntoText (base, markup()), markup());
            case 11: return withDeclarationAfterTheHeader();
            case 12: return insertIntoText (base, nesting());
            default: return withLength (flipBytes (truncate (base)));
        }
    }

private:
    size_t pick (size_t n) { return std::uniform_int_distribution<size_t> (0, n - 1) (random); }

    std::string byteString (std::initializer_list<int> values)
    {
        std::string s;
        for (auto v : values)
            s.push_back ((char) v);
        return s;
    }

    juce::MemoryBlock truncate (const juce::MemoryBlock& block) { return { block.getData(), pick (block.getSize() + 1) }; }

    juce::MemoryBlock flipBytes (juce::MemoryBlock block)
    {
        if (block.getSize() == 0)
            return block;

        for (auto n = 1 + pick (4); n > 0; --n)
            static_cast<unsigned char*> (block.getData())[pick (block.getSize())] ^= (unsigned char) (1 + pick (255));

        return block;
    }

    juce::MemoryBlock withLength (juce::MemoryBlock block)
    {
        if (block.getSize() < 8)
            return block;

        const auto size = (int64_t) block.getSize();
        const int64_t choices[] = { 0, -1, 1, size - 9, size - 8, size - 10, size, 0x7fffffff, INT32_MIN, (int64_t) pick (200) };
        const auto length = (uint32_t) choices[pick (std::size (choices))];
        block.copyFrom (&length, 4, 4);
        return block;
    }

    std::string badUtf8()
    {
        const std::string sequences[] = {
            byteString ({ 0x80 }),                    // lone continuation byte
            byteString ({ 0xc0, 0xaf }),              // overlong '/'
            byteString ({ 0xc0, 0xbc }),              // overlong '<', two bytes
            byteString ({ 0xe0, 0x80, 0xbc }),        // overlong '<', three bytes
            byteString ({ 0xf0, 0x80, 0x80, 0xbc }),  // overlong '<', four bytes
            byteString ({ 0xc0, 0xbe }),              // overlong '>'
            byteString ({ 0xc0, 0xa2 }),              // overlong '"'
            byteString ({ 0xc1, 0xa6 }),              // overlong '&'
            byteString ({ 0xed, 0xa0, 0x80 }),        // a surrogate half
            byteString ({ 0xf8, 0x88, 0x80, 0x80 }),  // five-byte form
            byteString ({ 0xff, 0xfe }),              // never valid
            byteString ({ 0xe2, 0x82 }),              // cut sequence
            byteString ({ 0xf0 }),                    // a four-byte lead alone
            byteString ({ 0xf4, 0x90, 0x80, 0x80 }),  // beyond U+10FFFF
            byteString ({ 0x00 }),                    // an early zero
        };
        return sequences[pick (std::size (sequences))];
    }

    std::string randomBytes (size_t n)
    {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s.push_back ((char) pick (256));
        return s;
    }

    juce::MemoryBlock insertBytes (const juce::MemoryBlock& block, const std::string& bytes)
    {
        const auto at = pick (block.getSize() + 1);
        juce::MemoryBlock result (block.getData(), at);
        result.append (bytes.data(), bytes.size());
        result.append (static_cast<const char*> (block.getData()) + at, block.getSize() - at);
        return result;
    }

    juce::MemoryBlock duplicateSpan (const juce::MemoryBlock& block)
    {
        const auto from = pick (block.getSize());
        const auto length = pick (block.getSize() - from) + 1;
        return insertBytes (block, std::string (static_cast<const char*> (block.getData()) + from, length));
    }

    std::string randomValueText()
    {
        static const std::string words[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999",
                                              "1e300", "3.4e38", "1e39", "1e-999", "&#52;0", "4&#xD800;" };
        static const char alphabet[] = "0123456789.-+eE m,x\"&<>; naifNIFy#";
        std::string s = pick (2) == 0 ? words[pick (std::size (words))] : std::string();
        for (auto n = pick (10); n > 0; --n)
            s.insert (s.begin() + (std::ptrdiff_t) pick (s.size() + 1), alphabet[pick (sizeof (alphabet) - 1)]);
        return s;
    }

    // Declarations, entity references, comments and the characters of markup.
    std::string markup()
    {
        static const std::string pieces[] = {
            "<!DOCTYPE STATE [<!ENTITY a \"&xa;\">]>", "<!DOCTYPE STATE>", "<!ENTITY a \"b\">", "<!ELEMENT x ANY>",
            "<![CDATA[&a;<N>]]>", "<!-- <!DOCTYPE x> &a; -->", "<!-->", "-->", "<?pi <N> ?>",
            "&a;", "&xa;", "&amp;", "&LT;", "&#48;", "&#x34;", "&#xD800;", "&#x110000;", "&#;", "&#x", "&#0;", "&",
            "\"", "'", "<", ">", "</", "/>", "=", " ", "<N>", "</N>", "<N/>", "<N a=\"&lt;\">"
        };
        return pieces[pick (std::size (pieces))];
    }

    // A DOCTYPE where JUCE's reader takes it, and a distance that may use its entity.
    juce::MemoryBlock withDeclarationAfterTheHeader()
    {
        static const std::string doctypes[] = { "<!DOCTYPE STATE [<!ENTITY a \"&xa;\">]>", "<!DOCTYPE STATE [<!ENTITY a \"40\">]>",
                                                "<!DOCTYPE STATE>", "<!DOCTYPE STATE SYSTEM \"state.dtd\">" };
        static const std::string values[] = { "&a;", "4&a;", "40", "&xa;" };
        return makeStateBlock (stateXml (doctypes[pick (std::size (doctypes))] + "<STATE><PARAM id=\"distance\" value=\""
                                         + values[pick (std::size (values))] + "\"/></STATE>"));
    }

    // Elements nested shallow or far too deep, each '<' written plainly or as an
    // overlong sequence, in plain sight or behind a stray quote or inside a comment
    // whose close tags close nothing.
    std::string nesting()
    {
        static const std::string lessThans[] = { "<", byteString ({ 0xc0, 0xbc }), byteString ({ 0xe0, 0x80, 0xbc }),
                                                 byteString ({ 0xf0, 0x80, 0x80, 0xbc }) };
        const size_t depths[] = { 1 + pick (300), 5000, 20000 };
        const auto depth = depths[pick (std::size (depths))];
        const auto& lessThan = lessThans[pick (std::size (lessThans))];
        const std::string hiding[] = { "", "<A \"", "<!-->" + repeated ("</N>", depth) + "-->" };

        return hiding[pick (std::size (hiding))] + repeated (lessThan + "N>", depth)
               + repeated (lessThan + "/N>", pick (2) == 0 ? depth : 0);
    }

    // Bytes inserted into the XML text, with the length field kept true, so that the
    // text is read to its end.
    juce::MemoryBlock insertIntoText (const juce::MemoryBlock& block, const std::string& bytes)
    {
        if (block.getSize() < 10)
            return block;

        const auto at = 8 + pick (block.getSize() - 8);
        juce::MemoryBlock result (block.getData(), at);
        result.append (bytes.data(), bytes.size());
        result.append (static_cast<const char*> (block.getData()) + at, block.getSize() - at);
        const auto length = (uint32_t) (result.getSize() - 9);
        result.copyFrom (&length, 4, 4);
        return result;
    }

    juce::MemoryBlock withValueText (const std::string& value)
    {
        return makeStateBlock (stateXml ("<STATE><PARAM id=\"distance\" value=\"" + value + "\"/></STATE>"));
    }

    juce::MemoryBlock randomBlock()
    {
        auto bytes = randomBytes (pick (120));

        if (pick (2) == 0)
            return makeStateBlock (bytes, pick (2) == 0 ? -1 : (int64_t) pick (400), pick (2) == 0);

        return { bytes.data(), bytes.size() };
    }

    std::mt19937 random;
    const std::vector<juce::MemoryBlock> bases {
        makeStateBlock (stateXml ("<STATE><PARAM id=\"distance\" value=\"16.0\"/></STATE>")),
        makeStateBlock (stateXml ("<STATE><PARAM id=\"distance\" value=\"41.25\"/></STATE>")),
        makeStateBlock (stateXml ("<state><PARAM id=\"distance\" value=\"9.5\" x=\"1\"/><EXTRA id=\"e\"><IN a=\"b\"/></EXTRA></state>")),
        makeStateBlock (stateXml ("<STATE><PARAM id=\"distance\" value=\"20\"/><FOO id=\"distance\" value=\"70\"/></STATE>")),
        makeStateBlock (stateXml ("<STATE><PARAM id=\"distance\"/></STATE>")),
    };
};

void checkBlock (TamselProcessor& processor, TamselProcessor& reloaded, const juce::MemoryBlock& block,
                 const std::string& where)
{
    const auto before = distanceOf (processor);
    const auto expected = expectedOutcome (block);
    const auto trace = where + "\nblock " + hexOf (block);

    processor.setStateInformation (block.getData(), (int) block.getSize());
    const auto after = distanceOf (processor);

    switch (expected.kind)
    {
        case Expectation::unchanged: ASSERT_EQ (after, before) << trace; break;
        case Expectation::restores: ASSERT_NEAR (after, expected.metres, 1.0e-4f * expected.metres) << trace; break;
        case Expectation::harmless: ASSERT_TRUE (after >= 8.0f && after <= 80.0f) << after << " m\n" << trace; break;
    }

    // Whatever was loaded, the processor can still save, and a save loads back to itself.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    setDistance (reloaded, after == 50.0f ? 60.0f : 50.0f);
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_EQ (distanceOf (reloaded), after) << trace;
}
} // namespace

TEST (StateFuzz, MutatedAndRandomBlocksRestoreOrLeaveTheDistance)
{
    constexpr uint32_t seed = 20261217;
    BlockMutator mutator (seed);
    TamselProcessor processor, reloaded;

    // The blocks are read on a host-sized stack: one that overflows it crashes the test.
    runHostileInput (
        "seed " + std::to_string (seed),
        [&]
        {
            for (int i = 0; i < 6000; ++i)
            {
                // Move away now and then, so that a block that restores is seen to restore.
                if (i % 7 == 0)
                    setDistance (processor, 8.0f + (float) (i % 70));

                checkBlock (processor, reloaded, mutator.next(), "seed " + std::to_string (seed) + ", block " + std::to_string (i));

                if (testing::Test::HasFatalFailure())
                    return;
            }
        },
        120000);
}

namespace
{
std::string nested (int depth, const std::string& inner)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<N>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</N>";
    return text;
}
} // namespace

TEST (StateFuzz, CostClassesAtAnySizeStayQuickAndRestoreOrLeaveTheDistance)
{
    // Each class of costly block at the cap, one byte over it and at random sizes below,
    // as built and mutated; each block read under its own time and memory limit.
    constexpr uint32_t seed = 16160;
    BlockMutator mutator (seed);
    TamselProcessor processor, reloaded;
    const auto cap = (size_t) tamsel::state::maximumStateBlockBytes;

    for (const auto& [name, costClass] : allCostClasses())
    {
        for (int i = 0; i < 12; ++i)
        {
            const auto size = i == 0 ? cap : i == 1 ? cap + 1 : mutator.pickSize (cap);
            auto block = makeCostBlock (costClass, size);

            if (i >= 4)
                block = mutator.mutate (block);

            setDistance (processor, 8.0f + (float) (i * 5));
            const auto where = std::string (name) + ", seed " + std::to_string (seed) + ", block " + std::to_string (i) + " of "
                               + std::to_string (block.getSize()) + " bytes";
            runHostileInput (where, [&] { checkBlock (processor, reloaded, block, where); }, 5000);

            if (HasFatalFailure())
                return;
        }
    }
}

TEST (StateFuzz, DeepNestingIsRefusedWithoutHarm)
{
    TamselProcessor processor;
    setDistance (processor, 30.0f);
    const auto before = distanceOf (processor);

    for (int depth : { 257, 100000 })
    {
        const auto text = stateXml ("<STATE><PARAM id=\"distance\" value=\"40\"/>" + nested (depth, "") + "</STATE>");
        const auto block = makeStateBlock (text);
        runOnHostSizedStack ([&] { processor.setStateInformation (block.getData(), (int) block.getSize()); });
        EXPECT_EQ (distanceOf (processor), before) << "depth " << depth;
    }
}

TEST (StateFuzz, ModestNestingStillLoadsAndSurvives)
{
    // The root and EXTRA are two levels; the chain fills the rest of what is accepted.
    const auto text = stateXml ("<STATE><PARAM id=\"distance\" value=\"40.0\"/><EXTRA>"
                                + nested (tamsel::state::maximumStateNesting - 2, "<LEAF/>") + "</EXTRA></STATE>");
    const auto block = makeStateBlock (text);
    TamselProcessor processor;
    juce::MemoryBlock saved;
    runOnHostSizedStack ([&]
                         {
                             processor.setStateInformation (block.getData(), (int) block.getSize());
                             processor.getStateInformation (saved);
                         });
    EXPECT_NEAR (distanceOf (processor), 40.0f, 1.0e-4f);
    EXPECT_NE (blockText (saved).find ("<LEAF/>"), std::string::npos);
}

TEST (StateFuzz, StatesUpToTheCapLoadAndLargerOnesAreRefused)
{
    // Siblings with long values, as many as fit (and fewer names than the limit):
    // read correctly up to the cap.
    const auto siblings = [] (size_t bytes)
    {
        const auto head = stateXml ("<STATE>");
        const std::string tail = "<PARAM id=\"distance\" value=\"55\"/></STATE>";
        std::string body;
        for (int i = 0; head.size() + body.size() + tail.size() + 9 + 240 <= bytes; ++i)
            body += "<X id=\"" + std::to_string (i) + "\" pad=\"" + std::string (200, 'p') + "\"/>";
        body += "<X pad=\"" + std::string (bytes - 9 - head.size() - body.size() - tail.size() - 11, 'p') + "\"/>";
        return makeStateBlock (head + body + tail);
    };

    for (const auto bytes : { (size_t) tamsel::state::maximumStateBlockBytes, (size_t) tamsel::state::maximumStateBlockBytes + 1 })
    {
        const auto block = siblings (bytes);
        ASSERT_EQ (block.getSize(), bytes);
        TamselProcessor processor;
        setDistance (processor, 30.0f);
        const auto before = distanceOf (processor);
        runHostileInput ("siblings", [&] { processor.setStateInformation (block.getData(), (int) block.getSize()); });
        EXPECT_NEAR (distanceOf (processor), bytes <= (size_t) tamsel::state::maximumStateBlockBytes ? 55.0f : before, 1.0e-4f)
            << bytes << " bytes";
    }
}
