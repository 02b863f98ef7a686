// tamsel-render replacing an existing output: what it keeps of the old file, what it
// refuses before rendering, what it tells from the input, and how its writes fail.
#include <gtest/gtest.h>
#include "RenderJob.h"
#include "RenderOutputSupport.h"
#include "RenderTestSupport.h"
#include <cstring>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace tamsel::render;
using namespace tamsel::test;

namespace
{
constexpr auto aclName = "system.posix_acl_access";

class ReplacedOutput : public testing::Test
{
protected:
    juce::File folder = juce::File::createTempFile ("tamsel-render-output");

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }

    void TearDown() override
    {
        // Files left immutable or append-only by a failed test could not be removed.
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            if (inodeFlags (file) & (FS_IMMUTABLE_FL | FS_APPEND_FL))
                setInodeFlags (file, 0);

        setInodeFlags (folder, 0);
        folder.deleteRecursively();
    }

    // The built-in test signal (or the input) rendered to output, counting the blocks.
    RenderResult renderTo (const juce::File& output, const juce::File& input = {})
    {
        RenderSettings settings;
        settings.blockSize = 4096;
        settings.output = output;
        settings.input = input;
        RenderCallbacks callbacks;
        callbacks.onProgress = [this] (const RenderPosition&) { ++blocksRendered; };
        blocksRendered = 0;
        return render (settings, callbacks);
    }

    int blocksRendered = 0;
};

// An extended attribute's value, or "(none)".
std::string attribute (const juce::File& file, const char* name)
{
    std::vector<char> value (65536);
    const auto bytes = getxattr (file.getFullPathName().toRawUTF8(), name, value.data(), value.size());
    return bytes < 0 ? std::string ("(none)") : std::string (value.data(), (std::size_t) bytes);
}

bool setAttribute (const juce::File& file, const char* name, const std::string& value)
{
    return setxattr (file.getFullPathName().toRawUTF8(), name, value.data(), value.size(), 0) == 0;
}

mode_t permissionBits (const juce::File& file)
{
    struct stat status {};
    return stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? status.st_mode & 07777 : (mode_t) -1;
}

// A private file shared with one other user (nobody, read and write), as setfacl leaves it.
const std::string sharedWithNobody = aclBytes ({ { acl::owner, 6, acl::noId },
                                                 { acl::user, 6, 65534 },
                                                 { acl::owningGroup, 0, acl::noId },
                                                 { acl::mask, 6, acl::noId },
                                                 { acl::others, 0, acl::noId } });

struct KeptRow
{
    const char* name;
    bool oldHasAcl;             // and a user attribute
    bool folderHasDefaultAcl;   // which a new file in it inherits
    bool attributesReadOnly;    // a file system that shows attributes but takes none
    mode_t expectedMode;
    bool aclKept;
    const char* noteContains;   // empty: nothing lost
};

class KeptAttributes : public ReplacedOutput, public testing::WithParamInterface<KeptRow>
{
};
} // namespace

