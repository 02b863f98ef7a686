// The parameter "distance": its mapping, its text form and typed text, as a host uses them.
#include <gtest/gtest.h>
#include "DistanceParameter.h"
#include "EngineTestSupport.h"
#include <cmath>
#include <functional>
#include <limits>
#include <iomanip>

using namespace tamsel::test;

namespace
{
class DistanceParameterTest : public testing::Test
{
protected:
    TamselProcessor processor;
    // Each test gets a fresh processor, and this reference reaches the same parameter object the
    // processor registered under the ID "distance".
    juce::AudioParameterFloat& parameter = distanceParameter (processor);
    // Calls made through this base-class reference use only the virtual interface a host sees:
    // getText, getValueForText and getDefaultValue.
    juce::AudioProcessorParameter& host = parameter; // the host's view of it
};

struct WorkedValue
{
    float normalised;
    float metres;
    const char* text;
};
} // namespace

TEST_F (DistanceParameterTest, Identity)
{
    EXPECT_EQ (parameter.getParameterID(), juce::String ("distance"));
    EXPECT_EQ (parameter.getVersionHint(), 1);
    EXPECT_EQ (parameter.getName (100), juce::String ("Distance"));
    EXPECT_EQ (parameter.getLabel(), juce::String ("m"));
    EXPECT_EQ (parameter.range.start, 8.0f);
    EXPECT_EQ (parameter.range.end, 80.0f);
    // Interval 0 and skew 1 describe a linear range, yet the rows below map logarithmically, so
    // the curve does not come from the range's skew.
    EXPECT_EQ (parameter.range.interval, 0.0f);
    EXPECT_EQ (parameter.range.skew, 1.0f);
    EXPECT_FALSE (parameter.range.symmetricSkew);
    EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
    EXPECT_TRUE (parameter.isAutomatable());
    EXPECT_FALSE (parameter.isMetaParameter());
    EXPECT_FALSE (parameter.isOrientationInverted());
    EXPECT_FALSE (parameter.isDiscrete());
}

TEST_F (DistanceParameterTest, DefaultIsSixteenMetres)
{
    // The rows below fit metres = 8 · 10^p, so a default of log10 2 ≈ 0.30103 gives 8 · 2 = 16 m.
    EXPECT_NEAR (host.getDefaultValue(), std::log10 (2.0f), 1.0e-6f);
    EXPECT_EQ (parameter.get(), 16.0f);
    EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String ("16 m"));
    // On failure, the raw value is printed with ten digits, so a near miss such as 15.999999 is
    // visible.
    EXPECT_EQ (processor.parameters.getRawParameterValue ("distance")->load(), 16.0f) << std::setprecision (10) << processor.parameters.getRawParameterValue ("distance")->load();
}

TEST_F (DistanceParameterTest, WorkedValues)
{
    // clang-format off
    const WorkedValue rows[] = { { 0.0f, 8.0f, "8.0 m" },        { 0.01f, 8.186f, "8.2 m" },
                                 { 0.0945f, 9.9447f, "9.9 m" },  { 0.1f, 10.071f, "10 m" },
                                 { 0.2f, 12.679f, "13 m" },      { 0.30103f, 16.0f, "16 m" },
                                 { 0.5f, 25.298f, "25 m" },      { 0.75f, 44.987f, "45 m" },
                                 { 1.0f, 80.0f, "80 m" } };
    // clang-format on

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("p = " + std::to_string (row.normalised));
        // For example, p = 0.5 gives 8 · √10 ≈ 25.298, and p = 0.2 gives 8 · 1.585 ≈ 12.679.
        EXPECT_NEAR (parameter.convertFrom0to1 (row.normalised), row.metres, 0.0005f);
        EXPECT_EQ (host.getText (row.normalised, 0), juce::String (row.text));
        // Converting to metres and back must return the same normalised value to within 1e-6.
        EXPECT_NEAR (parameter.convertTo0to1 (parameter.convertFrom0to1 (row.normalised)), row.normalised, 1.0e-6f);
    }
}

TEST_F (DistanceParameterTest, RangeEndsAreExact)
{
    EXPECT_EQ (parameter.convertFrom0to1 (0.0f), 8.0f);
    EXPECT_EQ (parameter.convertFrom0to1 (1.0f), 80.0f);
    EXPECT_EQ (parameter.convertTo0to1 (8.0f), 0.0f);
    EXPECT_EQ (parameter.convertTo0to1 (80.0f), 1.0f);
}

TEST_F (DistanceParameterTest, HostValuesOutsideTheRangeAreClamped)
{
    EXPECT_EQ (parameter.convertFrom0to1 (-0.2f), 8.0f);
    EXPECT_EQ (parameter.convertFrom0to1 (1.3f), 80.0f);
    EXPECT_EQ (parameter.convertTo0to1 (5.0f), 0.0f);
    EXPECT_EQ (parameter.convertTo0to1 (200.0f), 1.0f);

    // A normalised value of 1.3 lies outside 0 to 1, so the stored distance must stop at the range
    // end.
    parameter.setValueNotifyingHost (1.3f);
    EXPECT_EQ (parameter.get(), 80.0f);
    parameter.setValueNotifyingHost (-0.2f);
    EXPECT_EQ (parameter.get(), 8.0f);
}

