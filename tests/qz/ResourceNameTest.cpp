/*
 * Table-driven checks of qz::parseResourceName, which splits an embedded-resource identifier at
 * its last underscore into a base, a density scale and a lower-cased extension, and reports
 * success. Each row states the expected return value and all three outputs. The outputs start from
 * sentinel values, so a row can show which of them a failed parse left alone.
 */
#include <gtest/gtest.h>
#include "qz/Art.h"

namespace
{
struct NamingCase
{
    const char* rowName;
    const char* identifier;
    bool result;
    const char* base;
    int scale;
    const char* extension;
};

// Out-parameters start as these, so a case that writes nothing shows it.
const juce::String untouchedBase = "untouched";
const int untouchedScale = 9;
const juce::String untouchedExtension = "none";

// Lets gtest print a row by its name in failure messages instead of as raw bytes.
void PrintTo (const NamingCase& row, std::ostream* os)
{
    *os << row.rowName;
}

class ResourceNameTest : public ::testing::TestWithParam<NamingCase>
{
};

TEST_P (ResourceNameTest, SplitsIntoBaseScaleAndExtension)
{
    const auto& row = GetParam();
    auto base = untouchedBase;
    auto scale = untouchedScale;
    auto extension = untouchedExtension;

    EXPECT_EQ (qz::parseResourceName (row.identifier, base, scale, extension), row.result);
    EXPECT_EQ (base, juce::String (row.base));
    EXPECT_EQ (scale, row.scale);
    EXPECT_EQ (extension, juce::String (row.extension));
}

// A density is 1x, 2x or 3x with a lower-case x, optionally after its own underscore, and it
// defaults to 1. A base that the suffix would leave empty keeps the suffix, as in 2x_png. An
// identifier with no base before its last underscore fails, though _2x_png still writes scale and
// extension.
const NamingCase namingCases[] = {
    { "tamsel1x", "tamsel1x_png", true, "tamsel", 1, "png" },
    { "panel3x", "panel3x_png", true, "panel", 3, "png" },
    { "tab2x", "tab2x_png", true, "tab", 2, "png" },
    { "artJson", "art_json", true, "art", 1, "json" },
    { "commonJson", "common_json", true, "common", 1, "json" },
    { "charsetJson", "charset_json", true, "charset", 1, "json" },
    { "logo3x", "logo3x_png", true, "logo", 3, "png" },
    { "underscoreDensityUpperExtension", "knob_2x_PNG", true, "knob", 2, "png" },
    { "oneCharacterBase", "a2x_png", true, "a", 2, "png" },
    { "twoCharacterBaseKeepsSuffix", "2x_png", true, "2x", 1, "png" },
    { "fourIsNoDensity", "knob4x_png", true, "knob4x", 1, "png" },
    { "zeroIsNoDensity", "knob0x_png", true, "knob0x", 1, "png" },
    { "upperCaseXIsNoDensity", "knob2X_png", true, "knob2X", 1, "png" },
    { "splitAtLastUnderscore", "a_b_png", true, "a_b", 1, "png" },
    { "underscoreDensityOnly", "_2x_png", false, "", 2, "png" },
    { "noUnderscore", "png", false, "untouched", 9, "none" },
    { "leadingUnderscoreOnly", "_png", false, "untouched", 9, "none" },
    { "empty", "", false, "untouched", 9, "none" },
    { "emptyExtension", "knob_", true, "knob", 1, "" },
};

INSTANTIATE_TEST_SUITE_P (NamingRule, ResourceNameTest, ::testing::ValuesIn (namingCases), [] (const ::testing::TestParamInfo<NamingCase>& testRow) { return std::string (testRow.param.rowName); });
} // namespace
