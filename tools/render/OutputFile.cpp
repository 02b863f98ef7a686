#include "OutputFile.h"
#include "KeptAttributes.h"
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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
std::atomic<bool> haveUnfinishedPath { false }, namingTemporary { false };
static_assert (std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// While a temporary name is being created and noted. A signal that lands in between
// would find the file there but not yet its name: this thread holds signals back until
// the name is noted, and a handler on another thread waits for it.
class NamingTemporary
{
public:
    NamingTemporary()
    {
        sigset_t signals;
        sigfillset (&signals);

        for (const auto fault : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS })
            sigdelset (&signals, fault);

        pthread_sigmask (SIG_BLOCK, &signals, &previous);
        namingTemporary = true;
    }

    ~NamingTemporary()
    {
        namingTemporary = false;
        pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    }

    NamingTemporary (const NamingTemporary&) = delete;
    NamingTemporary& operator= (const NamingTemporary&) = delete;

private:
    sigset_t previous;
};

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
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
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

// The inode flags (chattr's), or 0 where they cannot be read.
int inodeFlags (const char* path, int openFlags)
{
    const auto fd = ::open (path, openFlags | O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    int flags = 0;

    if (fd < 0)
        return 0;

    if (::ioctl (fd, FS_IOC_GETFLAGS, &flags) != 0)
        flags = 0;

    ::close (fd);
    return flags;
}

// Whether a file is mounted over the path (a bind-mounted file), which rename cannot replace.
bool isMountRoot (const char* path)
{
    struct statx status {};

    return ::statx (AT_FDCWD, path, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &status) == 0
           && (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// The first bytes of a file, at most the buffer's size; empty if it cannot be read.
juce::MemoryBlock firstBytes (const juce::String& path, std::size_t count)
{
    juce::MemoryBlock bytes (count);
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    std::size_t have = 0;

    while (fd >= 0 && have < count)
    {
        const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + have, count - have);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        have += (std::size_t) got;
    }

    if (fd >= 0)
        ::close (fd);

    bytes.setSize (have);
    return bytes;
}

// The same file seen through a second mount (bindfs, a network share of a local folder)
// has another device and inode: what such a mount shows the same is its size, its
// modification time to the nanosecond and its bytes. A copy that matches in all three
// is refused too, which costs nothing: it holds what the input holds.
bool looksLikeTheInput (const struct stat& output, const juce::String& outputPath, const OutputFile::Input& input)
{
    struct stat inputStatus {};

    if (::stat (input.file.getFullPathName().toRawUTF8(), &inputStatus) != 0 || inputStatus.st_dev != input.device
        || inputStatus.st_ino != input.inode)
        return false;

    if (output.st_size != inputStatus.st_size || output.st_mtim.tv_sec != inputStatus.st_mtim.tv_sec
        || output.st_mtim.tv_nsec != inputStatus.st_mtim.tv_nsec)
        return false;

    constexpr std::size_t comparedBytes = 65536;
    const auto outputStart = firstBytes (outputPath, comparedBytes);
    return outputStart == firstBytes (input.file.getFullPathName(), comparedBytes)
           && outputStart.getSize() == (std::size_t) std::min<off_t> (output.st_size, (off_t) comparedBytes);
}

// A short hidden name in the folder, so an output name as long as the file system
// allows still has room for its temporary one.
juce::String temporaryName (const juce::String& folder)
{
    return juce::File (folder).getChildFile (".tamsel-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp").getFullPathName();
}
} // namespace

namespace
{
void (*beforeNamedTemporary)() = nullptr;
} // namespace

void whenWritingUnderATemporaryName (void (*call)())
{
    beforeNamedTemporary = call;
}

void removeUnfinishedOutput() noexcept
{
    while (namingTemporary)
    {
    }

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

juce::String OutputFile::check (const Input* input)
{
    const auto path = target.getFullPathName();
    struct stat status {};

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

    if (input != nullptr && status.st_dev == input->device && status.st_ino == input->inode)
        return "the output would overwrite the input (" + path + ")";

    if (S_ISDIR (status.st_mode))
        return "cannot write " + path + ": it is a folder";

    if (! S_ISREG (status.st_mode))
        return "cannot write " + path + ": it exists and is not a regular file";

    char resolved[PATH_MAX];

    if (::realpath (path.toRawUTF8(), resolved) == nullptr)
        return "cannot write " + path + ": " + systemError();

    destination = juce::String::fromUTF8 (resolved);

    if (input != nullptr && looksLikeTheInput (status, destination, *input))
        return "the output looks like the input (" + path
               + "): the same size, modification time and bytes, as the input seen through a second mount would";

    if (auto error = checkReplaceable (status); error.isNotEmpty())
        return error;

    replacing = true;
    ownerId = status.st_uid;
    groupId = status.st_gid;
    mode = status.st_mode & 0777;
    return {};
}

// What would make the rename at the end fail, or replace a file this user may not
// write, found before rendering rather than after it.
juce::String OutputFile::checkReplaceable (const struct stat& status) const
{
    const auto* path = destination.toRawUTF8();
    const auto cannot = "cannot replace " + destination + ": ";

    if (isMountRoot (path))
        return cannot + "a file is mounted on it";

    const auto flags = inodeFlags (path, 0);

    if ((flags & FS_IMMUTABLE_FL) != 0)
        return cannot + "it is immutable (chattr +i)";

    if ((flags & FS_APPEND_FL) != 0)
        return cannot + "it is append-only (chattr +a)";

    const auto folder = juce::File (destination).getParentDirectory().getFullPathName();

    if ((inodeFlags (folder.toRawUTF8(), O_DIRECTORY) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0)
        return cannot + "its folder is immutable or append-only (chattr)";

    // As a shell's > decides: root may write anything, others what the bits allow them.
    if (::faccessat (AT_FDCWD, path, W_OK, AT_EACCESS) != 0)
    {
        if (errno != EACCES)
            return cannot + systemError();

        return cannot + (status.st_uid == ::geteuid() ? "it is write-protected" : "it is another user's and not writable by you");
    }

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

    if (! replacing)
        return {};

    struct stat folderStatus {};

    // In a sticky folder (/tmp) only the owner of a file, of the folder, or a process
    // with CAP_FOWNER may replace it: found out now, not after the whole render.
    if (::stat (folder.toRawUTF8(), &folderStatus) == 0 && (folderStatus.st_mode & S_ISVTX) != 0)
    {
        const auto user = ::geteuid();

        if (user != ownerId && user != folderStatus.st_uid && ! hasFileOwnerCapability())
            return "cannot replace " + destination + ": another user owns it, in a folder where only a file's owner may replace it";
    }

    return adoptOwnerAndMode();
}

juce::String OutputFile::adoptOwnerAndMode()
{
    // The owner and group where the process may give them (root may), else the group
    // alone where it is one of the process's own; neither failing fails the render.
    if (::fchown (fd, ownerId, groupId) != 0)
        (void) ::fchown (fd, (uid_t) -1, groupId);

    // After the owner, which clears set-ID bits.
    if (::fchmod (fd, mode) != 0)
        return "cannot give the render the permissions of " + destination + ": " + systemError();

    // Now, not at the end: what cannot be kept is said before the render starts.
    lostAttributes = keepExtendedAttributes (destination, fd, mode);
    return {};
}

juce::String OutputFile::createNamedTemporary (const juce::String& folder)
{
    if (beforeNamedTemporary != nullptr)
        beforeNamedTemporary();

    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        const auto candidate = temporaryName (folder);
        const NamingTemporary naming;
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
        const NamingTemporary naming;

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

// The render's bytes on the disk before any name points to them: after a power loss the
// name holds the old file or the whole render, never an empty or partial one.
juce::String OutputFile::syncAndClose()
{
    const auto synced = ::fsync (fd) == 0 || errno == EINVAL; // a file system that cannot sync
    const auto error = synced ? 0 : errno;
    const auto closed = ::close (fd) == 0 || errno == EINTR;
    fd = -1;

    if (! synced || ! closed)
        return "writing " + destination + " failed: " + juce::String (std::strerror (synced ? errno : error));

    return {};
}

juce::String OutputFile::commit()
{
    const auto failedToPlace = [this] { return "cannot put the render in place at " + destination + ": " + systemError(); };

    if (unnamed && ::fsync (fd) != 0 && errno != EINVAL)
        return "writing " + destination + " failed: " + systemError();

    if (unnamed)
    {
        // A new output gets its name in one step. One that appeared since the check is
        // replaced like any existing output.
        if (! replacing && linkDescriptor (fd, destination))
            return syncFolder();

        if (! replacing && errno != EEXIST)
            return failedToPlace();

        if (auto error = linkUnderTemporaryName (juce::File (destination).getParentDirectory().getFullPathName()); error.isNotEmpty())
            return error;
    }
    else if (auto error = syncAndClose(); error.isNotEmpty())
    {
        return error;
    }

    // rename never replaces a folder, and replaces a link rather than what it points
    // to: the destination has its links resolved already.
    if (::rename (temporaryPath.toRawUTF8(), destination.toRawUTF8()) != 0)
        return failedToPlace();

    temporaryPath = {};
    forgetUnfinished();
    return syncFolder();
}

// The new name on the disk too; it is in place already, so a failure here is said but
// the output is whole.
juce::String OutputFile::syncFolder()
{
    const auto folder = juce::File (destination).getParentDirectory().getFullPathName();
    const auto folderFd = ::open (folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto synced = folderFd >= 0 && (::fsync (folderFd) == 0 || errno == EINVAL);
    const auto error = errno;

    if (folderFd >= 0)
        ::close (folderFd);

    if (! synced)
        return "the render is in place at " + destination + " but its folder could not be synced: " + juce::String (std::strerror (error));

    return {};
}
} // namespace tamsel::render
