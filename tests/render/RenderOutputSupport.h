#pragma once

// What the tests of replaced outputs set up: a second mount of a folder (bindfs, a FUSE
// file system, which has no unnamed files), chattr's inode flags, and ACLs as the kernel
// stores them.
#include <juce_core/juce_core.h>
#include <cstdint>
#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tamsel::test
{
// Runs a program found on the PATH and waits for it; its exit status, or -1.
inline int runTool (const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto started = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    int status = 0;

    if (! started || waitpid (pid, &status, 0) != pid)
        return -1;

    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// The folder source seen again at target through bindfs, with the given options; unmounted
// when it goes. Where bindfs is missing or FUSE is not allowed, mounted() is false.
class BindfsMount
{
public:
    BindfsMount (const juce::File& source, const juce::File& target, const std::vector<std::string>& options = {})
        : where (target)
    {
        std::vector<std::string> command { "bindfs" };
        command.insert (command.end(), options.begin(), options.end());
        command.push_back (source.getFullPathName().toStdString());
        command.push_back (target.getFullPathName().toStdString());
        isMounted = target.createDirectory() && runTool (command) == 0;
    }

    ~BindfsMount()
    {
        if (isMounted)
            umount2 (where.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool mounted() const { return isMounted; }

    static constexpr auto missing = "needs bindfs and FUSE (tools/install-deps.sh installs bindfs)";

private:
    juce::File where;
    bool isMounted = false;
};

// chattr's flags on a file or folder: true if they were set.
inline bool setInodeFlags (const juce::File& file, int flags)
{
    const auto fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const auto set = fd >= 0 && ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;

    if (fd >= 0)
        close (fd);

    return set;
}

inline int inodeFlags (const juce::File& file)
{
    const auto fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;

    if (fd >= 0)
    {
        if (ioctl (fd, FS_IOC_GETFLAGS, &flags) != 0)
            flags = 0;

        close (fd);
    }

    return flags;
}

// An ACL as system.posix_acl_access and system.posix_acl_default hold it.
struct AclEntry
{
    std::uint16_t tag, permissions;
    std::uint32_t id;
};

namespace acl
{
constexpr std::uint16_t owner = 0x01, user = 0x02, owningGroup = 0x04, group = 0x08, mask = 0x10, others = 0x20;
constexpr std::uint32_t noId = 0xffffffffu;
} // namespace acl

inline std::string aclBytes (const std::vector<AclEntry>& entries)
{
    std::string bytes;
    const auto put = [&bytes] (std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back ((char) (value >> (8 * i)));
    };

    put (2, 4); // the version
    for (const auto& entry : entries)
    {
        put (entry.tag, 2);
        put (entry.permissions, 2);
        put (entry.id, 4);
    }

    return bytes;
}
} // namespace tamsel::test