// The replaced output is shared with whom the old file was shared, and with no one else:
// its ACL and attributes go with it, an ACL inherited from the folder does not, and where
// the ACL cannot be kept the group does not gain the ACL's mask.
TEST_P (KeptAttributes, ReplacedOutputIsSharedAsTheOldFileWas)
{
    const auto& row = GetParam();
    const auto source = folder.getChildFile ("files");
    ASSERT_TRUE (source.createDirectory());

    if (row.folderHasDefaultAcl)
    {
        ASSERT_TRUE (setAttribute (source, "system.posix_acl_default", sharedWithNobody));
    }

    const auto old = source.getChildFile ("p.wav");
    ASSERT_TRUE (old.replaceWithText ("an earlier render"));
    ASSERT_EQ (chmod (old.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (removexattr (old.getFullPathName().toRawUTF8(), aclName) == 0 || errno == ENODATA);

    if (row.oldHasAcl)
    {
        if (! setAttribute (old, aclName, sharedWithNobody) || ! setAttribute (old, "user.note", "take 3"))
            GTEST_SKIP() << "the file system of " << folder.getFullPathName() << " takes no ACL or user attribute";
    }

    std::optional<BindfsMount> readOnlyAttributes;
    auto output = old;

    if (row.attributesReadOnly)
    {
        readOnlyAttributes.emplace (source, folder.getChildFile ("mount"), std::vector<std::string> { "--xattr-ro" });

        if (! readOnlyAttributes->mounted())
            GTEST_SKIP() << BindfsMount::missing;

        output = folder.getChildFile ("mount").getChildFile ("p.wav");
    }

    const auto result = renderTo (output);
    readOnlyAttributes.reset();

    ASSERT_TRUE (result.succeeded) << result.error;
    EXPECT_GT (old.getSize(), 1000);
    EXPECT_EQ (permissionBits (old), row.expectedMode);
    EXPECT_EQ (attribute (old, aclName), row.aclKept ? sharedWithNobody : std::string ("(none)"));
    EXPECT_EQ (attribute (old, "user.note"), row.aclKept ? std::string ("take 3") : std::string ("(none)"));
    EXPECT_TRUE (juce::String (row.noteContains).isEmpty() ? result.outputNote.isEmpty()
                                                           : result.outputNote.contains (row.noteContains))
        << result.outputNote;
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    KeptAttributes,
    testing::Values (
        // The group bits of a file with an ACL are its mask (rw): 0660.
        KeptRow { "AclAndAttribute", true, false, false, 0660, true, "" },
        KeptRow { "AclInheritedFromTheFolderIsDropped", false, true, false, 0600, false, "" },
        // The owning group had nothing: the mask alone would give it read and write.
        KeptRow { "AclRefusedByTheFileSystem", true, false, true, 0600, false,
                  "kept the permission bits but not system.posix_acl_access, user.note" }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
struct RefusedRow
{
    const char* name;
    const char* errorContains; // empty: root replaces it, as a shell's > would
    // Makes the output (or its folder) one that cannot be replaced; false: cannot here.
    std::function<bool (const juce::File& output, const juce::File& other)> arrange;
};

class UnreplaceableOutput : public ReplacedOutput, public testing::WithParamInterface<RefusedRow>
{
};
} // namespace

// What would make the last step fail is found before the first block: the old output is
// left as it was, and nothing was rendered.
TEST_P (UnreplaceableOutput, IsRefusedBeforeRendering)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to set inode flags and mount a file";

    const auto& row = GetParam();
    const auto subfolder = folder.getChildFile ("out");
    ASSERT_TRUE (subfolder.createDirectory());
    const auto output = subfolder.getChildFile ("out.wav");
    const auto other = folder.getChildFile ("other.wav");
    ASSERT_TRUE (output.replaceWithText ("an earlier render"));
    ASSERT_TRUE (other.replaceWithText ("another file"));

    if (! row.arrange (output, other))
        GTEST_SKIP() << "this system cannot make the case: " << std::strerror (errno);

    const auto result = renderTo (output);
    umount2 (output.getFullPathName().toRawUTF8(), MNT_DETACH);
    setInodeFlags (output, 0);
    setInodeFlags (subfolder, 0);

    if (juce::String (row.errorContains).isEmpty())
    {
        EXPECT_TRUE (result.succeeded) << result.error;
        EXPECT_GT (output.getSize(), 1000);
        return;
    }

    EXPECT_FALSE (result.succeeded);
    EXPECT_TRUE (result.error.contains (juce::String ("cannot replace ") + output.getFullPathName() + ": " + row.errorContains))
        << result.error;
    EXPECT_EQ (blocksRendered, 0);
    EXPECT_EQ (output.loadFileAsString(), juce::String ("an earlier render"));
    EXPECT_EQ (other.loadFileAsString(), juce::String ("another file"));
    EXPECT_EQ (subfolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*")
                   + subfolder.findChildFiles (juce::File::findFiles, false, ".*").size(),
               1);
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    UnreplaceableOutput,
    testing::Values (
        RefusedRow { "Immutable", "it is immutable", [] (const auto& output, const auto&) { return setInodeFlags (output, FS_IMMUTABLE_FL); } },
        RefusedRow { "AppendOnly", "it is append-only", [] (const auto& output, const auto&) { return setInodeFlags (output, FS_APPEND_FL); } },
        RefusedRow { "InAnAppendOnlyFolder", "its folder is immutable or append-only",
                     [] (const auto& output, const auto&) { return setInodeFlags (output.getParentDirectory(), FS_APPEND_FL); } },
        RefusedRow { "MountedOn", "a file is mounted on it",
                     [] (const auto& output, const auto& other) { return mount (other.getFullPathName().toRawUTF8(), output.getFullPathName().toRawUTF8(), nullptr, MS_BIND, nullptr) == 0; } },
        // Root may write a write-protected file, as with a shell's >.
        RefusedRow { "WriteProtectedForRoot", "",
                     [] (const auto& output, const auto&) { return chmod (output.getFullPathName().toRawUTF8(), 0444) == 0; } }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
struct ProtectedRow
{
    const char* name;
    uid_t owner;
    mode_t mode;
    const char* errorContains;
};

class WriteProtectedOutput : public ReplacedOutput, public testing::WithParamInterface<ProtectedRow>
{
};
} // namespace

// Another user may replace only what a shell's > would let them write: not a read-only
// file of their own, not root's file in a folder they may write.
TEST_P (WriteProtectedOutput, IsRefusedForAUserWhoMayNotWriteIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the render as another user";

    if (programOtherUsersCanRun().empty())
        GTEST_SKIP() << "could not copy the render tool to a folder under /tmp that another user can enter";

    const auto& row = GetParam();
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    const auto output = folder.getChildFile ("master.wav");
    ASSERT_TRUE (output.replaceWithText ("the master"));
    ASSERT_EQ (chown (output.getFullPathName().toRawUTF8(), row.owner, row.owner), 0);
    ASSERT_EQ (chmod (output.getFullPathName().toRawUTF8(), row.mode), 0);

    const auto run = runRenderLimited ({ "-d", "16", "-o", output.getFullPathName() }, 30, std::uint64_t (1) << 30, uid_t (65534));

    EXPECT_TRUE (run.exitedWith (1)) << run.describe();
    EXPECT_TRUE (run.standardError.contains ("cannot replace " + output.getFullPathName() + ": " + row.errorContains)) << run.standardError;
    EXPECT_EQ (run.standardError.trimEnd().indexOfChar ('\n'), -1) << run.standardError;
    EXPECT_EQ (output.loadFileAsString(), juce::String ("the master"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    WriteProtectedOutput,
    testing::Values (ProtectedRow { "ReadOnlyFileOfTheirOwn", 65534, 0444, "it is write-protected" },
                     ProtectedRow { "RootsFileInTheirFolder", 0, 0644, "it is another user's and not writable by you" }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
struct LookalikeRow
{
    const char* name;
    // How the existing output at output differs from the input: nothing, its time, a byte.
    enum class Make
    {
        secondMount,
        copySameTime,
        copyOtherTime,
        copyOtherBytes
    } make;
    bool refused;
};

class OutputLikeTheInput : public ReplacedOutput, public testing::WithParamInterface<LookalikeRow>
{
};
} // namespace

// The input seen through a second mount has another device and inode: a file with its
// size, its modification time to the nanosecond and its first bytes is taken for it. A
// file that differs in its time or its bytes is an ordinary output and is replaced.
TEST_P (OutputLikeTheInput, IsRefusedOnlyWhenItMatchesInEveryWay)
{
    const auto& row = GetParam();
    const auto source = folder.getChildFile ("takes");
    ASSERT_TRUE (source.createDirectory());
    const auto input = source.getChildFile ("in.wav");
    ASSERT_TRUE (renderTo (input).succeeded);
    const auto inputBytes = input.loadFileAsString();

    std::optional<BindfsMount> secondMount;
    auto output = folder.getChildFile ("out.wav");

    if (row.make == LookalikeRow::Make::secondMount)
    {
        secondMount.emplace (source, folder.getChildFile ("mount"));

        if (! secondMount->mounted())
            GTEST_SKIP() << BindfsMount::missing;

        output = folder.getChildFile ("mount").getChildFile ("in.wav");
    }
    else
    {
        ASSERT_TRUE (input.copyFileTo (output));

        if (row.make == LookalikeRow::Make::copyOtherBytes)
        {
            juce::FileOutputStream stream (output);
            ASSERT_TRUE (stream.openedOk() && stream.setPosition (100) && stream.writeByte (0x55));
        }

        struct stat status {};
        ASSERT_EQ (stat (input.getFullPathName().toRawUTF8(), &status), 0);
        timespec times[2] { status.st_atim, status.st_mtim };

        if (row.make == LookalikeRow::Make::copyOtherTime)
            times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;

        ASSERT_EQ (utimensat (AT_FDCWD, output.getFullPathName().toRawUTF8(), times, 0), 0);
    }

    const auto result = renderTo (output, input);

    EXPECT_EQ (result.succeeded, ! row.refused) << result.error;
    EXPECT_EQ (input.loadFileAsString(), inputBytes);

    if (row.refused)
    {
        EXPECT_TRUE (result.error.contains ("the output looks like the input (" + output.getFullPathName() + ")")) << result.error;
        EXPECT_EQ (blocksRendered, 0);
    }
}

INSTANTIATE_TEST_SUITE_P (
    RenderTool,
    OutputLikeTheInput,
    testing::Values (LookalikeRow { "TheInputThroughASecondMount", LookalikeRow::Make::secondMount, true },
                     LookalikeRow { "CopyWithTheSameTime", LookalikeRow::Make::copySameTime, true },
                     LookalikeRow { "CopyOneNanosecondNewer", LookalikeRow::Make::copyOtherTime, false },
                     LookalikeRow { "CopyWithAnotherByte", LookalikeRow::Make::copyOtherBytes, false }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
struct WriteErrorRow
{
    const char* name;
    int expectedError;
};

class WriteError : public ReplacedOutput, public testing::WithParamInterface<WriteErrorRow>
{
};
} // namespace

// A failed write says the system's reason: a full file system is not the only one.
TEST_P (WriteError, NamesTheSystemsReason)
{
    const auto& row = GetParam();
    auto output = folder.getChildFile ("out.wav");
    RenderResult result;

    if (row.expectedError == ENOSPC)
    {
        // A file system of 256 KiB, which the render outgrows.
        const auto small = folder.getChildFile ("small");
        ASSERT_TRUE (small.createDirectory());

        if (mount ("tamsel-test", small.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror (errno);

        result = renderTo (small.getChildFile ("out.wav"));
        output = small.getChildFile ("out.wav");
        umount2 (small.getFullPathName().toRawUTF8(), MNT_DETACH);
    }
    else
    {
        // A file size limit, its signal ignored, as a shell's ulimit -f with trap '' XFSZ.
        rlimit previous {};
        ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
        const rlimit limited { 300000, previous.rlim_max };
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
        result = renderTo (output);
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    EXPECT_FALSE (result.succeeded);
    EXPECT_EQ (result.error, "writing " + output.getFullPathName() + " failed: " + juce::String (std::strerror (row.expectedError)));
}

INSTANTIATE_TEST_SUITE_P (RenderTool,
                          WriteError,
                          testing::Values (WriteErrorRow { "FileSystemFull", ENOSPC }, WriteErrorRow { "FileSizeLimit", EFBIG }),
                          [] (const auto& row) { return std::string (row.param.name); });
