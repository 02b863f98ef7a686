// tamsel-render as a program: the libraries it needs, its progress line on a terminal,
// what any ending signal leaves behind, and the order in which it makes its render durable.
#include <gtest/gtest.h>
#include "RenderJob.h"
#include "RenderOutputSupport.h"
#include "RenderTestSupport.h"
#include <csignal>
#include <pty.h>
#include <set>
#include <sys/stat.h>

using namespace tamsel::render;
using namespace tamsel::test;

namespace
{
// What a program prints on standard output, and whether it ran to a clean exit.
std::pair<juce::String, bool> outputOf (const juce::StringArray& command)
{
    juce::ChildProcess program;

    if (! program.start (command, juce::ChildProcess::wantStdOut))
        return { {}, false };

    const auto text = program.readAllProcessOutput();
    return { text, program.waitForProcessToFinish (60000) && program.getExitCode() == 0 };
}

// tamsel-render started with all signals at their defaults but one, which it finds
// ignored (as nohup leaves SIGHUP); output thrown away.
pid_t startRender (const juce::StringArray& arguments, int ignoredSignal = 0)
{
    CommandLine command (TAMSEL_RENDER_PROGRAM, arguments);

    const auto pid = fork();

    if (pid == 0)
    {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
            sigaction (signalNumber, &action, nullptr);

        if (ignoredSignal != 0)
            signal (ignoredSignal, SIG_IGN);

        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);
        const auto devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        execv (command.argv()[0], command.argv());
        _exit (127);
    }

    return pid;
}

class RenderProgram : public testing::Test
{
protected:
    juce::File folder = juce::File::createTempFile ("tamsel-render-program");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // A WAV file of the given seconds of silence that takes no disk space.
    juce::File silentInput (const juce::String& name, int seconds)
    {
        const auto dataBytes = (std::uint32_t) (2 * 48000 * seconds);
        const auto header = riffFile ({ formatChunk (1, 1, 48000, 16), WavChunk { "data", {}, dataBytes } });
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (header.getData(), header.getSize()));
        EXPECT_EQ (truncate (file.getFullPathName().toRawUTF8(), (off_t) (header.getSize() + dataBytes)), 0);
        return file;
    }
};
} // namespace

// The tool starts on a machine with only the C and C++ runtimes: none of the display,
// font or picture libraries that JUCE's modules bring is among those it needs.
TEST (RenderProgramLink, NeedsOnlyTheRuntimeLibraries)
{
    const auto [dynamicSection, ran] = outputOf ({ "readelf", "-d", TAMSEL_RENDER_PROGRAM });

    if (! ran)
        GTEST_SKIP() << "readelf (binutils) could not read " << TAMSEL_RENDER_PROGRAM;

    const std::set<juce::String> runtime { "libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1",
                                           "libpthread.so.0", "libdl.so.2", "librt.so.1", "ld-linux-x86-64.so.2" };
    juce::StringArray needed;

    for (const auto& line : juce::StringArray::fromLines (dynamicSection))
        if (line.contains ("(NEEDED)"))
            needed.add (line.fromFirstOccurrenceOf ("[", false, false).upToLastOccurrenceOf ("]", false, false));

    ASSERT_TRUE (needed.contains ("libc.so.6")) << dynamicSection; // the check can see what it looks for

    for (const auto& library : needed)
        EXPECT_TRUE (runtime.count (library) != 0) << TAMSEL_RENDER_PROGRAM << " needs " << library;
}

namespace
{
struct TerminalRow
{
    const char* name;
    unsigned short columns;
    int nameLength;
    bool nameWhole;
};

class ProgressOnATerminal : public RenderProgram, public testing::WithParamInterface<TerminalRow>
{
};
} // namespace

