// Bad state blocks: thousands of random and mutated blocks must never crash and must
// either restore the distance that a valid block holds or leave it as it was.
#include <gtest/gtest.h>
#include "DistanceParameter.h"
#include "EngineTestSupport.h"
#include "StateBlockSupport.h"
#include <optional>
#include <random>

using namespace tamsel::test;

namespace
{
float distanceOf (TamselProcessor& processor)
{
    return processor.parameters.getRawParameterValue ("distance")->load();
}

// What a block should do, read independently of the processor: the distance it
// restores, or nothing when it is refused or holds no distance.
std::optional<float> expectedDistance (const juce::MemoryBlock& block)
{
    const auto size = (int64_t) block.getSize();
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    if (size <= 8)
        return {};

    const auto word = [bytes] (int offset)
    { return (uint32_t) bytes[offset] | (uint32_t) bytes[offset + 1] << 8 | (uint32_t) bytes[offset + 2] << 16 | (uint32_t) bytes[offset + 3] << 24; };

    const auto length = (int32_t) word (4);

    if (word (0) != 0x21324356u || length <= 0)
        return {};

    const auto textBytes = (int) std::min<int64_t> (length, size - 8);
    auto xml = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), textBytes));

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("STATE"))
        return {};

    std::optional<float> metres;

    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "distance")
            metres = child->hasAttribute ("value") ? (float) child->getStringAttribute ("value").getDoubleValue() : 16.0f;

    if (! metres)
        return {};

    // Through the parameter's normalised form, as a restore sets it.
    using namespace tamsel::distance;
    const auto clamped = snapDistance (minimumMetres, maximumMetres, *metres);
    return distanceFromNormalised (minimumMetres, maximumMetres,
                                   distanceToNormalised (minimumMetres, maximumMetres, clamped));
}

std::string hexOf (const juce::MemoryBlock& block)
{
    return juce::String::toHexString (block.getData(), (int) std::min<size_t> (block.getSize(), 160)).toStdString();
}

class BlockMutator
{
public:
    explicit BlockMutator (uint32_t seed) : random (seed) {}

    juce::MemoryBlock next()
    {
        const auto& base = bases[pick (bases.size())];

        switch (pick (9))
        {
            case 0: return truncate (base);
            case 1: return flipBytes (base);
            case 2: return withLength (base);
            case 3: return insertBytes (base, badUtf8());
            case 4: return insertBytes (base, randomBytes (1 + pick (12)));
            case 5: return withValueText (randomValueText());
            case 6: return randomBlock();
            case 7: return duplicateSpan (base);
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
            byteString ({ 0xed, 0xa0, 0x80 }),        // a surrogate half
            byteString ({ 0xf8, 0x88, 0x80, 0x80 }),  // five-byte form
            byteString ({ 0xff, 0xfe }),              // never valid
            byteString ({ 0xe2, 0x82 }),              // cut sequence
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
        static const char alphabet[] = "0123456789.-+eE m,x\"&<>; ";
        std::string s;
        for (auto n = pick (10); n > 0; --n)
            s.push_back (alphabet[pick (sizeof (alphabet) - 1)]);
        return s;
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

void checkBlock (TamselProcessor& processor, const juce::MemoryBlock& block, const std::string& where)
{
    const auto before = distanceOf (processor);
    const auto expected = expectedDistance (block);

    processor.setStateInformation (block.getData(), (int) block.getSize());
    const auto after = distanceOf (processor);

    if (expected)
        ASSERT_NEAR (after, *expected, 1.0e-4f * *expected) << where << "\nblock " << hexOf (block);
    else
        ASSERT_EQ (after, before) << where << "\nblock " << hexOf (block);

    // Whatever was loaded, the processor can still save, and a save loads back to itself.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    TamselProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_EQ (distanceOf (reloaded), after) << where << "\nblock " << hexOf (block);
}
} // namespace

TEST (StateFuzz, MutatedAndRandomBlocksRestoreOrLeaveTheDistance)
{
    constexpr uint32_t seed = 20261217;
    BlockMutator mutator (seed);
    TamselProcessor processor;

    for (int i = 0; i < 4000; ++i)
    {
        // Move away now and then, so that a block that restores is seen to restore.
        if (i % 7 == 0)
            setDistance (processor, 8.0f + (float) (i % 70));

        checkBlock (processor, mutator.next(), "seed " + std::to_string (seed) + ", block " + std::to_string (i));

        if (HasFatalFailure())
            return;
    }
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

TEST (StateFuzz, DeepNestingIsRefusedWithoutHarm)
{
    TamselProcessor processor;
    setDistance (processor, 30.0f);
    const auto before = distanceOf (processor);

    for (int depth : { 257, 100000 })
    {
        const auto text = stateXml ("<STATE><PARAM id=\"distance\" value=\"40\"/>" + nested (depth, "") + "</STATE>");
        const auto block = makeStateBlock (text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (distanceOf (processor), before) << "depth " << depth;
    }
}

TEST (StateFuzz, ModestNestingStillLoadsAndSurvives)
{
    const auto text = stateXml ("<STATE><PARAM id=\"distance\" value=\"40.0\"/><EXTRA>" + nested (40, "<LEAF/>")
                                + "</EXTRA></STATE>");
    TamselProcessor processor;
    processor.setStateInformation (makeStateBlock (text).getData(), (int) makeStateBlock (text).getSize());
    EXPECT_NEAR (distanceOf (processor), 40.0f, 1.0e-4f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_NE (blockText (saved).find ("<LEAF/>"), std::string::npos);
}

TEST (StateFuzz, HugeStatesLoad)
{
    // A megabyte of siblings: slow to read, but read correctly.
    std::string siblings;
    for (int i = 0; i < 20000; ++i)
        siblings += "<X id=\"" + std::to_string (i) + "\" pad=\"" + std::string (20, 'p') + "\"/>";

    const auto block = makeStateBlock (stateXml ("<STATE>" + siblings + "<PARAM id=\"distance\" value=\"55\"/></STATE>"));
    TamselProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NEAR (distanceOf (processor), 55.0f, 1.0e-4f);
}
