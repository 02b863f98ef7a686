// The reader of stored numbers: JUCE's rules for every ordinary text, and a defined,
// correctly rounded result for any length of digits or exponent.
#include <gtest/gtest.h>
#include "LeadingNumber.h"
#include <cmath>
#include <limits>
#include <random>

using tamsel::state::readLeadingNumber;

namespace
{
constexpr auto infinity = std::numeric_limits<double>::infinity();

std::string digitsRun (size_t count, char digit)
{
    return std::string (count, digit);
}
} // namespace

TEST (LeadingNumber, ReadsTheLeadingDecimalNumber)
{
    struct Row
    {
        const char* name;
        std::string text;
        double expected; // NaN: expected NaN
    };

    const Row rows[] = {
        { "whole", "40", 40.0 },
        { "fraction", "25.29822158813477", 25.29822158813477 },
        { "leadingSpace", " \t\n40", 40.0 },
        { "plus", "+40", 40.0 },
        { "minus", "-40", -40.0 },
        { "pointFirst", ".5", 0.5 },
        { "pointLast", "5.", 5.0 },
        { "pointAlone", ".", 0.0 },
        { "signAlone", "-", 0.0 },
        { "empty", "", 0.0 },
        { "letters", "abc", 0.0 },
        { "unitAfter", "21.5 m", 21.5 },
        { "secondPointEnds", "8.5.3", 8.5 },
        { "exponent", "4e1", 40.0 },
        { "exponentCapital", "4E+1", 40.0 },
        { "negativeExponent", "400e-1", 40.0 },
        { "exponentWithoutDigits", "4e", 4.0 },
        { "exponentSignWithoutDigits", "4e-x", 4.0 },
        { "hexIsNotRead", "0x28", 0.0 },
        { "spaceAfterSign", "- 40", 0.0 },
        { "twoSigns", "+-40", 0.0 },
        { "twoMinusSigns", "--40", 0.0 },
        { "nan", "nan", NAN },
        { "nanMixedCase", "NaN", NAN },
        { "minusNan", "-nan", NAN },
        { "inf", "inf", infinity },
        { "minusInfinity", "-Infinity", -infinity },
        { "nearlyNan", "na", 0.0 },
        { "overflow", "1e999", infinity },
        { "negativeOverflow", "-1e309", -infinity },
        { "largestDouble", "1.7976931348623157e308", std::numeric_limits<double>::max() },
        { "underflow", "1e-999", 0.0 },
        { "fiftyDigitNegativeExponent", "4e-" + digitsRun (48, '9'), 0.0 },
        { "fiftyDigitPositiveExponent", "4e" + digitsRun (48, '9'), infinity },
        { "exponentFarBeyondAnyInteger", "4e" + digitsRun (5000, '9'), infinity },
        { "fiftyDigitMantissa", "4" + digitsRun (49, '0'), 4.0e49 },
        { "zerosBeforeTheDigits", "0." + digitsRun (48, '0') + "4e50", 40.0 },
        { "manyLeadingZeros", digitsRun (5000, '0') + "40", 40.0 },
        { "longFractionWithHugeExponent", "0." + digitsRun (400, '0') + "4e402", 40.0 },
        { "longMantissaWithNegativeExponent", "4" + digitsRun (400, '0') + "e-399", 40.0 },
        // Beyond a double's range, the digits' place and the exponent together tell
        // whether the number is infinite or zero.
        { "overflowWithoutAnExponent", "1" + digitsRun (400, '0'), infinity },
        { "underflowWithoutAnExponent", "0." + digitsRun (400, '0') + "1", 0.0 },
        { "overflowDespiteANegativeExponent", "1" + digitsRun (1000, '0') + "e-500", infinity },
        { "underflowDespiteAPositiveExponent", "0." + digitsRun (1000, '0') + "1e500", 0.0 },
        // 2^53 + 1 lies halfway between two doubles and rounds to the even one; a
        // digit far beyond any that is kept still tips it up.
        { "halfwayRoundsToEven", "9007199254740993", 9007199254740992.0 },
        { "farDigitTipsTheHalfway", "9007199254740993." + digitsRun (900, '0') + "1", 9007199254740994.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.name) + ": " + row.text.substr (0, 80));
        const auto read = readLeadingNumber (juce::String::fromUTF8 (row.text.data(), (int) row.text.size()));

        if (std::isnan (row.expected))
            EXPECT_TRUE (std::isnan (read)) << read;
        else
            EXPECT_EQ (read, row.expected);
    }
}

TEST (LeadingNumber, AgreesWithJuceOnOrdinaryText)
{
    // Texts that JUCE's own reader reads without overflow and rounds correctly: up to
    // 16 digits and an exponent of up to two digits (JUCE takes any value whose
    // written exponent is below -308 as zero), with spaces, signs and units around them.
    constexpr uint32_t seed = 1612;
    std::mt19937 random (seed);
    const auto pick = [&] (int n) { return (int) std::uniform_int_distribution<int> (0, n - 1) (random); };
    const auto digits = [&] (int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text.push_back ((char) ('0' + pick (10)));
        return text;
    };
    const char* const prefixes[] = { "", " ", "+", "-", "\t" };
    const char* const suffixes[] = { "", " m", "x", ".5", "e", "e+" };

    for (int i = 0; i < 20000; ++i)
    {
        auto text = std::string (prefixes[pick (5)]) + digits (pick (9));

        if (pick (2) == 0)
            text += "." + digits (pick (9));

        if (pick (3) == 0)
            text += std::string (pick (2) == 0 ? "e" : "E") + (pick (2) == 0 ? "-" : "") + digits (1 + pick (2));

        text += suffixes[pick (6)];

        const juce::String juceText (text);
        SCOPED_TRACE ("seed " + std::to_string (seed) + ", text \"" + text + "\"");
        const auto expected = juceText.getDoubleValue();
        const auto read = readLeadingNumber (juceText);
        ASSERT_TRUE (read == expected || (std::isnan (read) && std::isnan (expected))) << read << " vs " << expected;
    }
}
