// Bad state blocks: thousands of random and mutated blocks (broken headers and lengths,
// bytes beyond ASCII, invalid and overlong UTF-8, comments, declarations and entities,
// white space or a byte order mark before the declaration, deep nesting, values that
// are no finite number) must never crash, read on a host-sized stack, and must restore
// the distance that a valid block holds, leave it as it was, or (for malformed text)
// do one of the two as JUCE's reader reads it.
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

// The bytes JUCE's XML writer writes: printable ASCII, tab, line feed and carriage
// return. It writes every other character as a reference.
bool holdsOnlyWrittenBytes (const std::string& text)
{
    return std::all_of (text.begin(), text.end(),
                        [] (char c) { return (c >= 0x20 && c <= 0x7e) || c == '\t' || c == '\n' || c == '\r'; });
}

const std::string xmlSpace = " \t\r\n";

// Where the text begins after white space and an XML declaration ("<?xml", white space,
// up to the first "?>"), which readers skip unread; npos when the declaration never ends.
size_t startOfBody (const std::string& text)
{
    const auto start = std::min (text.find_first_not_of (xmlSpace), text.size());

    if (text.compare (start, 5, "<?xml") != 0 || start + 5 >= text.size() || xmlSpace.find (text[start + 5]) == std::string::npos)
        return start;

    const auto end = text.find ("?>", start);
    return end == std::string::npos ? end : end + 2;
}

// Whether the text at an '&' is a reference as writers of XML write them: one of the
// five entities, or a character's number (not 0, no surrogate, nothing above
// U+10FFFF) in at most 7 decimal or 6 hexadecimal digits.
bool isReference (const std::string& rest)
{
    for (const char* name : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (rest.rfind (name, 0) == 0)
            return true;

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

    const auto code = std::stoul (digits, nullptr, hex ? 16 : 10);
    return code != 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
}

// Whether a conforming XML parser (expat, told that the text is UTF-8) finds the text
// well-formed.
bool isWellFormedForExpat (const std::string& text)
{
    auto* parser = XML_ParserCreate ("UTF-8");
    const auto wellFormed = XML_Parse (parser, text.data(), (int) text.size(), 1) == XML_STATUS_OK;
    XML_ParserFree (parser);
    return wellFormed;
}

// The distance that JUCE's reader finds in the text, as a restore sets it (the last
// child with the id "distance"; 16 m for one without a value, 8 m for a value that is
// no finite number; clamped), or none when it finds no "STATE" root or no such child.
// Only called on text with too few '<' to nest deeply.
std::optional<float> distanceAsJuceReads (const std::string& text)
{
    auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("STATE"))
        return {};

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

        const auto read = child->getStringAttribute ("value").getDoubleValue();
        metres = std::isfinite (read) ? (float) read : 8.0f;
    }

    if (! metres)
        return {};

    // Through the parameter's normalised form, as a restore sets it.
    using namespace tamsel::distance;
    const auto clamped = snapDistance (minimumMetres, maximumMetres, *metres);
    return distanceFromNormalised (minimumMetres, maximumMetres, distanceToNormalised (minimumMetres, maximumMetres, clamped));
}

// What a block should do, judged independently of the processor.
struct Expectation
{
    enum Kind
    {
        unchanged,      // refused, or holds no distance
        restores,       // sets exactly this distance
        readOrRefused,  // malformed: the distance JUCE's reader finds, if any, or none
        harmless        // text the oracle does not read: any finite distance in range
    };

    Kind kind;
    std::optional<float> metres {};
};