// On a terminal the progress line stays within its width, however long the input's name:
// a wider line wraps, and every update would leave a line behind. The name is shortened
// in the middle, keeping its start and its end.
TEST_P (ProgressOnATerminal, FitsTheTerminalsWidth)
{
    const auto& row = GetParam();
    const auto stem = juce::String ("take-") + juce::String::repeatedString ("x", row.nameLength - 13) + "-end";
    const auto input = silentInput (stem + ".wav", 20);
    const auto output = folder.getChildFile ("out.wav");

    int terminal = -1;
    winsize size {};
    size.ws_row = 24;
    size.ws_col = row.columns;
    const auto pid = forkpty (&terminal, nullptr, nullptr, &size);
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        const auto devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        setenv ("TAMSEL_RENDER_PROGRESS_AFTER", "0", 1);
        execl (TAMSEL_RENDER_PROGRAM, TAMSEL_RENDER_PROGRAM, "-d", "16", "-b", "64", "-o",
               output.getFullPathName().toRawUTF8(), input.getFullPathName().toRawUTF8(), (char*) nullptr);
        _exit (127);
    }

    juce::MemoryOutputStream text;
    char buffer[4096];

    for (ssize_t bytes; (bytes = read (terminal, buffer, sizeof (buffer))) != 0;)
    {
        if (bytes < 0 && errno == EINTR)
            continue;

        if (bytes < 0) // EIO: the program has ended and closed the terminal
            break;

        text.write (buffer, (size_t) bytes);
    }

    close (terminal);
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << text.toString();

    const auto shown = text.toString();
    auto lines = juce::StringArray::fromTokens (shown, "\r\n", "");
    lines.removeEmptyStrings();
    int progressLines = 0;

    for (const auto& line : lines)
    {
        EXPECT_LT (line.length(), (int) row.columns) << "\"" << line << "\"";

        if (! line.contains ("%"))
            continue;

        ++progressLines;
        EXPECT_TRUE (line.contains ("(take-") && line.contains ("d.wav at ")) << line;
        EXPECT_EQ (line.contains (stem), row.nameWhole) << line;
    }

    EXPECT_GT (progressLines, 0) << shown;
}

INSTANTIATE_TEST_SUITE_P (RenderTool,
                          ProgressOnATerminal,
                          testing::Values (TerminalRow { "LongNameOn80Columns", 80, 60, false },
                                           TerminalRow { "LongNameOn40Columns", 40, 60, false },
                                           TerminalRow { "ShortNameOn80Columns", 80, 20, true }),
                          [] (const auto& row) { return std::string (row.param.name); });

namespace
{
struct EndingSignalRow
{
    const char* name;
    int signalNumber;
    int ignoredAtStart; // a signal the caller took: it stays theirs
    int expectedEndingSignal;
};

class NamedTemporary : public RenderProgram, public testing::WithParamInterface<EndingSignalRow>
{
};

juce::Array<juce::File> temporaryFiles (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, ".tamsel-*.tmp");
}
} // namespace

// On a file system without unnamed files the render is written under a hidden name from
// the start. Every signal that ends the process by default removes it before the process
// ends by that signal; one ignored from the start stays ignored.
TEST_P (NamedTemporary, IsRemovedByAnySignalThatEndsTheProcess)
{
    const auto& row = GetParam();
    const auto input = silentInput ("long.wav", 7200);
    const auto outputs = folder.getChildFile ("outputs");
    ASSERT_TRUE (outputs.createDirectory());
    BindfsMount noUnnamedFiles (outputs, folder.getChildFile ("mount"));

    if (! noUnnamedFiles.mounted())
        GTEST_SKIP() << BindfsMount::missing;

    const auto pid = startRender ({ "-d", "16", "-o", folder.getChildFile ("mount").getChildFile ("out.wav").getFullPathName(),
                                    input.getFullPathName() },
                                  row.ignoredAtStart);
    ASSERT_GT (pid, 0);

    for (int wait = 0; wait < 2000 && temporaryFiles (outputs).isEmpty(); ++wait)
        juce::Thread::sleep (5);

    const auto started = ! temporaryFiles (outputs).isEmpty();
    kill (pid, row.signalNumber);

    if (row.ignoredAtStart != 0)
        kill (pid, SIGTERM); // delivered after the ignored one, which has a lower number

    int status = 0;
    waitpid (pid, &status, 0);

    ASSERT_TRUE (started) << "the render wrote no hidden file";
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == row.expectedEndingSignal) << "status " << status;
    EXPECT_TRUE (temporaryFiles (outputs).isEmpty());
    EXPECT_FALSE (outputs.getChildFile ("out.wav").exists());
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    NamedTemporary,
    testing::Values (EndingSignalRow { "User1", SIGUSR1, 0, SIGUSR1 },
                     EndingSignalRow { "User2", SIGUSR2, 0, SIGUSR2 },
                     EndingSignalRow { "VirtualTimer", SIGVTALRM, 0, SIGVTALRM },
                     EndingSignalRow { "ProfilingTimer", SIGPROF, 0, SIGPROF },
                     EndingSignalRow { "Power", SIGPWR, 0, SIGPWR },
                     EndingSignalRow { "StackFault", SIGSTKFLT, 0, SIGSTKFLT },
                     EndingSignalRow { "InputOutput", SIGIO, 0, SIGIO },
                     EndingSignalRow { "FirstRealTime", SIGRTMIN, 0, SIGRTMIN },
                     EndingSignalRow { "LastRealTime", SIGRTMAX, 0, SIGRTMAX },
                     EndingSignalRow { "Termination", SIGTERM, 0, SIGTERM },
                     EndingSignalRow { "User1IgnoredByTheCaller", SIGUSR1, SIGUSR1, SIGTERM }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
struct DurableRow
{
    const char* name;
    bool replacing;
    bool namedTemporary;
};

class Durability : public RenderProgram, public testing::WithParamInterface<DurableRow>
{
};
} // namespace

