// The saved state: the bytes a save writes and what a load accepts and restores.
#include <gtest/gtest.h>
#include "EngineTestSupport.h"
#include "StateBlockSupport.h"
#include "StateCostBlocks.h"
#include "XmlGuard.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <vector>

using namespace tamsel::test;

namespace
{
float distanceOf (TamselProcessor& processor)
{
    return processor.parameters.getRawParameterValue ("distance")->load();
}

juce::MemoryBlock saveState (TamselProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void loadState (TamselProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock readFixture (const char* name)
{
    juce::MemoryBlock block;
    juce::File (TAMSEL_ENGINE_FIXTURES_DIR).getChildFile (name).loadFileAsData (block);
    return block;
}
} // namespace

TEST (State, SixteenMetresSavesTheKnownBlock)
{
    TamselProcessor processor;
    const auto block = saveState (processor);

    const std::string text = stateXml ("<STATE><PARAM id=\"distance\" value=\"16.0\"/></STATE>");
    ASSERT_EQ (text.size(), 89u);
    EXPECT_EQ (block, makeStateBlock (text)) << blockText (block);
    ASSERT_EQ (block.getSize(), 98u);

    const unsigned char start[] = { 0x56, 0x43, 0x32, 0x21, 0x59, 0x00, 0x00, 0x00, 0x3C, 0x3F, 0x78, 0x6D, 0x6C };
    EXPECT_EQ (memcmp (block.getData(), start, sizeof (start)), 0);
    EXPECT_EQ (static_cast<const char*> (block.getData())[97], 0);
}

TEST (State, SavedFixtureStillMatchesAndLoads)
{
    const auto fixture = readFixture ("state-16m.bin");
    ASSERT_EQ (fixture.getSize(), 98u);

    TamselProcessor saver;
    EXPECT_EQ (saveState (saver), fixture);

    TamselProcessor loader;
    setDistance (loader, 50.0f);
    loadState (loader, fixture);
    EXPECT_EQ (distanceOf (loader), 16.0f);
    EXPECT_EQ (saveState (loader), fixture);
}

TEST (State, ValuesAreWrittenAsJuceWritesADouble)
{
    struct Row
    {
        float normalised;
        const char* value;
    };

    for (auto row : { Row { 0.0f, "8.0" }, Row { 1.0f, "80.0" }, Row { 0.5f, "25.29822158813477" } })
    {
        TamselProcessor processor;
        distanceParameter (processor).setValueNotifyingHost (row.normalised);

        const auto text = blockText (saveState (processor));
        EXPECT_EQ (text, stateXml (std::string ("<STATE><PARAM id=\"distance\" value=\"") + row.value + "\"/></STATE>"));
    }
}

TEST (State, OwnSavesHold97To111Bytes)
{
    // A whole number of metres is written with one digit after the point, any other
    // value with 15 significant digits: 97 bytes at 8 m, 98 at 16 m, 111 at most.
    TamselProcessor processor;
    std::vector<size_t> sizes;

    for (int step = 0; step <= 1000; ++step)
    {
        distanceParameter (processor).setValueNotifyingHost ((float) step / 1000.0f);
        sizes.push_back (saveState (processor).getSize());
    }

    EXPECT_EQ (*std::min_element (sizes.begin(), sizes.end()), 97u);
    EXPECT_EQ (*std::max_element (sizes.begin(), sizes.end()), 111u);
}

TEST (State, SavingChangesNothing)
{
    TamselProcessor processor;
    setDistance (processor, 33.0f);
    const auto before = distanceOf (processor);

    const auto first = saveState (processor);
    EXPECT_EQ (saveState (processor), first);
    EXPECT_EQ (distanceOf (processor), before);
}

TEST (State, SaveAndLoadRoundTrip)
{
    for (float metres : { 8.0f, 9.5f, 12.25f, 16.0f, 44.987f, 79.9f, 80.0f })
    {
        TamselProcessor a, b;
        setDistance (a, metres);
        loadState (b, saveState (a));
        EXPECT_EQ (distanceOf (b), distanceOf (a)) << metres;
        EXPECT_EQ (saveState (b), saveState (a)) << metres;
    }
}

namespace
{
struct LoadRow
{
    const char* name;
    juce::MemoryBlock block;
    float expectedMetres; // 0: the distance must stay where it was
};

constexpr float unchanged = 0.0f;
constexpr float startMetres = 30.0f;

std::string paramState (const std::string& children, const std::string& root = "STATE")
{
    return stateXml ("<" + root + ">" + children + "</" + root + ">");
}

juce::MemoryBlock truncated (const juce::MemoryBlock& block, size_t size)
{
    return juce::MemoryBlock (block.getData(), size);
}

juce::MemoryBlock withFirstByte (juce::MemoryBlock block, char byte)
{
    static_cast<char*> (block.getData())[0] = byte;
    return block;
}

const std::string param40 = "<PARAM id=\"distance\" value=\"40.0\"/>";

juce::MemoryBlock withValue (const std::string& value)
{
    return makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"" + value + "\"/>"));
}

// A valid distance of 40 m with another attribute holding the given bytes.
juce::MemoryBlock withNote (const std::string& bytes)
{
    return makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"40.0\" note=\"" + bytes + "\"/>"));
}

