/*
 * Builds the header of a stereo 32-bit float WAV file and streams interleaved samples into a file
 * descriptor with positioned writes. start writes a header sized for zero frames at offset 0.
 * write packs each frame little-endian into a 1 MiB buffer, which is flushed to the header's
 * length plus the data bytes written so far. finish flushes the rest and rewrites the header with
 * the real count. The first failed write keeps its errno and sets a flag that makes every later
 * write, the final header included, do nothing and return false.
 */
#include "FloatWavWriter.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace tamsel::render
{
namespace
{
constexpr std::size_t bufferBytes = std::size_t (1) << 20;
// Two channels of four bytes: the 1 MiB buffer holds exactly 131072 frames.
constexpr std::uint32_t bytesPerFrame = 2 * 4;

// Past this a 32-bit size cannot describe the file, and it is written as RF64.
constexpr std::uint64_t largestRiffBody = 0xffffffffu;

class LittleEndian
{
public:
    explicit LittleEndian (unsigned char* destination)
        : p (destination) {}

    LittleEndian& id (const char* fourCharacters)
    {
        std::memcpy (p, fourCharacters, 4);
        p += 4;
        return *this;
    }

    LittleEndian& u16 (std::uint32_t value) { return bytes (value, 2); }
    LittleEndian& u32 (std::uint32_t value) { return bytes (value, 4); }
    LittleEndian& u64 (std::uint64_t value) { return bytes (value, 8); }
    LittleEndian& zeros (std::size_t count)
    {
        std::memset (p, 0, count);
        p += count;
        return *this;
    }

private:
    // Least significant byte first, so u16 (3) stores 03 00 on any host.
    LittleEndian& bytes (std::uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            *p++ = (unsigned char) (value >> (8 * i));

        return *this;
    }

    unsigned char* p;
};

// Copies the float's bit pattern through memcpy and stores it little-endian whatever the host's
// byte order.
void putFloat (unsigned char* p, float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    p[0] = (unsigned char) bits;
    p[1] = (unsigned char) (bits >> 8);
    p[2] = (unsigned char) (bits >> 16);
    p[3] = (unsigned char) (bits >> 24);
}
} // namespace

std::array<unsigned char, floatWavHeaderBytes> floatWavHeader (std::uint32_t sampleRateHz, std::uint64_t frames)
{
    // The header is 94 bytes, so the body is 86 plus the data. 536870901 frames give 4294967294
    // (RIFF), and 536870902 give 4294967302 (RF64).
    const auto dataBytes = frames * bytesPerFrame;
    const auto riffBody = floatWavHeaderBytes - 8 + dataBytes;
    const auto isRf64 = riffBody > largestRiffBody;

    std::array<unsigned char, floatWavHeaderBytes> header {};
    LittleEndian out (header.data());
    out.id (isRf64 ? "RF64" : "RIFF").u32 (isRf64 ? 0xffffffffu : (std::uint32_t) riffBody).id ("WAVE");

    // ds64 holds an 8-byte RIFF size, data size and sample count and a 4-byte table length, 28
    // bytes like JUNK, so every chunk after it stays at the same offset.
    if (isRf64)
        out.id ("ds64").u32 (28).u64 (riffBody).u64 (dataBytes).u64 (frames).u32 (0);
    else
        out.id ("JUNK").u32 (28).zeros (28);

    // Format 3 is IEEE float. At 48000 Hz the byte rate is 384000 and the block align is 8.
    out.id ("fmt ").u32 (18).u16 (3).u16 (2).u32 (sampleRateHz).u32 (sampleRateHz * bytesPerFrame).u16 (bytesPerFrame).u16 (32).u16 (0);
    out.id ("fact").u32 (4).u32 (isRf64 ? 0xffffffffu : (std::uint32_t) frames);
    out.id ("data").u32 (isRf64 ? 0xffffffffu : (std::uint32_t) dataBytes);
    return header;
}

FloatWavWriter::FloatWavWriter (int fileDescriptor, std::uint32_t sampleRateHz)
    : fd (fileDescriptor), rateHz (sampleRateHz), buffer (bufferBytes)
{
}

bool FloatWavWriter::writeAt (std::uint64_t offset, const unsigned char* bytes, std::size_t numBytes)
{
    while (numBytes > 0 && ! failed)
    {
        // pwrite leaves the file position alone. A short write advances and loops, and EINTR
        // retries.
        const auto written = ::pwrite (fd, bytes, numBytes, (off_t) offset);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            failed = true;
            errorNumber = written == 0 ? ENOSPC : errno; // a write of nothing: no room left
        }
        else
        {
            bytes += written;
            offset += (std::uint64_t) written;
            numBytes -= (std::size_t) written;
        }
    }

    return ! failed;
}

bool FloatWavWriter::start()
{
    // A placeholder until the length is known: the sizes of an empty file.
    const auto header = floatWavHeader (rateHz, 0);
    return writeAt (0, header.data(), header.size());
}

bool FloatWavWriter::flushBuffer()
{
    const auto ok = writeAt (floatWavHeaderBytes + dataBytesWritten, buffer.data(), bufferedBytes);
    dataBytesWritten += bufferedBytes;
    bufferedBytes = 0;
    return ok;
}

bool FloatWavWriter::write (const float* left, const float* right, int numFrames)
{
    for (int i = 0; i < numFrames && ! failed; ++i)
    {
        // The buffer is a multiple of the frame size, so it is flushed only when full.
        if (bufferedBytes + bytesPerFrame > buffer.size())
            flushBuffer();

        auto* p = buffer.data() + bufferedBytes;
        putFloat (p, left[i]);
        putFloat (p + 4, right[i]);
        bufferedBytes += bytesPerFrame;
        largestMagnitude = std::max (largestMagnitude, std::max (std::abs (left[i]), std::abs (right[i])));
    }

    // A call that failed partway adds none of its frames.
    if (! failed)
        frames += (std::uint64_t) numFrames;

    return ! failed;
}

bool FloatWavWriter::finish()
{
    if (! failed)
        flushBuffer();

    const auto header = floatWavHeader (rateHz, frames);
    return writeAt (0, header.data(), header.size());
}
} // namespace tamsel::render
