#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tamsel::render
{
// Where a WAV file keeps its samples and how they are stored, found by walking its
// RIFF or RF64 chunk list without trusting any size it declares beyond what the file
// holds. Only "fmt " and "data" are read; every other chunk is stepped over by its
// size and never parsed. A chunk of odd size whose writer left out the pad byte is
// followed at the unpadded offset when only that offset holds a chunk.
struct WavLayout
{
    int formatTag = 0;          // 1 PCM or 3 float; an extensible file gives its sub-format's
    bool knownSubFormat = true; // false: an extensible file of another sub-format
    std::uint32_t channels = 0;
    std::uint32_t sampleRateHz = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t blockAlign = 0;         // bytes per frame, as the fmt chunk gives it
    std::uint64_t dataStart = 0;          // the first sample byte's offset in the file
    std::uint64_t dataBytesAnnounced = 0; // what the data chunk says it holds
    std::uint64_t dataBytesHeld = 0;      // what the file holds of it
    // The headers give no length (a writer that never came back to fill in its sizes,
    // or a stream): the samples run to the end of the file, and announced is held.
    bool lengthUnknown = false;
    // What the header got wrong that the walk read past, one short clause each: a size
    // that wrapped past 4 GiB, a RIFF size that ends before the chunks, a chunk cut
    // short after the samples.
    std::vector<std::string> damage;

    bool isFloat() const { return formatTag == 3; }
};

struct WavWalkResult
{
    bool found = false;
    WavLayout layout;
    std::string error; // why the file cannot be read, when not found
};

// Reads `bytes` bytes at `offset` into `destination`: an empty string, or the reason it
// could not (the system's, or that the file ended first).
using ReadAt = std::function<std::string (std::uint64_t offset, void* destination, std::size_t bytes)>;

// Reads at most a few bytes per chunk, so its cost is bounded by the file's size.
WavWalkResult walkWavChunks (const ReadAt& readAt, std::uint64_t fileSizeBytes);
} // namespace tamsel::render