std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Elements nested depth levels deep below the root, beside a valid distance of 40 m;
// each '<' written as the given bytes.
juce::MemoryBlock nestedBelowTheRoot (int depth, const std::string& lessThan = "<")
{
    return makeStateBlock (paramState (param40 + repeated (lessThan + "N>", depth) + repeated (lessThan + "/N>", depth)));
}

// A DOCTYPE whose entity refers to itself through JUCE's reading of "&xa;" as "a",
// used by the distance: JUCE 7.0.5 expands it until the stack overflows.
const std::string selfReferringEntity = stateXml ("<!DOCTYPE STATE [<!ENTITY a \"&xa;\">]>"
                                                  "<STATE><PARAM id=\"distance\" value=\"&a;\"/></STATE>");

// Deep nesting that a scanner blind to how JUCE reads would not count: hidden after a
// quote that opens no attribute value, or behind close tags inside a comment that
// begins "<!-->".
const std::string nestingAfterAStrayQuote = paramState (param40 + "<A \"" + repeated ("<N>", 5000) + repeated ("</N>", 5000));
const std::string nestingAfterCloseTagsInAComment = paramState (param40 + "<!-->" + repeated ("</N>", 5000) + "-->"
                                                                + repeated ("<N>", 5000) + repeated ("</N>", 5000));

// A valid distance of 40 m and an element whose value pads the block to the given size.
juce::MemoryBlock paddedTo (size_t blockBytes)
{
    const auto bare = paramState (param40 + "<X v=\"\"/>");
    return makeStateBlock (paramState (param40 + "<X v=\"" + std::string (blockBytes - 9 - bare.size(), 'p') + "\"/>"));
}

// A valid distance of 40 m beside elements with the given numbers of attributes.
juce::MemoryBlock withAttributes (int elements, int attributesEach)
{
    std::string body;
    for (int e = 0; e < elements; ++e)
    {
        body += "<E" + std::to_string (e);
        for (int a = 0; a < attributesEach; ++a)
            body += " a" + std::to_string (a) + "=\"\"";
        body += "/>";
    }
    return makeStateBlock (paramState (param40 + body));
}

// 50 digits: a four and 49 nines in the exponent.
const std::string fiftyDigitsDown = "4e-" + std::string (49, '9');
const std::string fiftyDigitsUp = "4e" + std::string (49, '9');

