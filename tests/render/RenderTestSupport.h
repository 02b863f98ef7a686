#pragma once

// tamsel-render run as a separate process under limits, and WAV files built chunk by
// chunk, for tests that feed it hostile files.
#include <juce_core/juce_core.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tamsel::test
{
struct LimitedRun
{
    bool timedOut = false;
    int status = 0; // as waitpid gives it
    juce::String standardError;

    bool exitedWith (int code) const { return ! timedOut && WIFEXITED (status) && WEXITSTATUS (status) == code; }

    juce::String describe() const
    {
        if (timedOut)
            return "still running at the time limit";

        if (WIFSIGNALED (status))
            return "killed by signal " + juce::String (WTERMSIG (status)) + ": " + standardError;

        return "exit " + juce::String (WEXITSTATUS (status)) + ": " + standardError;
    }
};

// A copy of tamsel-render that any user can run, made once: the build folder may lie
// where another user cannot enter (root's home folder is 0700). Empty if it could not be
// made; removed when the tests end.
inline const std::string& programOtherUsersCanRun()
{
    struct Copy
    {
        std::string folder, program;

        Copy()
        {
            char name[] = "/tmp/tamsel-render-program-XXXXXX";

            if (mkdtemp (name) == nullptr || chmod (name, 0755) != 0)
                return;

            folder = name;
            std::error_code error;
            const auto copy = folder + "/tamsel-render";
            std::filesystem::copy_file (TAMSEL_RENDER_PROGRAM, copy, error);

            if (! error && chmod (copy.c_str(), 0755) == 0)
                program = copy;
        }

        ~Copy()
        {
            std::error_code ignored;

            if (! folder.empty())
                std::filesystem::remove_all (folder, ignored);
        }
    };

    static const Copy copy;
    return copy.program;
}

// A program and its arguments as execv takes them.
class CommandLine
{
public:
    CommandLine (std::string program, const juce::StringArray& arguments)
    {
        strings.push_back (std::move (program));
        for (const auto& argument : arguments)
            strings.push_back (argument.toStdString());

        for (auto& string : strings)
            pointers.push_back (string.data());
        pointers.push_back (nullptr);
    }

    char** argv() { return pointers.data(); }

private:
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// The child's side of runRenderLimited, from fork to exec: the limits, every signal at
// its default, the user and the filter, standard output thrown away and standard error
// into the pipe. Only async-signal-safe calls between fork and exec.
[[noreturn]] inline void execRenderInChild (char** argv, int standardErrorEnd, std::uint64_t memoryLimitBytes,
                                            std::optional<uid_t> runAsUser, const sock_fprog* syscallFilter)
{
    const rlimit memory { memoryLimitBytes, memoryLimitBytes }, noCore { 0, 0 };
    setrlimit (RLIMIT_AS, &memory);
    setrlimit (RLIMIT_CORE, &noCore);

    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
        sigaction (signalNumber, &byDefault, nullptr);

    sigset_t none;
    sigemptyset (&none);
    sigprocmask (SIG_SETMASK, &none, nullptr);

    if (runAsUser && (setgroups (0, nullptr) != 0 || setgid ((gid_t) *runAsUser) != 0 || setuid (*runAsUser) != 0))
        _exit (126);

    if (syscallFilter != nullptr
        && (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, syscallFilter) != 0))
        _exit (125);

    const auto devNull = open ("/dev/null", O_WRONLY);
    dup2 (devNull, STDOUT_FILENO);
    dup2 (standardErrorEnd, STDERR_FILENO);
    execve (argv[0], argv, environ);
    _exit (127);
}

// Reads the child's standard error (its first 64 kB kept) until it closes it, or kills
// the child at the deadline.
inline juce::String readStandardErrorUntil (double deadline, int readEnd, pid_t pid, LimitedRun& run)
{
    juce::MemoryOutputStream text;
    char buffer[4096];

    for (;;)
    {
        const auto leftMs = deadline - juce::Time::getMillisecondCounterHiRes();

        if (leftMs <= 0.0)
        {
            run.timedOut = true;
            kill (pid, SIGKILL);
            break;
        }

        pollfd waiting { readEnd, POLLIN, 0 };

        if (poll (&waiting, 1, (int) std::min (leftMs, 1000.0)) <= 0)
            continue;

        const auto bytes = read (readEnd, buffer, sizeof (buffer));

        if (bytes < 0 && errno == EINTR)
            continue;

        if (bytes <= 0)
            break;

        if (text.getDataSize() < 65536)
            text.write (buffer, (size_t) bytes);
    }

    return text.toString();
}

// The program closed standard error; it ends a moment later, or is killed at the limit.
inline void waitForExitUntil (double deadline, pid_t pid, LimitedRun& run)
{
    while (waitpid (pid, &run.status, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            run.timedOut = true;
            kill (pid, SIGKILL);
            waitpid (pid, &run.status, 0);
            break;
        }

        juce::Thread::sleep (1);
    }
}

// Runs tamsel-render with the given arguments under an address-space limit and a time
// limit, standard output thrown away, standard error kept, every signal at its default.
// As another user when runAsUser is set (root only), so that ownership rules apply to it.
// Under a seccomp filter when one is given, so that chosen system calls fail as a
// failing disk would make them fail.
inline LimitedRun runRenderLimited (const juce::StringArray& arguments, int timeLimitSeconds = 20,
                                    std::uint64_t memoryLimitBytes = std::uint64_t (1) << 30,
                                    std::optional<uid_t> runAsUser = std::nullopt,
                                    const sock_fprog* syscallFilter = nullptr)
{
    CommandLine command (runAsUser ? programOtherUsersCanRun() : std::string (TAMSEL_RENDER_PROGRAM), arguments);

    LimitedRun run;
    int ends[2];

    if (pipe2 (ends, O_CLOEXEC) != 0)
        return run;

    const auto pid = fork();

    if (pid == 0)
        execRenderInChild (command.argv(), ends[1], memoryLimitBytes, runAsUser, syscallFilter);

    close (ends[1]);

    if (pid < 0)
    {
        close (ends[0]);
        return run;
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0 * timeLimitSeconds;
    const auto standardError = readStandardErrorUntil (deadline, ends[0], pid, run);
    close (ends[0]);

    waitForExitUntil (deadline, pid, run);
    run.standardError = standardError;
    return run;
}

// One chunk of a RIFF file; its size field says declaredBytes when set, the body's size
// otherwise. A body of odd size is followed by a pad byte unless padded is false, as
// some writers leave it out.
struct WavChunk
{
    std::string id;
    juce::MemoryBlock body;
    std::int64_t declaredBytes = -1;
    bool padded = true;
};

inline WavChunk formatChunk (int formatTag, int channels, std::uint32_t rateHz, int bits)
{
    juce::MemoryOutputStream body;
    const auto blockAlign = channels * bits / 8;
    body.writeShort ((short) formatTag);
    body.writeShort ((short) channels);
    body.writeInt ((int) rateHz);
    body.writeInt ((int) (rateHz * (std::uint32_t) blockAlign));
    body.writeShort ((short) blockAlign);
    body.writeShort ((short) bits);
    return { "fmt ", body.getMemoryBlock() };
}

// "RIFF", its size, "WAVE", then the chunks, each padded to an even size. The RIFF
// size is the body's unless given.
inline juce::MemoryBlock riffFile (const std::vector<WavChunk>& chunks, std::int64_t riffBytes = -1)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);

    for (const auto& chunk : chunks)
    {
        body.write (chunk.id.data(), 4);
        body.writeInt ((int) (std::uint32_t) (chunk.declaredBytes >= 0 ? (std::uint64_t) chunk.declaredBytes : chunk.body.getSize()));
        body << chunk.body;

        if (chunk.body.getSize() % 2 != 0 && chunk.padded)
            body.writeByte (0);
    }

    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    file.writeInt ((int) (std::uint32_t) (riffBytes >= 0 ? (std::uint64_t) riffBytes : body.getDataSize()));
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}
} // namespace tamsel::test