TEST_F (DistanceParameterTest, NotANumberFromAnyPathIsEightMetres)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Row
    {
        const char* path;
        std::function<void (juce::AudioParameterFloat&)> set;
    };

    const Row rows[] = {
        // As JUCE's AAX wrapper passes a host's value on.
        { "setValueThenListeners", [nan] (juce::AudioParameterFloat& p) {
             // setValue is called through the base class, then listeners are told separately; this
             // skips the path that setValueNotifyingHost takes.
             static_cast<juce::AudioProcessorParameter&> (p).setValue (nan);
             p.sendValueChangedMessageToListeners (nan);
         } },
        { "setValueNotifyingHost", [nan] (juce::AudioParameterFloat& p) { p.setValueNotifyingHost (nan); } },
        { "gesture", [nan] (juce::AudioParameterFloat& p) {
             p.beginChangeGesture();
             p.setValueNotifyingHost (nan);
             p.endChangeGesture();
         } },
        { "metres", [nan] (juce::AudioParameterFloat& p) { p = nan; } },
        { "negativeNaN", [nan] (juce::AudioParameterFloat& p) { p.setValueNotifyingHost (-nan); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.path);
        TamselProcessor fresh;
        auto& p = distanceParameter (fresh);
        // This first moves the parameter to about 25.3 m, so ending at 8 m shows that NaN was
        // mapped to the lower end.
        p.setValueNotifyingHost (0.5f);

        row.set (p);

        EXPECT_EQ (p.get(), 8.0f);
        // The normalised value, the text and the value in the parameter tree must all agree on 8
        // m.
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (p).getValue(), 0.0f);
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String ("8.0 m"));
        EXPECT_EQ (fresh.parameters.getRawParameterValue ("distance")->load(), 8.0f);
    }

    // The conversions the host and the attachments use on their own.
    EXPECT_EQ (parameter.convertFrom0to1 (nan), 8.0f);
    EXPECT_EQ (parameter.convertTo0to1 (nan), 0.0f);
    EXPECT_EQ (host.getText (nan, 0), juce::String ("8.0 m"));
    EXPECT_EQ (tamsel::distance::snapDistance (8.0f, 80.0f, nan), 8.0f);
}

TEST (DistanceText, ThresholdAndHalves)
{
    struct Row
    {
        float metres;
        const char* text;
    };

    // Below 9.95 m, the text shows one decimal; from 9.95 m it shows whole metres. Halves round to
    // even: 10.5 gives 10, 11.5 gives 12, 12.5 gives 12.
    const Row rows[] = { { 9.94f, "9.9 m" },
                         { std::nextafter (9.95f, 0.0f), "9.9 m" },
                         { 9.95f, "10 m" },
                         { 9.99f, "10 m" },
                         { 10.0f, "10 m" },
                         { 10.5f, "10 m" },
                         { 11.5f, "12 m" },
                         { 12.5f, "12 m" },
                         { 13.5f, "14 m" },
                         { 79.5f, "80 m" },
                         { 8.04f, "8.0 m" },
                         { 8.06f, "8.1 m" } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.metres, 9).toStdString());
        EXPECT_EQ (tamsel::distance::distanceToText (row.metres, 2), juce::String (row.text));
    }
}

TEST (DistanceText, NeverShowsTenPointZero)
{
    // Near 10, floats are 2^-20 apart, so this loop checks about 210,000 values between 9.9 and
    // 10.1.
    for (float v = 9.9f; v < 10.1f; v = std::nextafter (v, 100.0f))
        ASSERT_NE (tamsel::distance::distanceToText (v, 0), juce::String ("10.0 m")) << v;
}

TEST_F (DistanceParameterTest, TypedText)
{
    struct Row
    {
        const char* typed;
        float kept;
        float metres;
    };

    // The kept values show signs, letters and commas dropped and the digits joined, with a second
    // point ending the number. So "1e2" keeps 12, "12,5" keeps 125 and "1e999" keeps 1999; text
    // with no digits keeps 0.
    const Row rows[] = { { "25 m", 25.0f, 25.0f },
                         { "80", 80.0f, 80.0f },
                         { "5", 5.0f, 8.0f },
                         { "200", 200.0f, 80.0f },
                         { "\xe2\x88\x92"
                           "20",
                           20.0f, 20.0f }, // U+2212 minus sign
                         { "-20", 20.0f, 20.0f },
                         { "1e2", 12.0f, 12.0f },
                         { "12,5", 125.0f, 80.0f },
                         { "8.5.3", 8.5f, 8.5f },
                         { "", 0.0f, 8.0f },
                         { "far", 0.0f, 8.0f },
                         { "nan", 0.0f, 8.0f },
                         { "inf", 0.0f, 8.0f },
                         { "1e999", 1999.0f, 80.0f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        const auto text = juce::String::fromUTF8 (row.typed);
        EXPECT_EQ (tamsel::distance::textToDistance (text), row.kept);
        // Through the host, a kept value is then limited to 8–80 m: "5" lands on 8, and "200" or
        // "12,5" lands on 80.
        EXPECT_NEAR (parameter.convertFrom0to1 (host.getValueForText (text)), row.metres, 1.0e-4f);
    }

    // 25 m is log10 (25 / 8) = log10 3.125 ≈ 0.49485 in normalised form.
    EXPECT_NEAR (host.getValueForText ("25 m"), 0.49485f, 1.0e-5f);
}

TEST_F (DistanceParameterTest, ShownTextReadsBackToTheSameText)
{
    // There are 1001 evenly spaced values from 0 to 1, both ends included.
    for (int step = 0; step <= 1000; ++step)
    {
        const auto p = (float) step / 1000.0f;
        const auto shown = host.getText (p, 0);
        // Reading a shown text back and showing it again must give the same text, so repeated
        // editing cannot drift.
        EXPECT_EQ (host.getText (host.getValueForText (shown), 0), shown) << "p = " << p;
    }
}