Expectation expectedOutcome (const juce::MemoryBlock& block)
{
    const auto size = (int64_t) block.getSize();
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    if (size <= 8 || size > tamsel::state::maximumStateBlockBytes)
        return { Expectation::unchanged };

    const auto word = [bytes] (int offset) { return (uint32_t) bytes[offset] | (uint32_t) bytes[offset + 1] << 8 | (uint32_t) bytes[offset + 2] << 16 | (uint32_t) bytes[offset + 3] << 24; };

    const auto length = (int32_t) word (4);

    if (word (0) != 0x21324356u || length <= 0)
        return { Expectation::unchanged };

    // The text that JUCE's reader sees: up to the length or the end, and the first zero.
    const auto* textBytes = bytes + 8;
    const auto textSize = (size_t) std::min<int64_t> (length, size - 8);
    const std::string text (reinterpret_cast<const char*> (textBytes),
                            (size_t) (std::find (textBytes, textBytes + textSize, 0) - textBytes));

    // What JUCE's writer never writes is refused: other bytes, any "<!" (a comment, a
    // DOCTYPE, CDATA), "<?" but the declaration, and other references.
    const auto body = startOfBody (text);

    if (! holdsOnlyWrittenBytes (text) || body == std::string::npos || text.find ("<!", body) != std::string::npos
        || text.find ("<?", body) != std::string::npos)
        return { Expectation::unchanged };

    for (auto at = text.find ('&', body); at != std::string::npos; at = text.find ('&', at + 1))
        if (! isReference (text.substr (at, 16)))
            return { Expectation::unchanged };

    // Too few '<', '=' and '&' to pass the limits on nesting, names, attributes and
    // references; other text gets no exact expectation, only a harmless outcome.
    const auto count = [&] (char c) { return std::count (text.begin() + (std::ptrdiff_t) body, text.end(), c); };

    if (count ('<') > tamsel::state::maximumStateNesting || count ('=') > tamsel::state::maximumAttributesPerElement
        || count ('&') > tamsel::state::maximumStateReferences)
        return { Expectation::harmless };

    // JUCE's value tree reads names beginning "base64:" without that prefix when their
    // value decodes, which may give a node a property twice.
    if (text.find ("base64:") != std::string::npos)
        return { Expectation::harmless };

    // Well-formed text (after the white space that readers skip) is read as any XML
    // parser reads it; the rest is JUCE's reader's to refuse or read.
    const auto reading = distanceAsJuceReads (text);

    if (! isWellFormedForExpat (text.substr (std::min (text.find_first_not_of (xmlSpace), text.size()))))
        return { Expectation::readOrRefused, reading };

    return reading ? Expectation { Expectation::restores, reading } : Expectation { Expectation::unchanged };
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

        switch (pick (15))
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
            case 13: return insertIntoText (base, leadingBytes(), 8);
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
            "\"", "'", "<", ">", "</", "/>", "=", " ", "<N>", "</N>", "<N/>", "<N a=\"&lt;\">",
            "</X>", " b=\"\"", "&#1;", "&#xFFFE;", "&#x1F600;", "\xc3\xa9", "\x01", "\x7f", "\f", "\t",
            "<?xml version=\"1.0\"?>"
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

    // What may come before the declaration: white space of XML and of other kinds, a
    // byte order mark.
    std::string leadingBytes()
    {
        static const std::string leads[] = { " ", "\r\n\t ", "\xef\xbb\xbf", "\xef\xbb\xbf\n", "\f", "\v", "\n\n\n" };
        return leads[pick (std::size (leads))];
    }

    // Bytes inserted into the XML text (at a random place unless given), with the length
    // field kept true, so that the text is read to its end.
    juce::MemoryBlock insertIntoText (const juce::MemoryBlock& block, const std::string& bytes, size_t where = 0)
    {
        if (block.getSize() < 10)
            return block;

        const auto at = where >= 8 ? where : 8 + pick (block.getSize() - 8);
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
        case Expectation::restores: ASSERT_NEAR (after, *expected.metres, 1.0e-4f * *expected.metres) << trace; break;
        case Expectation::readOrRefused:
            ASSERT_TRUE (after == before || (expected.metres && std::abs (after - *expected.metres) <= 1.0e-4f * *expected.metres))
                << after << " m\n"
                << trace;
            break;
        case Expectation::harmless:
            ASSERT_TRUE (after >= 8.0f && after <= 80.0f) << after << " m\n"
                                                          << trace;
            break;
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
        [&] {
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
            const auto size = i == 0 ? cap : i == 1 ? cap + 1
                                                    : mutator.pickSize (cap);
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
    runOnHostSizedStack ([&] {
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
    const auto siblings = [] (size_t bytes) {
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