std::vector<LoadRow> loadRows()
{
    const auto valid = makeStateBlock (paramState (param40));
    const auto cutText = paramState (param40).substr (0, 60);

    return {
        { "Valid40", valid, 40.0f },
        { "EightBytes", truncated (valid, 8), unchanged },
        { "FourBytes", truncated (valid, 4), unchanged },
        { "Empty", juce::MemoryBlock(), unchanged },
        { "OtherMagic", withFirstByte (valid, 0x57), unchanged },
        { "LengthZero", makeStateBlock (paramState (param40), 0), unchanged },
        { "LengthTopBitSet", makeStateBlock (paramState (param40), 0x80000000LL + 89), unchanged },
        { "LengthBeyondTheBytes", makeStateBlock (paramState (param40), 5000), 40.0f },
        { "LengthBeyondTheBytesNoZero", makeStateBlock (paramState (param40), 5000, false), 40.0f },
        { "CutShort", makeStateBlock (cutText, 200, false), unchanged },
        { "LengthShorterThanTheText", makeStateBlock (paramState (param40), 60), unchanged },
        { "NotXml", makeStateBlock ("distance=40"), unchanged },
        { "LowerCaseRoot", makeStateBlock (paramState (param40, "state")), 40.0f },
        { "RootStates", makeStateBlock (paramState (param40, "STATES")), unchanged },
        { "RootPlugin", makeStateBlock (paramState (param40, "PLUGIN")), unchanged },
        { "Value200", makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"200\"/>")), 80.0f },
        { "Value5", makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"5\"/>")), 8.0f },
        { "ValueAbc", makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"abc\"/>")), 8.0f },
        { "ValueWithUnit", makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"21.5 m\"/>")), 21.5f },
        { "NoValue", makeStateBlock (paramState ("<PARAM id=\"distance\"/>")), 16.0f },
        { "OtherTag", makeStateBlock (paramState ("<FOO id=\"distance\" value=\"20\"/>")), 20.0f },
        { "TwoChildren",
          makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"20\"/><PARAM id=\"distance\" value=\"30\"/>")),
          30.0f },
        { "OtherIdOnly", makeStateBlock (paramState ("<PARAM id=\"width\" value=\"20\"/>")), unchanged },
        { "EmptyRoot", makeStateBlock (stateXml ("<STATE/>")), unchanged },
        { "NoDeclaration", makeStateBlock ("<STATE>" + param40 + "</STATE>"), 40.0f },
        { "SpaceBeforeTheDeclaration", makeStateBlock (" \r\n\t" + paramState (param40)), 40.0f },
        // JUCE's reader takes no byte order mark, so a check that skipped it would gain nothing.
        { "ByteOrderMarkFirst", makeStateBlock ("\xef\xbb\xbf" + paramState (param40)), unchanged },

        // Values that read as no finite number restore 8 m; a huge finite one clamps.
        { "ValueNan", withValue ("nan"), 8.0f },
        { "ValueNaNMixedCase", withValue ("NaN"), 8.0f },
        { "ValueMinusNan", withValue ("-nan"), 8.0f },
        { "ValueInf", withValue ("inf"), 8.0f },
        { "ValueMinusInf", withValue ("-inf"), 8.0f },
        { "ValueInfinity", withValue ("Infinity"), 8.0f },
        { "Value1e999", withValue ("1e999"), 8.0f },
        { "Value1e300", withValue ("1e300"), 80.0f },

        // Declarations: no save holds one, and JUCE expands a DOCTYPE's entities.
        { "DoctypeWithAnEntityReferringToItself", makeStateBlock (selfReferringEntity), unchanged },
        { "Doctype", makeStateBlock (stateXml ("<!DOCTYPE STATE><STATE>" + param40 + "</STATE>")), unchanged },
        { "EntityDeclaration", makeStateBlock (paramState ("<!ENTITY a \"b\">" + param40)), unchanged },
        { "CommentHoldingADeclaration", makeStateBlock (paramState ("<!-- <!DOCTYPE x> &x; -->" + param40)), unchanged },
        { "CdataSection", makeStateBlock (paramState ("<X><![CDATA[<!DOCTYPE x> &x; <N><N>]]></X>" + param40)), unchanged },

        // Entity references: the five predefined ones and references to characters only.
        { "UndefinedEntityInAValue", withValue ("&x;"), unchanged },
        { "UndefinedEntityInText", makeStateBlock (paramState (param40 + "<T>&x;</T>")), unchanged },
        { "AmpersandWithoutAName", makeStateBlock (paramState (param40 + "<T>a & b;</T>")), unchanged },
        { "PredefinedEntities", makeStateBlock (paramState (param40 + "<T a=\"&amp;&lt;&gt;&quot;&apos;\">&amp;</T>")), 40.0f },
        { "EntityInCapitals", makeStateBlock (paramState (param40 + "<T>&AMP;</T>")), unchanged },
        { "CharacterReferences", withValue ("&#52;&#x30;"), 40.0f },
        { "ReferenceToNothing", withValue ("&#x;40"), unchanged },
        { "ReferenceToZero", withValue ("&#0;40"), unchanged },
        { "ReferenceToASurrogate", withValue ("4&#xD800;0"), unchanged },
        { "ReferenceBeyondUnicode", withValue ("&#x110000;40"), unchanged },
        { "ReferenceWithALetter", withValue ("&#4a;40"), unchanged },
        { "ReferenceWithTooManyDigits", withValue ("&#x000000034;0"), unchanged },
        { "TextEndingInsideAReference", makeStateBlock (stateXml ("<STATE>" + param40 + "<T a=\"&#x")), unchanged },

        // Printable ASCII only, as JUCE's writer writes: it writes every other character as a
        // reference. (JUCE decodes bytes that are not shortest-form UTF-8 as other characters.)
        { "OverlongDigit", withValue ("4\xc0\xb0"), unchanged },
        { "Surrogate", withNote ("\xed\xa0\x80"), unchanged },
        { "CodePointBeyondUnicode", withNote ("\xf4\x90\x80\x80"), unchanged },
        { "CutSequence", withNote ("\xe2\x82"), unchanged },
        { "StrayContinuationByte", withNote ("\x80"), unchanged },
        { "FiveByteForm", withNote ("\xf8\x88\x80\x80\x80"), unchanged },
        { "RawMultiByteText", withNote ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), unchanged },
        { "MultiByteTextAsReferences", withNote ("&#233;&#8364;&#128512;"), 40.0f },
        { "ControlCharacter", withNote ("\x01"), unchanged },

        // No '<' inside a tag; the rest of the grammar is JUCE's reader's, which closes an
        // element with any end tag and reads nothing after the root.
        { "LessThanInAValue", withNote ("<"), unchanged },
        { "EndTagOfAnotherElement", makeStateBlock (paramState (param40 + "<X></Y>")), 40.0f },
        { "TextAfterTheRoot", makeStateBlock (paramState (param40) + "x"), 40.0f },

        // Nesting: elements open at once, however the text hides them.
        { "DeepestNestingAccepted", nestedBelowTheRoot (tamsel::state::maximumStateNesting - 1), 40.0f },
        { "OneLevelTooDeep", nestedBelowTheRoot (tamsel::state::maximumStateNesting), unchanged },
        { "ThirtyTwoLevels", nestedBelowTheRoot (32), unchanged },
        { "NestingWrittenWithOverlongTwoByteLessThan", nestedBelowTheRoot (5000, "\xc0\xbc"), unchanged },
        { "NestingWrittenWithOverlongThreeByteLessThan", nestedBelowTheRoot (5000, "\xe0\x80\xbc"), unchanged },
        { "NestingWrittenWithOverlongFourByteLessThan", nestedBelowTheRoot (5000, "\xf0\x80\x80\xbc"), unchanged },
        { "NestingAfterAStrayQuote", makeStateBlock (nestingAfterAStrayQuote), unchanged },
        { "NestingAfterCloseTagsInAComment", makeStateBlock (nestingAfterCloseTagsInAComment), unchanged },

        // Blocks no larger than the cap, and within it no more of what costs JUCE's
        // reader and writer time than a save could hold, so every load and save is quick.
        { "LargestBlockAccepted", paddedTo ((size_t) tamsel::state::maximumStateBlockBytes), 40.0f },
        { "OneByteOverTheCap", paddedTo ((size_t) tamsel::state::maximumStateBlockBytes + 1), unchanged },
        { "ReferencesAtTheLimit", withValue ("40" + repeated ("&#32;", tamsel::state::maximumStateReferences)), 40.0f },
        { "OneReferenceTooMany", withValue ("40" + repeated ("&#32;", tamsel::state::maximumStateReferences + 1)), unchanged },
        { "AttributesAtTheLimit", withAttributes (1, tamsel::state::maximumAttributesPerElement), 40.0f },
        { "OneAttributeTooMany", withAttributes (1, tamsel::state::maximumAttributesPerElement + 1), unchanged },
        // The root and the distance's element hold three names.
        { "NamesAtTheLimit", withAttributes ((tamsel::state::maximumStateNames - 3) / 8, 7), 40.0f },
        { "TooManyNames", withAttributes ((tamsel::state::maximumStateNames - 3) / 8 + 1, 7), unchanged },
        { "RawGreaterThanAtTheCap", makeCostBlock (CostClass::rawGreaterThanInAValue, 60000), 40.0f },

        // A node that holds a property twice reads one and writes the other back.
        { "ValueTwice", makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"40\" value=\"inf\"/>")), unchanged },
        { "IdTwice", makeStateBlock (paramState ("<PARAM id=\"distance\" id=\"other\" value=\"40\"/>")), unchanged },
        { "ValueBesideBase64Value",
          makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"40\" base64:value=\""
                                      + juce::MemoryBlock ("ab", 2).toBase64Encoding().toStdString() + "\"/>")),
          unchanged },
        { "AttributeTwiceElsewhere", makeStateBlock (paramState (param40 + "<X a=\"1\" a=\"2\"/>")), unchanged },

        // Numbers of any length read by the rules, with no overflow on the way.
        { "ValueWithFiftyDigitNegativeExponent", withValue (fiftyDigitsDown), 8.0f },
        { "ValueWithFiftyDigitPositiveExponent", withValue (fiftyDigitsUp), 8.0f },
        { "ValueWithFiftyDigitMantissa", withValue ("0." + std::string (48, '0') + "4e50"), 40.0f },
        { "ValueWithAThousandDigits", withValue ("40." + std::string (997, '0')), 40.0f },
        { "ValueWithExponentZeros", withValue ("4e" + std::string (60, '0') + "1"), 40.0f },

        // No processing instruction but the declaration: JUCE's reader never finishes
        // one followed by text, and no save holds one anywhere.
        { "ProcessingInstructionBeforeText", makeStateBlock (paramState (param40 + "<?pi?>text")), unchanged },
        { "ProcessingInstructionBeforeAnElement", makeStateBlock (paramState ("<?pi?>" + param40)), unchanged },
    };
}

