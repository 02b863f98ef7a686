#include "OutputFile.h"
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tamsel::render
{
namespace
{
// The named temporary file of the render in progress, for removeUnfinishedOutput: a
// fixed buffer and a flag, which a signal handler can read.
char unfinishedPath[PATH_MAX + 1] = {};
std::atomic<bool> haveUnfinishedPath{false};
static_assert (std::atomic<bool>::is_always_lock_free, "read in a signal handler");

void noteUnfinished (const juce::String& path)
{
    const auto* utf8 = path.toRawUTF8();

    if (std::strlen (utf8) > PATH_MAX)
        return;

    std::strcpy (unfinishedPath, utf8);
    haveUnfinishedPath = true;
}

void forgetUnfinished()
{
    haveUnfinishedPath = false;
}

juce::String systemError()
{
    return std::strerror (errno);
}

// Whether the process may replace other users' files in a sticky folder.
bool hasFileOwnerCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    return ::syscall (SYS_capget, &header, data) == 0 && (data[0].effective & (1u << CAP_FOWNER)) != 0;
}

// Gives the unnamed file a name. AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH; the
// descriptor's entry under /proc does the same for anyone. Leaves errno as the last
// attempt set it.
bool linkDescriptor (int fd, const juce::String& path)
{
    if (::linkat (fd, "", AT_FDCWD, path.toRawUTF8(), AT_EMPTY_PATH) == 0)
        return true;

    if (errno == EEXIST)
        return false;

    char procPath[64];
    std::snprintf (procPath, sizeof (procPath), "/proc/self/fd/%d", fd);
    return ::linkat (AT_FDCWD, procPath, AT_FDCWD, path.toRawUTF8(), AT_SYMLINK_FOLLOW) == 0;
}

// A short hidden name in the folder, so an output name as long as the file system
// allows still has room for its temporary one.
juce::String temporaryName (const juce::String& folder)
{
    return juce::File (folder).getChildFile (".tamsel-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp").getFullPathName();
}
} // namespace

void removeUnfinishedOutput() noexcept
{
    if (haveUnfinishedPath)
        ::unlink (unfinishedPath);
}

OutputFile::OutputFile (juce::File targetFile)
    : target (std::move (targetFile)) {}

OutputFile::~OutputFile()
{
    if (temporaryPath.isNotEmpty())
    {
        ::unlink (temporaryPath.toRawUTF8());
        forgetUnfinished();
    }

    if (fd >= 0)
        ::close (fd);
}

juce::String OutputFile::check (bool hasInput, dev_t inputDevice, ino_t inputInode)
{
    const auto path = target.getFullPathName();
    struct stat status
    {
    };

    if (::lstat (path.toRawUTF8(), &status) != 0)
    {
        if (errno == ENOENT && target.getParentDirectory().isDirectory())
        {
            destination = path;
            return {};
        }

        return "cannot write " + path + ": " + (errno == ENOENT ? juce::String ("no such folder") : systemError());
    }

    // stat follows links: a link to the input, or a second name of it, is the input.
    if (::stat (path.toRawUTF8(), &status) != 0)
        return "cannot write " + path + ": " + (errno == ENOENT ? juce::String ("it is a symbolic link to nothing") : systemError());

    if (hasInput && status.st_dev == inputDevice && status.st_ino == inputInode)
        return "the output would overwrite the input (" + path + ")";

    if (S_ISDIR (status.st_mode))
        return "cannot write " + path + ": it is a folder";

    if (!S_ISREG (status.st_mode))
        return "cannot write " + path + ": it exists and is not a regular file";

    char resolved[PATH_MAX];

    if (::realpath (path.toRawUTF8(), resolved) == nullptr)
        return "cannot write " + path + ": " + systemError();

    destination = juce::String::fromUTF8 (resolved);
    replacing = true;
    ownerId = status.st_uid;
    groupId = status.st_gid;
    mode = status.st_mode & 0777;
    return {};
}

juce::String OutputFile::create()
{
    const auto folder = juce::File (destination).getParentDirectory().getFullPathName();
    fd = ::open (folder.toRawUTF8(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    unnamed = fd >= 0;

    // Refused by a file system without unnamed files (or a kernel before 3.11).
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    {
        if (auto error = createNamedTemporary (folder); error.isNotEmpty())
            return error;
    }
    else if (fd < 0)
    {
        return "cannot write in " + folder + ": " + systemError();
    }

    if (!replacing)
        return {};

    struct stat folderStatus
    {
    };

    // In a sticky folder (/tmp) only the owner of a file, of the folder, or a process
    // with CAP_FOWNER may replace it: found out now, not after the whole render.
    if (::stat (folder.toRawUTF8(), &folderStatus) == 0 && (folderStatus.st_mode & S_ISVTX) != 0)
    {
        const auto user = ::geteuid();

        if (user != ownerId && user != folderStatus.st_uid && !hasFileOwnerCapability())
            return "cannot replace " + destination + ": another user owns it, in a folder where only a file's owner may replace it";
    }

    return adoptOwnerAndMode();
}

juce::String OutputFile::adoptOwnerAndMode()
{
    // The owner and group where the process may give them (root may), else the group
    // alone where it is one of the process's own; neither failing fails the render.
    if (::fchown (fd, ownerId, groupId) != 0)
        (void)::fchown (fd, (uid_t)-1, groupId);

    // After the owner, which clears set-ID bits.
    if (::fchmod (fd, mode) != 0)
        return "cannot give the render the permissions of " + destination + ": " + systemError();

    return {};
}

juce::String OutputFile::createNamedTemporary (const juce::String& folder)
{
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        const auto candidate = temporaryName (folder);
        fd = ::open (candidate.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);

        if (fd >= 0)
        {
            temporaryPath = candidate;
            noteUnfinished (temporaryPath);
        }
        else if (errno != EEXIST)
        {
            return "cannot write in " + folder + ": " + systemError();
        }
    }

    return fd < 0 ? "cannot write in " + folder + ": no free temporary name" : juce::String();
}

juce::String OutputFile::linkUnderTemporaryName (const juce::String& folder)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = temporaryName (folder);

        if (linkDescriptor (fd, candidate))
        {
            temporaryPath = candidate;
            noteUnfinished (temporaryPath);
            return {};
        }

        if (errno != EEXIST)
            return "cannot put the render in place at " + destination + ": " + systemError();
    }

    return "cannot put the render in place at " + destination + ": no free temporary name";
}

juce::String OutputFile::commit()
{
    const auto failedToPlace = [this]
    { return "cannot put the render in place at " + destination + ": " + systemError(); };

    if (unnamed)
    {
        // A new output gets its name in one step. One that appeared since the check is
        // replaced like any existing output.
        if (!replacing && linkDescriptor (fd, destination))
            return {};

        if (!replacing && errno != EEXIST)
            return failedToPlace();

        if (auto error = linkUnderTemporaryName (juce::File (destination).getParentDirectory().getFullPathName()); error.isNotEmpty())
            return error;
    }
    else
    {
        const auto closed = ::close (fd) == 0;
        fd = -1;

        if (!closed)
            return "writing " + destination + " failed (disk full?)";
    }

    // rename never replaces a folder, and replaces a link rather than what it points
    // to: the destination has its links resolved already.
    if (::rename (temporaryPath.toRawUTF8(), destination.toRawUTF8()) != 0)
        return failedToPlace();

    temporaryPath = {};
    forgetUnfinished();
    return {};
}
} // namespace tamsel::render
