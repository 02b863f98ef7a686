#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

namespace tamsel::render
{
// The render's output, written to a temporary file beside it and renamed into place
// only once whole, so a failed or stopped render leaves the old file as it was.
// The temporary file has a short name of its own, so an output name as long as the
// file system allows still works, and it takes the permission bits of the file it
// replaces.
class OutputFile
{
public:
    explicit OutputFile (juce::File target);
    ~OutputFile(); // removes the temporary file unless it was moved into place
    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    // Why the target cannot be written, or an empty string: it must not be the input
    // (the same file, whatever names or links lead to it) and, if it exists, must be
    // a regular file.
    juce::String check (bool hasInput, dev_t inputDevice, ino_t inputInode);

    // Creates the temporary file; an empty string, or why it cannot be.
    juce::String create();

    // Writes into the temporary file; owned by the caller, valid while this lives.
    std::unique_ptr<juce::OutputStream> createStream();

    // Whether a write into the stream has failed.
    bool writeFailed() const { return failed; }

    // Moves the temporary file into place; an empty string, or why it could not.
    juce::String commit();

private:
    class Stream;

    juce::File target;
    juce::String temporaryPath;
    int fd = -1;
    bool keepMode = false;
    mode_t targetMode = 0;
    bool failed = false;
};

// Removes the temporary file of the render in progress, if there is one. Safe to call
// from a signal handler, for a process dying of a fault.
void removeUnfinishedOutput() noexcept;
} // namespace tamsel::render