class StateLoad : public testing::TestWithParam<LoadRow>
{
};

// The value the saved text stores for the distance (the last child with its id).
double savedDistanceValue (const juce::MemoryBlock& block)
{
    const auto text = blockText (block);
    const auto id = text.rfind ("id=\"distance\"");
    const auto value = text.find ("value=\"", id == std::string::npos ? text.size() : id);

    if (value == std::string::npos)
        return std::nan ("");

    return std::strtod (text.c_str() + value + 7, nullptr);
}
} // namespace

TEST_P (StateLoad, RestoresOrLeavesTheDistance)
{
    // From 8 m as well: a value that restores 8 m there leaves the parameter where it
    // was, and must still not be saved again as it came.
    for (const auto start : { startMetres, 8.0f })
    {
        SCOPED_TRACE ("from " + std::to_string (start) + " m");
        TamselProcessor processor;
        setDistance (processor, start);
        saveState (processor); // as the host's last save did: the tree holds the value now
        const auto before = distanceOf (processor);
        juce::MemoryBlock saved;

        // As a host does: on a worker thread with a small stack.
        runHostileInput (GetParam().name,
                         [&] {
                             loadState (processor, GetParam().block);
                             saved = saveState (processor);
                         });

        if (GetParam().expectedMetres == unchanged)
            EXPECT_EQ (distanceOf (processor), before);
        else
            EXPECT_NEAR (distanceOf (processor), GetParam().expectedMetres, 1.0e-4f);

        EXPECT_TRUE (std::isfinite (savedDistanceValue (saved))) << blockText (saved);
    }
}

