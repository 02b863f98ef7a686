#include "OutputFile.h"
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamsel::render
{
namespace
{
// The temporary file of the render in progress, for removeUnfinishedOutput: a fixed
// buffer and a flag, which a signal handler can read.
char unfinishedPath[PATH_MAX + 1] = {};
volatile std::sig_atomic_t haveUnfinishedPath = 0;

void noteUnfinished (const juce::String& path)
{
    const auto* utf8 = path.toRawUTF8();

    if (std::strlen (utf8) > PATH_MAX)
        return;

    std::strcpy (unfinishedPath, utf8);
    std::atomic_signal_fence (std::memory_order_seq_cst);
    haveUnfinishedPath = 1;
}

void forgetUnfinished()
{
    haveUnfinishedPath = 0;
    std::atomic_signal_fence (std::memory_order_seq_cst);
}

juce::String systemError()
{
    return std::strerror (errno);
}
} // namespace

void removeUnfinishedOutput() noexcept
{
    if (haveUnfinishedPath != 0)
        ::unlink (unfinishedPath);
}

class OutputFile::Stream final : public juce::OutputStream
{
public:
    Stream (int fileDescriptor, bool& failedFlag)
        : fd (fileDescriptor), failed (failedFlag) {}

    void flush() override {}
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (::lseek (fd, (off_t)newPosition, SEEK_SET) < 0)
            return !(failed = true);

        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t numBytes) override
    {
        const auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            const auto written = ::write (fd, bytes, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return !(failed = true);

            bytes += written;
            numBytes -= (size_t)written;
            position += written;
        }

        return true;
    }

private:
    int fd;
    bool& failed;
    juce::int64 position = 0;
};

OutputFile::OutputFile (juce::File targetFile)
    : target (std::move (targetFile)) {}

OutputFile::~OutputFile()
{
    if (fd >= 0)
        ::close (fd);

    if (temporaryPath.isNotEmpty())
    {
        ::unlink (temporaryPath.toRawUTF8());
        forgetUnfinished();
    }
}

juce::String OutputFile::check (bool hasInput, dev_t inputDevice, ino_t inputInode)
{
    const auto path = target.getFullPathName();
    struct stat status
    {
    };

    // stat follows links: a link to the input, or a second name of it, is the input.
    if (::stat (path.toRawUTF8(), &status) != 0)
    {
        if (errno == ENOENT && target.getParentDirectory().isDirectory())
            return {};

        return "cannot write " + path + ": " + (errno == ENOENT ? juce::String ("no such folder") : systemError());
    }

    if (hasInput && status.st_dev == inputDevice && status.st_ino == inputInode)
        return "the output would overwrite the input (" + path + ")";

    if (S_ISDIR (status.st_mode))
        return "cannot write " + path + ": it is a folder";

    if (!S_ISREG (status.st_mode))
        return "cannot write " + path + ": it exists and is not a regular file";

    keepMode = true;
    targetMode = status.st_mode & 0777;
    return {};
}

juce::String OutputFile::create()
{
    const auto folder = target.getParentDirectory();
    auto& random = juce::Random::getSystemRandom();

    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        const auto candidate = folder.getChildFile (".tamsel-" + juce::String::toHexString (random.nextInt64()) + ".tmp")
                                   .getFullPathName();
        fd = ::open (candidate.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);

        if (fd >= 0)
            temporaryPath = candidate;
        else if (errno != EEXIST)
            return "cannot write in " + folder.getFullPathName() + ": " + systemError();
    }

    if (fd < 0)
        return "cannot write in " + folder.getFullPathName() + ": no free temporary name";

    noteUnfinished (temporaryPath);

    if (keepMode && ::fchmod (fd, targetMode) != 0)
        return "cannot give " + temporaryPath + " the permissions of " + target.getFullPathName() + ": " + systemError();

    return {};
}

std::unique_ptr<juce::OutputStream> OutputFile::createStream()
{
    return std::make_unique<Stream> (fd, failed);
}

juce::String OutputFile::commit()
{
    const auto closed = ::close (fd) == 0;
    fd = -1;

    if (failed || !closed)
        return "writing " + target.getFullPathName() + " failed (disk full?)";

    // rename never replaces a folder, and replaces a link rather than what it points to.
    if (::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return "cannot move the render into place at " + target.getFullPathName() + ": " + systemError();

    temporaryPath = {};
    forgetUnfinished();
    return {};
}
} // namespace tamsel::render
