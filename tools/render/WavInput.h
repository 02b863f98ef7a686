#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "WavChunkWalk.h"
#include <sys/types.h>
#include <vector>

namespace tamsel::render
{
// A WAV file to render, read from what its chunk walk found and never trusted beyond
// what the file holds: a header may announce more samples than the file has (a
// recording that stopped early) or any size at all (a damaged or hostile file).
// Only the format and the samples are read; metadata chunks are never parsed.
class WavInput
{
public:
    WavInput() = default;
    ~WavInput();
    WavInput (const WavInput&) = delete;
    WavInput& operator= (const WavInput&) = delete;

    // Returns an empty string, or one line saying why the file cannot be rendered.
    juce::String open (const juce::File& file);

    double sampleRate() const { return (double) layout.sampleRateHz; }
    int numChannels() const { return (int) layout.channels; }

    // Whole frames the file really holds, never more than its header announces.
    juce::int64 length() const { return framesInFile; }

    // Frames the header announces.
    juce::int64 announcedLength() const { return framesAnnounced; }

    // Whether the header gives no length, so the samples were taken to the file's end.
    bool lengthUnknown() const { return layout.lengthUnknown; }

    // What its header got wrong that was read past, in one line; empty when nothing.
    juce::String damage() const;

    // Why the last read() failed, as the system gives it.
    juce::String readFailure() const { return readError; }

    // The file opened, as the file system knows it (links followed).
    dev_t device() const { return deviceId; }
    ino_t inode() const { return inodeNumber; }

    // Fills channel 0 (and 1 for stereo) of the block from the given frame on, with the
    // values JUCE's WAV reader gives; the range must lie within length().
    bool read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples);

private:
    // An empty string, or why the bytes could not be read.
    std::string readBytes (std::uint64_t offset, void* destination, std::size_t bytes);

    int fd = -1;
    dev_t deviceId = 0;
    ino_t inodeNumber = 0;
    WavLayout layout;
    int bytesPerFrame = 0;
    juce::int64 framesInFile = 0, framesAnnounced = 0;
    std::vector<unsigned char> bytes; // the frames from windowFirstFrame on
    std::uint64_t windowFirstFrame = 0, windowFrames = 0;
    std::string readError;
};
} // namespace tamsel::render