INSTANTIATE_TEST_SUITE_P (State, StateLoad, testing::ValuesIn (loadRows()),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST (State, IgnoredBlockLeavesTheTreeAsItWas)
{
    // One refused block of each kind: another root, a declaration, an unknown entity,
    // bytes beyond ASCII, too deep, and markup that JUCE never finishes reading.
    const juce::MemoryBlock refused[] = {
        makeStateBlock (paramState (param40, "PLUGIN")),
        makeStateBlock (stateXml ("<!DOCTYPE STATE><STATE>" + param40 + "<X a=\"b\"/></STATE>")),
        makeStateBlock (paramState (param40 + "<X a=\"&x;\"/>")),
        withNote ("\xc0\xbc"),
        nestedBelowTheRoot (tamsel::state::maximumStateNesting),
        makeStateBlock (paramState (param40 + "<X><?pi?>text</X>")),
    };

    for (const auto& block : refused)
    {
        TamselProcessor processor;
        setDistance (processor, startMetres);
        const auto before = saveState (processor);

        runOnHostSizedStack ([&] { loadState (processor, block); });
        EXPECT_EQ (saveState (processor), before) << blockText (block).substr (0, 200);
    }
}

TEST (State, LowerCaseRootIsWrittenBackInLowerCase)
{
    TamselProcessor processor;
    loadState (processor, makeStateBlock (paramState (param40, "state")));

    const auto text = blockText (saveState (processor));
    EXPECT_EQ (text, paramState ("<PARAM id=\"distance\" value=\"40.0\"/>", "state"));
}

TEST (State, StateWithoutTheDistanceKeepsItThroughTheNextSaveAndLoad)
{
    TamselProcessor processor;
    setDistance (processor, 20.0f);
    const auto before = distanceOf (processor);

    loadState (processor, makeStateBlock (paramState ("<OTHER id=\"x\"/>")));
    EXPECT_EQ (distanceOf (processor), before);

    // The tree gains the distance's node with the value the plug-in keeps, so the
    // next save restores what was heard (not the default).
    const auto saved = saveState (processor);
    EXPECT_EQ (blockText (saved), paramState ("<OTHER id=\"x\"/><PARAM id=\"distance\" value=\"20.0\"/>"));

    TamselProcessor reloaded;
    loadState (reloaded, saved);
    EXPECT_EQ (distanceOf (reloaded), before);
}

TEST (State, ExtraAttributesAndChildrenSurviveALoadAndASave)
{
    const auto text = paramState ("<PARAM id=\"distance\" value=\"40.0\" note=\"kept\"/>"
                                  "<EXTRA id=\"other\" level=\"3\"><INNER a=\"b\"/></EXTRA>");
    TamselProcessor processor;
    loadState (processor, makeStateBlock (text));

    EXPECT_NEAR (distanceOf (processor), 40.0f, 1.0e-4f);
    EXPECT_EQ (blockText (saveState (processor)), text);
}

TEST (State, RestoredValueReachesTheAudioPathAtTheNextBlock)
{
    // The restore writes the parameter's atomic value, which the next block reads.
    auto restored = makePreparedProcessor();
    auto direct = makePreparedProcessor();
    loadState (*restored, makeStateBlock (paramState (param40)));
    setDistance (*direct, 40.0f);
    ASSERT_EQ (distanceOf (*restored), distanceOf (*direct));
    EXPECT_TRUE (sameOutputFor (*restored, *direct, noiseBlock (2048, 21)));
}

// What a host may do between preparing and the first block; the first block must then
// sound as if the processor had been prepared at that distance, bit for bit, instead of
// gliding there from the distance it was prepared at.
struct BeforeFirstBlockRow
{
    const char* name;
    float metres;
    std::function<void (TamselProcessor&)> act;
};

void PrintTo (const BeforeFirstBlockRow& row, std::ostream* os) { *os << row.name; }

juce::MemoryBlock stateAt (const std::string& metres)
{
    return makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"" + metres + "\"/>"));
}

