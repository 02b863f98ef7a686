// What tamsel-render says at the end: names shown with control characters escaped, and an
// argument error in two lines.
#include <gtest/gtest.h>
#include "PrintableText.h"
#include "RenderReport.h"
#include "RenderTestSupport.h"
#include <csignal>

using namespace tamsel::render;

namespace
{
// One row per case: name becomes the test's name, text is the bytes given to printable, and shown
// is the exact string expected back.
struct PrintableRow
{
    const char* name;
    std::string text, shown;
};

class PrintableText : public testing::TestWithParam<PrintableRow>
{
};
} // namespace

// Compares the whole result, so any byte escaped or kept in the wrong place fails the row. A
// backslash is not itself escaped: "a\\x1B.wav" comes back unchanged.
TEST_P (PrintableText, EscapesControlsAndBytesThatAreNotText)
{
    EXPECT_EQ (printable (GetParam().text), GetParam().shown);
}

// Valid UTF-8 outside the control ranges stays as it is, including U+00A0, which comes just after
// the C1 range. Each byte of a control, stray, cut, overlong, surrogate or above-Unicode sequence
// becomes its own uppercase \xHH. The lambda makes each row's name its test name, so the names
// must be unique identifiers.
INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    PrintableText,
    testing::Values (PrintableRow { "Plain", "take 1.wav", "take 1.wav" },
                     PrintableRow { "BackslashKept", "a\\x1B.wav", "a\\x1B.wav" },
                     PrintableRow { "Empty", "", "" },
                     PrintableRow { "EscapeSequence", "\x1b]0;owned\x07.wav", "\\x1B]0;owned\\x07.wav" },
                     PrintableRow { "LineBreaks", "a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d" },
                     PrintableRow { "NulAndDelete", std::string ("a\0b\x7f", 4), "a\\x00b\\x7F" },
                     // C1 controls: U+009B is a terminal's one-character CSI.
                     PrintableRow { "C1Controls", "\xc2\x9b"
                                                  "2J\xc2\x85",
                                    "\\xC2\\x9B2J\\xC2\\x85" },
                     PrintableRow { "LetterJustAfterC1", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9" },
                     PrintableRow { "OtherScripts", "caf\xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x8e\xba.wav", "caf\xc3\xa9 \xe6\x9d\xb1 \xf0\x9f\x8e\xba.wav" },
                     PrintableRow { "StrayBytes", "\xff\x80"
                                                  "a\xfe",
                                    "\\xFF\\x80a\\xFE" },
                     PrintableRow { "CutSequence", "a\xe6\x9d", "a\\xE6\\x9D" },
                     PrintableRow { "CutBeforeAnAsciiByte", "\xe6\x9d"
                                                            "b",
                                    "\\xE6\\x9Db" },
                     PrintableRow { "Overlong", "\xc0\xaf\xe0\x80\xaf", "\\xC0\\xAF\\xE0\\x80\\xAF" },
                     PrintableRow { "Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80" },
                     PrintableRow { "BeyondUnicode", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80" }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
// Whether the text, as its bytes go to the terminal, is UTF-8 without a control character
// (but the newlines that end its lines, where allowed); read byte by byte, not through the
// escaping.
bool isPrintable (const juce::String& text, bool lineEndsAllowed)
{
    // The bytes the terminal would receive. The check runs on these rather than on the escaped
    // form.
    const auto bytes = text.toStdString();

    // Invalid UTF-8 fails at once. That lets the loop below treat 0xC2 as a lead byte.
    if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        return false;

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const auto byte = (unsigned char) bytes[i];
        // C1 controls U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F. The i + 1
        // bound keeps the look-ahead inside the string.
        const auto c1 = byte == 0xc2 && i + 1 < bytes.size() && (unsigned char) bytes[i + 1] >= 0x80 && (unsigned char) bytes[i + 1] < 0xa0;

        // Only '\n' is ever allowed, and only when lineEndsAllowed. '\r', '\t' and DEL fail either
        // way.
        if ((byte < 0x20 && ! (byte == '\n' && lineEndsAllowed)) || byte == 0x7f || c1)
            return false;
    }

    return true;
}

struct NameRow
{
    const char* name;
    const char* bytes; // a file name, as the system hands it over
};

class RenderReportNames : public testing::TestWithParam<NameRow>
{
};
} // namespace

TEST_P (RenderReportNames, ReachTheTerminalEscapedOnTheirLine)
{
    // The name is used for the folder, the input file and the output file. Every path a report
    // prints therefore carries it, and the output path carries it twice.
    const auto name = juce::String::fromUTF8 (GetParam().bytes);
    const auto folder = juce::File ("/tmp/" + name);
    RenderSettings settings;
    settings.input = folder.getChildFile (name + ".wav");
    settings.output = folder.getChildFile ("out " + name + ".wav");

    // failed carries an error that embeds the input path. rendered succeeded at 48000 Hz. cutShort
    // copies rendered but read 10 of the 20 samples its header announced.
    RenderResult failed;
    failed.error = "cannot read " + settings.input.getFullPathName() + ": no such file";
    RenderResult rendered;
    rendered.succeeded = true;
    rendered.sampleRate = 48000.0;
    RenderResult cutShort = rendered;
    cutShort.inputSamples = 10;
    cutShort.inputSamplesAnnounced = 20;

    // Each outcome's report is checked the same way. "wrong argument" gives the name as a second
    // input after a.wav, which parseArguments refuses.
    const struct
    {
        const char* outcome;
        ToolReport report;
        // The number of lines the report must take. An escaped line break in the name must not add
        // one.
        int lines;
    } outcomes[] = {
        { "failed", reportRender (settings, failed, 0), 1 },
        { "rendered", reportRender (settings, rendered, 0), 1 },
        { "cut short", reportRender (settings, cutShort, 0), 2 },
        { "interrupted", reportRender (settings, failed, SIGINT), 1 },
        { "interrupted when whole", reportRender (settings, rendered, SIGTERM), 1 },
        { "wrong argument", reportArguments (parseArguments ({ "-d", "16", "-o", "x.wav", "a.wav", name })), 2 },
    };

    for (const auto& [outcome, report, lines] : outcomes)
    {
        SCOPED_TRACE (outcome);
        // Standard output and standard error are joined, so both are checked, and their lines
        // counted, as one text.
        const auto text = report.standardOutput + report.standardError;
        EXPECT_TRUE (isPrintable (text, true)) << text;
        // trimEnd drops the closing line break, so it adds no line to the count.
        EXPECT_EQ (juce::StringArray::fromLines (text.trimEnd()).size(), lines) << text;
    }

    // The input name on its own must be printable with no line break at all.
    EXPECT_TRUE (isPrintable (inputName (settings), false)) << inputName (settings);
}

INSTANTIATE_TEST_SUITE_P (RenderTool, RenderReportNames,
                          testing::Values (NameRow { "EscapeSequence", "\x1b[2J\x1b]0;owned\x07" },
                                           NameRow { "LineBreak", "a\nb" },
                                           NameRow { "CarriageReturn", "rendered fine\r" },
                                           NameRow { "TabAndDelete", "a\tb\x7f" },
                                           NameRow { "C1Control", "\xc2\x9b"
                                                                  "2J" },
                                           NameRow { "StrayByte", "a\x9b"
                                                                  "2J" }),
                          [] (const auto& row) { return std::string (row.param.name); });

// Printable names pass through untouched. That holds for non-ASCII letters and for text that
// merely looks like an escape.
TEST (RenderReport, KeepsNamesThatArePrintableAsTheyAre)
{
    RenderSettings settings;
    settings.input = juce::File (juce::String::fromUTF8 ("/tmp/caf\xc3\xa9 \xe6\x9d\xb1.wav"));
    settings.output = juce::File ("/tmp/out\\x1B.wav");
    RenderResult failed;
    failed.error = settings.input.getFileName() + ": not a WAV file";

    // The error is built from getFileName, so the expected message shows the bare name after the
    // tool's prefix, with a closing newline.
    EXPECT_EQ (reportRender (settings, failed, 0).standardError,
               juce::String::fromUTF8 ("tamsel-render: caf\xc3\xa9 \xe6\x9d\xb1.wav: not a WAV file\n"));
    // With SIGINT the report names the output as not written.
    EXPECT_TRUE (reportRender (settings, failed, SIGINT).standardError.contains ("/tmp/out\\x1B.wav not written"));
}

// Argument errors exit with 2 and write nothing to standard output.
TEST (RenderReport, ArgumentErrorIsItsMessageAndAPointerToTheHelp)
{
    const auto report = reportArguments (parseArguments ({ "-d", "5", "-o", "x.wav" }));
    EXPECT_EQ (report.exitStatus, 2);
    EXPECT_TRUE (report.standardOutput.isEmpty());

    const auto lines = juce::StringArray::fromLines (report.standardError.trimEnd());
    ASSERT_EQ (lines.size(), 2) << report.standardError;
    EXPECT_TRUE (lines[0].startsWith ("tamsel-render: the distance must be")) << lines[0];
    EXPECT_TRUE (lines[1].contains ("tamsel-render --help")) << lines[1];

    // --help after a valid option still gives help: exit 0, with the usage on standard output and
    // nothing on standard error.
    const auto help = reportArguments (parseArguments ({ "-d", "16", "--help" }));
    EXPECT_EQ (help.exitStatus, 0);
    EXPECT_EQ (help.standardOutput, usage());
    EXPECT_TRUE (help.standardError.isEmpty());
}

TEST (RenderReport, ChunkIdsAreEscapedAsNamesAre)
{
    // createTempFile returns a name that does not exist yet, so createDirectory can make the
    // folder there.
    const auto folder = juce::File::createTempFile ("tamsel-render-chunk-id");
    ASSERT_TRUE (folder.createDirectory());
    // A chunk whose ID is an escape sequence, then bytes that are no chunk: the message
    // names the chunk before them.
    auto noChunk = tamsel::test::WavChunk { "\x01\x02\x03\x04", juce::MemoryBlock (4) };
    // Its size field claims 1000000 bytes, while only 4 body bytes follow.
    noChunk.declaredBytes = 1000000;
    // The chunks in order: fmt, a 4-byte chunk whose ID is an escape sequence, the bytes that are
    // no chunk, then a 100-byte data chunk.
    const auto bytes = tamsel::test::riffFile ({ tamsel::test::formatChunk (1, 1, 48000, 16), { "\x1b[2J", juce::MemoryBlock (4) }, noChunk, { "data", juce::MemoryBlock (100) } });

    RenderSettings settings;
    settings.input = folder.getChildFile ("in.wav");
    settings.output = folder.getChildFile ("out.wav");
    ASSERT_TRUE (settings.input.replaceWithData (bytes.getData(), bytes.getSize()));

    // render's own result goes through reportRender, as the tool would report it.
    const auto report = reportRender (settings, render (settings), 0);
    EXPECT_EQ (report.exitStatus, 1);
    // The expected text shows ESC as \x1B inside the quoted ID, followed by that chunk's 4-byte
    // size.
    EXPECT_TRUE (report.standardError.contains ("where the \"\\x1B[2J\" chunk of 4 bytes before it ends")) << report.standardError;
    // Removes the temporary folder once the checks have run.
    folder.deleteRecursively();
}
