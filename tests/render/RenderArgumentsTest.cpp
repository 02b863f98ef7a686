// tamsel-render's command line: the forms an option may take and what each sets.
#include <gtest/gtest.h>
#include "RenderArguments.h"

using namespace tamsel::render;

namespace
{
// Each row is one accepted command line and the settings it must produce. name becomes the test's
// name.
struct FormRow
{
    const char* name;
    juce::StringArray arguments;
    double distance;
    const char* output;
    const char* input; // empty: the test signal
    // Rows that give no block option expect the parser's default of 512.
    int blockSize = 512;
};

class RenderArgumentForms : public testing::TestWithParam<FormRow>
{
};
} // namespace

TEST_P (RenderArgumentForms, SetWhatTheyName)
{
    const auto& row = GetParam();
    // A failed parse stops the row and prints the parser's error.
    const auto parsed = parseArguments (row.arguments);
    ASSERT_TRUE (parsed.settings.has_value()) << parsed.error;

    // Relative file names are expected to resolve against the current working directory.
    const auto here = juce::File::getCurrentWorkingDirectory();
    EXPECT_EQ (parsed.settings->distanceMetres, row.distance);
    EXPECT_EQ (parsed.settings->output, here.getChildFile (row.output));
    // An empty input string stands for a default File, meaning no input was given.
    EXPECT_EQ (parsed.settings->input, *row.input == 0 ? juce::File() : here.getChildFile (row.input));
    EXPECT_EQ (parsed.settings->blockSize, row.blockSize);
}

// The rows cover options with "=" attached, values with a trailing point ("16." reads as 16 and
// "64." as 64), and the end-of-options marker "--", after which every word is taken as a file
// name.
INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    RenderArgumentForms,
    testing::Values (
        // The GNU long form with "=", beside the spaced one.
        FormRow { "LongFormsWithEquals", { "--distance=20", "--output=x.wav", "--block=64", "in.wav" }, 20.0, "x.wav", "in.wav", 64 },
        FormRow { "ValueHoldsAnEquals", { "-d", "16", "--output=a=b.wav" }, 16.0, "a=b.wav", "" },
        FormRow { "TrailingPoint", { "-d", "16.", "-o", "x.wav", "-b", "64." }, 16.0, "x.wav", "", 64 },
        FormRow { "TrailingPointAtTheTop", { "--distance=80.", "-o", "x.wav" }, 80.0, "x.wav", "" },
        // "--" ends the options: a file may then start with "-", or be called "--".
        FormRow { "DashFileAfterEndOfOptions", { "-d", "16", "-o", "x.wav", "--", "-take.wav" }, 16.0, "x.wav", "-take.wav" },
        FormRow { "HelpAfterEndOfOptionsIsAFile", { "-d", "16", "-o", "x.wav", "--", "--help" }, 16.0, "x.wav", "--help" },
        FormRow { "SecondEndOfOptionsIsAFile", { "-d", "16", "-o", "x.wav", "--", "--" }, 16.0, "x.wav", "--" },
        FormRow { "EndOfOptionsWithNothingAfter", { "-d", "16", "-o", "x.wav", "--" }, 16.0, "x.wav", "" },
        FormRow { "OptionValueThatLooksLikeAnOption", { "-d", "16", "-o", "-take.wav" }, 16.0, "-take.wav", "" }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
// Each row is a command line that must fail, along with a piece of text the error message has to
// contain.
struct WrongRow
{
    const char* name;
    juce::StringArray arguments;
    const char* errorContains;
};

class RenderArgumentMistakes : public testing::TestWithParam<WrongRow>
{
};
} // namespace

TEST_P (RenderArgumentMistakes, AreArgumentErrors)
{
    // A mistake must give no settings and no help request, only an error.
    const auto parsed = parseArguments (GetParam().arguments);
    EXPECT_FALSE (parsed.settings.has_value());
    EXPECT_FALSE (parsed.helpRequested);
    EXPECT_TRUE (parsed.error.contains (GetParam().errorContains)) << parsed.error;
}

// These rows show that only long options take "=": "-d=16" is an unknown option, "--help=yes" is
// refused, and a block size of ".5" fails while "16." passes. They also show that an output name
// ending in "/", "/." or "/.." is refused as a folder.
INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    RenderArgumentMistakes,
    testing::Values (
        // The system reads these as the folder x.wav; the output is a file.
        WrongRow { "OutputEndsInSlash", { "-d", "16", "-o", "x.wav/" }, "not a folder" },
        WrongRow { "OutputEndsInSlashDot", { "-d", "16", "--output=x.wav/." }, "not a folder" },
        WrongRow { "OutputEndsInSlashDotDot", { "-d", "16", "-o", "sub/.." }, "not a folder" },
        WrongRow { "OutputIsDot", { "-d", "16", "-o", "." }, "not a folder" },
        WrongRow { "EmptyInput", { "-d", "16", "-o", "x.wav", "" }, "input file name is empty" },
        WrongRow { "EmptyInputAfterEndOfOptions", { "-d", "16", "-o", "x.wav", "--", "" }, "input file name is empty" },
        WrongRow { "EmptyOutputWithEquals", { "-d", "16", "--output=" }, "output file name is empty" },
        WrongRow { "EmptyDistanceWithEquals", { "--distance=", "-o", "x.wav" }, "from 8 to 80" },
        WrongRow { "OnlyAPoint", { "-d", ".", "-o", "x.wav" }, "from 8 to 80" },
        WrongRow { "LeadingPoint", { "-d", "16", "-o", "x.wav", "-b", ".5" }, "block size" },
        WrongRow { "HelpWithAValue", { "--help=yes" }, "--help takes no value" },
        WrongRow { "ShortOptionWithEquals", { "-d=16", "-o", "x.wav" }, "unknown option -d=16" },
        WrongRow { "UnknownLongFormWithEquals", { "-d", "16", "-o", "x.wav", "--wet=50" }, "unknown option --wet=50" },
        // Either spelling counts once: a second value is a mistake, not a change of mind.
        WrongRow { "TwiceInBothForms", { "--distance=16", "-o", "x.wav", "--distance", "20" }, "--distance is given more than once" },
        WrongRow { "OptionAfterEndOfOptionsIsASecondInput", { "-d", "16", "-o", "x.wav", "in.wav", "--", "-b" }, "only one input" }),
    [] (const auto& row) { return std::string (row.param.name); });