class BeforeFirstBlock : public testing::TestWithParam<BeforeFirstBlockRow>
{
};

TEST_P (BeforeFirstBlock, FirstBlockPlaysTheDistanceInForce)
{
    const auto& row = GetParam();
    auto acted = makePreparedProcessor (44100.0, 1024);
    row.act (*acted);
    ASSERT_FLOAT_EQ (distanceOf (*acted), row.metres);

    auto reference = std::make_unique<TamselProcessor>();
    setDistance (*reference, row.metres);
    reference->setPlayConfigDetails (2, 2, 44100.0, 1024);
    reference->prepareToPlay (44100.0, 1024);

    // Over a second: the glide of 0.15 s would still be heard here.
    for (int block = 0; block < 48; ++block)
        ASSERT_TRUE (sameOutputFor (*acted, *reference, noiseBlock (1024, 500 + block))) << "block " << block;
}

INSTANTIATE_TEST_SUITE_P (
    State, BeforeFirstBlock,
    testing::Values (
        BeforeFirstBlockRow { "Restore80m", 80.0f, [] (TamselProcessor& p) { loadState (p, stateAt ("80.0")); } },
        BeforeFirstBlockRow { "Restore8m", 8.0f, [] (TamselProcessor& p) { loadState (p, stateAt ("8.0")); } },
        BeforeFirstBlockRow { "HostSets80m", 80.0f, [] (TamselProcessor& p) { setDistance (p, 80.0f); } },
        BeforeFirstBlockRow { "BypassedBlockThenRestore80m", 80.0f,
                              [] (TamselProcessor& p) {
                                  // A bypassed block does not run the model, so it is not the
                                  // block that starts it.
                                  juce::AudioBuffer<float> block (2, 1024);
                                  block.clear();
                                  juce::MidiBuffer midi;
                                  p.processBlockBypassed (block, midi);
                                  loadState (p, stateAt ("80.0"));
                              } }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (State, NoBytesAtAllChangeNothing)
{
    TamselProcessor processor;
    setDistance (processor, startMetres);
    const auto before = distanceOf (processor);

    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (distanceOf (processor), before);
}

namespace
{
class StateCost : public testing::TestWithParam<std::pair<const char*, CostClass>>
{
};
} // namespace

TEST_P (StateCost, LoadSaveAndReloadAtTheCapAreQuickAndAgree)
{
    // Each class as large as the cap allows: accepted or refused, the state in use is
    // what a save stores, the save is within the cap and loads to the same distance.
    // The time limit only guards against a hang; the benchmark measures the cost.
    const auto block = makeCostBlock (GetParam().second, (size_t) tamsel::state::maximumStateBlockBytes);
    ASSERT_LE (block.getSize(), (size_t) tamsel::state::maximumStateBlockBytes);

    TamselProcessor processor, reloaded;
    setDistance (processor, startMetres);
    setDistance (reloaded, 70.0f);
    const auto before = distanceOf (processor);
    juce::MemoryBlock saved;

    runHostileInput (GetParam().first,
                     [&] {
                         loadState (processor, block);
                         saved = saveState (processor);
                         loadState (reloaded, saved);
                     });

    EXPECT_TRUE (distanceOf (processor) == 40.0f || distanceOf (processor) == before) << distanceOf (processor);
    EXPECT_LE (saved.getSize(), (size_t) tamsel::state::maximumStateBlockBytes);
    EXPECT_EQ (distanceOf (reloaded), distanceOf (processor));
}

INSTANTIATE_TEST_SUITE_P (State, StateCost, testing::ValuesIn (allCostClasses()),
                          [] (const auto& row) { return std::string (row.param.first); });

TEST (State, ExtrasAtTheLimitsSurviveALoadAndASave)
{
    for (const auto costClass : { CostClass::referencesAtTheLimit, CostClass::namesAtTheLimit, CostClass::nestingAtTheLimit })
    {
        const auto block = makeCostBlock (costClass, (size_t) tamsel::state::maximumStateBlockBytes);
        SCOPED_TRACE (blockText (block).substr (0, 200));
        TamselProcessor processor;
        runOnHostSizedStack ([&] { loadState (processor, block); });
        EXPECT_EQ (distanceOf (processor), 40.0f);

        // What was loaded is written back: the same elements and attributes.
        const auto saved = juce::parseXML (blockText (saveState (processor)));
        const auto loaded = juce::parseXML (blockText (block));
        ASSERT_TRUE (saved != nullptr && loaded != nullptr);
        EXPECT_TRUE (saved->isEquivalentTo (loaded.get(), false));
    }
}

TEST (State, ASaveItsLoadWouldRefuseKeepsTheDistanceAndDropsTheExtras)
{
    // 60 KB of raw '>' is accepted, but written back as "&gt;" it would be four times
    // over the cap (and have more references than accepted).
    TamselProcessor processor;
    loadState (processor, makeCostBlock (CostClass::rawGreaterThanInAValue, 60000));
    ASSERT_EQ (distanceOf (processor), 40.0f);
    setDistance (processor, 50.0f);
    const auto moved = distanceOf (processor);

    const auto saved = saveState (processor);
    EXPECT_LE (saved.getSize(), (size_t) tamsel::state::maximumStateBlockBytes);

    TamselProcessor reloaded;
    loadState (reloaded, saved);
    EXPECT_EQ (distanceOf (reloaded), moved);
    EXPECT_EQ (saveState (reloaded), saved);
    EXPECT_EQ (blockText (saved).find ("<X"), std::string::npos) << blockText (saved).substr (0, 200);
}

TEST (State, ASecondValueNeverReachesASave)
{
    // Loaded at 40 m and moved to 50 m: once written back as "inf", the session
    // reopened at 8 m.
    TamselProcessor processor;
    setDistance (processor, startMetres);
    loadState (processor, makeStateBlock (paramState ("<PARAM id=\"distance\" value=\"40\" value=\"inf\"/>")));
    setDistance (processor, 50.0f);
    const auto inUse = distanceOf (processor);

    TamselProcessor reopened;
    loadState (reopened, saveState (processor));
    EXPECT_EQ (distanceOf (reopened), inUse);
}
