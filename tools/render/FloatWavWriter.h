#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamsel::render
{
// The header of a 32-bit float stereo WAV file as float readers expect it: an 18-byte
// "fmt " chunk (format 3, extension size 0) and a "fact" chunk with the frame count.
// A 28-byte "JUNK" chunk after "WAVE" keeps room for the "ds64" chunk that an RF64 file
// needs, so a render past 4 GiB becomes RF64 by rewriting the header alone.
inline constexpr std::size_t floatWavHeaderBytes = 12 + 8 + 28 + 8 + 18 + 8 + 4 + 8;

std::array<unsigned char, floatWavHeaderBytes> floatWavHeader (std::uint32_t sampleRateHz, std::uint64_t frames);

// Writes a stereo float WAV file into a file descriptor that the caller owns: the
// samples pass through a large buffer, so the file sees a few big writes whatever the
// block size, and the header is written last, once the length is known.
class FloatWavWriter
{
public:
    FloatWavWriter (int fileDescriptor, std::uint32_t sampleRateHz);

    // Each false once a write has failed (a full disk, a file size limit).
    bool start();
    bool write (const float* left, const float* right, int numFrames);
    bool finish();

    // The system's reason for the failed write (errno), or 0.
    int error() const { return errorNumber; }

    // The largest absolute sample written so far.
    float peak() const { return largestMagnitude; }

private:
    bool flushBuffer();
    bool writeAt (std::uint64_t offset, const unsigned char* bytes, std::size_t numBytes);

    int fd;
    std::uint32_t rateHz;
    std::vector<unsigned char> buffer;
    std::size_t bufferedBytes = 0;
    std::uint64_t dataBytesWritten = 0, frames = 0;
    float largestMagnitude = 0.0f;
    bool failed = false;
    int errorNumber = 0;
};
} // namespace tamsel::render
