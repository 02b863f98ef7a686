// The saved state: the bytes a save writes and what a load accepts and restores.
#include <gtest/gtest.h>
#include "EngineTestSupport.h"
#include "StateBlockSupport.h"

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
    };
}

class StateLoad : public testing::TestWithParam<LoadRow>
{
};
} // namespace

TEST_P (StateLoad, RestoresOrLeavesTheDistance)
{
    TamselProcessor processor;
    setDistance (processor, startMetres);
    const auto before = distanceOf (processor);

    loadState (processor, GetParam().block);

    if (GetParam().expectedMetres == unchanged)
        EXPECT_EQ (distanceOf (processor), before);
    else
        EXPECT_NEAR (distanceOf (processor), GetParam().expectedMetres, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (State, StateLoad, testing::ValuesIn (loadRows()),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST (State, IgnoredBlockLeavesTheTreeAsItWas)
{
    TamselProcessor processor;
    setDistance (processor, startMetres);
    const auto before = saveState (processor);

    loadState (processor, makeStateBlock (paramState (param40, "PLUGIN")));
    EXPECT_EQ (saveState (processor), before);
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

TEST (State, NoBytesAtAllChangeNothing)
{
    TamselProcessor processor;
    setDistance (processor, startMetres);
    const auto before = distanceOf (processor);

    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (distanceOf (processor), before);
}