// The render's bytes reach the disk before a name points to them, and the new name after:
// strace shows an fsync before the link or rename that puts the render in place, and one
// after it (the folder's).
TEST_P (Durability, RenderIsSyncedBeforeItTakesTheName)
{
    const auto& row = GetParam();
    auto outputFolder = folder.getChildFile ("outputs");
    ASSERT_TRUE (outputFolder.createDirectory());
    std::optional<BindfsMount> noUnnamedFiles;

    if (row.namedTemporary)
    {
        noUnnamedFiles.emplace (outputFolder, folder.getChildFile ("mount"));

        if (! noUnnamedFiles->mounted())
            GTEST_SKIP() << BindfsMount::missing;

        outputFolder = folder.getChildFile ("mount");
    }

    const auto output = outputFolder.getChildFile ("out.wav");

    if (row.replacing)
    {
        ASSERT_TRUE (output.replaceWithText ("an earlier render"));
    }

    const auto trace = folder.getChildFile ("trace.txt");
    const auto [ignored, ran] = outputOf ({ "strace", "-f", "-qq", "-o", trace.getFullPathName(), "-e",
                                            "trace=fsync,fdatasync,sync_file_range,syncfs,linkat,rename,renameat,renameat2",
                                            TAMSEL_RENDER_PROGRAM, "-d", "16", "-o", output.getFullPathName() });
    juce::ignoreUnused (ignored);

    if (! trace.existsAsFile())
        GTEST_SKIP() << "strace cannot run here (tools/install-deps.sh installs it)";

    ASSERT_TRUE (ran);
    ASSERT_GT (output.getSize(), 1000);

    juce::StringArray calls;
    for (const auto& line : juce::StringArray::fromLines (trace.loadFileAsString()))
        if (line.contains ("= 0") && ! line.contains ("resumed"))
            calls.add (line.fromFirstOccurrenceOf (" ", false, false).trimStart().upToFirstOccurrenceOf ("(", false, false));

    const auto placed = std::max (calls.indexOf ("rename"), std::max (calls.indexOf ("renameat"), std::max (calls.indexOf ("renameat2"), calls.indexOf ("linkat"))));
    ASSERT_GE (placed, 0) << calls.joinIntoString (" ");
    const auto isSync = [] (const juce::String& call) { return call == "fsync" || call == "fdatasync"; };
    bool syncedBefore = false, syncedAfter = false;

    for (int i = 0; i < calls.size(); ++i)
    {
        syncedBefore = syncedBefore || (i < placed && isSync (calls[i]));
        syncedAfter = syncedAfter || (i > placed && isSync (calls[i]));
    }

    EXPECT_TRUE (syncedBefore) << calls.joinIntoString (" ");
    EXPECT_TRUE (syncedAfter) << calls.joinIntoString (" ");
}

INSTANTIATE_TEST_SUITE_P (RenderTool,
                          Durability,
                          testing::Values (DurableRow { "NewOutput", false, false },
                                           DurableRow { "ReplacedOutput", true, false },
                                           DurableRow { "ReplacedOnAFileSystemWithoutUnnamedFiles", true, true }),
                          [] (const auto& row) { return std::string (row.param.name); });
