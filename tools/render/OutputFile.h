#pragma once

#include <juce_core/juce_core.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace tamsel::render
{
// The render's output, written where no name points to it until it is whole.
//
// On Linux the render goes into an unnamed file in the output's folder (O_TMPFILE),
// so a process killed at any moment, even by SIGKILL, leaves nothing. At the end a
// new output is linked to its name in one step; an existing one is replaced by linking
// the render to a short temporary name beside it and renaming that over the old file,
// so a kill between those two calls is the one moment a hidden ".tamsel-*.tmp" can be
// left. Where the file system has no unnamed files, the render is written under such a
// temporary name from the start, removed on failure, on a stopping signal and on a
// fault, but not on SIGKILL.
//
// An output that is a symbolic link is written through, as a shell's redirection
// would: its target is replaced and the link kept. A replaced file keeps its
// permission bits, its extended attributes (its ACL among them) and, where the process
// may give them, its owner and group. The render is synced before it takes the name,
// and the folder after.
class OutputFile
{
public:
    explicit OutputFile (juce::File target);
    ~OutputFile(); // drops the render unless it was put in place
    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    // The input, as it was opened, and the name it was opened by.
    struct Input
    {
        dev_t device;
        ino_t inode;
        juce::File file;
    };

    // Why the output cannot be written, or an empty string: it must not be the input
    // (the same file, whatever names or links lead to it, or a file that looks like it
    // in every way a second mount would show it), a link must lead to something, and
    // an existing output must be a regular file that this user may replace.
    juce::String check (const Input* input);

    // Creates the file the render goes into, and finds out whether it can be put in
    // place at the end; an empty string, or why not.
    juce::String create();

    // The file to write the render into; valid after create.
    int descriptor() const { return fd; }

    // Puts the whole render in place; an empty string, or why it could not.
    juce::String commit();

    // What of the old output could not be kept on the render (one line), or empty.
    const juce::String& note() const { return lostAttributes; }

private:
    juce::String createNamedTemporary (const juce::String& folder);
    juce::String linkUnderTemporaryName (const juce::String& folder);
    juce::String adoptOwnerAndMode();
    juce::String checkReplaceable (const struct stat& status) const;
    juce::String syncAndClose();
    juce::String syncFolder();

    juce::File target;
    juce::String destination; // the target, or where its links lead
    juce::String temporaryPath, lostAttributes;
    int fd = -1;
    bool unnamed = false, replacing = false;
    uid_t ownerId = 0;
    gid_t groupId = 0;
    mode_t mode = 0;
};

// Called before the render is first written under a temporary name of its own (on a file
// system without unnamed files), so the program can see to it that signals remove it.
void whenWritingUnderATemporaryName (void (*call)());

// Removes the named temporary file of the render in progress, if there is one. Safe to
// call from a signal handler, for a process dying of a fault.
void removeUnfinishedOutput() noexcept;
} // namespace tamsel::render
