#include "WavChunkWalk.h"
#include "PrintableText.h"
#include <algorithm>
#include <cstring>

namespace tamsel::render
{
namespace
{
std::uint32_t le16 (const unsigned char* p)
{
    return (std::uint32_t)p[0] | ((std::uint32_t)p[1] << 8);
}

std::uint32_t le32 (const unsigned char* p)
{
    return le16 (p) | (le16 (p + 2) << 16);
}

std::uint64_t le64 (const unsigned char* p)
{
    return (std::uint64_t)le32 (p) | ((std::uint64_t)le32 (p + 4) << 32);
}

bool isId (const unsigned char* p, const char* id)
{
    return std::memcmp (p, id, 4) == 0;
}

bool isPrintable (const unsigned char* id)
{
    return std::all_of (id, id + 4, [] (unsigned char c)
                        { return c >= 0x20 && c < 0x7f; });
}

// A chunk's name as it can be printed: its bytes can be anything.
std::string printableId (const unsigned char* p)
{
    return "\"" + printable (std::string_view ((const char*) p, 4)) + "\"";
}

// No file on any disk holds 2^62 bytes; an RF64 size beyond it (a negative one among
// them) is damage, and keeping sizes below it lets offsets be added without overflow.
constexpr std::uint64_t largestPlausibleSize = std::uint64_t (1) << 62;

// The extensible format's sub-formats that JUCE's reader decodes: PCM, IEEE float and
// the ambisonic B-format, which stores PCM.
constexpr unsigned char guidTail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
constexpr unsigned char ambisonicPcm[] = {0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11,
                                          0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00};

WavWalkResult refuse (std::string why)
{
    WavWalkResult result;
    result.error = std::move (why);
    return result;
}

// Fills the format fields from a "fmt " chunk's body (its first 40 bytes at most).
std::string readFormat (const unsigned char* body, std::uint64_t size, WavLayout& layout)
{
    if (size < 16)
        return "its fmt chunk is " + std::to_string (size) + " bytes, too short to describe the samples";

    layout.formatTag = (int)le16 (body);
    layout.channels = le16 (body + 2);
    layout.sampleRateHz = le32 (body + 4);
    layout.bitsPerSample = le16 (body + 14);

    if (layout.formatTag == 0xfffe)
    {
        if (size < 40)
            return "its extensible fmt chunk is " + std::to_string (size) + " bytes, too short to name its sub-format";

        const auto* subFormat = body + 24;

        if (std::memcmp (subFormat, ambisonicPcm, sizeof (ambisonicPcm)) == 0)
            layout.formatTag = 1;
        else if (std::memcmp (subFormat + 2, guidTail, sizeof (guidTail)) == 0 && (le16 (subFormat) == 1 || le16 (subFormat) == 3))
            layout.formatTag = (int)le16 (subFormat);
        else
            layout.knownSubFormat = false;
    }

    return {};
}
} // namespace

WavWalkResult walkWavChunks (const ReadAt& readAt, std::uint64_t fileSizeBytes)
{
    unsigned char header[12];

    if (fileSizeBytes < sizeof (header) || !readAt (0, header, sizeof (header)))
        return refuse ("not a WAV file (too short)");

    const auto isRf64 = isId (header, "RF64");

    if (!(isId (header, "RIFF") || isRf64) || !isId (header + 8, "WAVE"))
        return refuse ("not a WAV file");

    std::uint64_t position = sizeof (header);
    std::uint64_t riffBytes = le32 (header + 4), rf64DataBytes = 0;

    if (isRf64)
    {
        // RF64 keeps the 64-bit sizes in a "ds64" chunk that comes first.
        unsigned char ds64[8 + 24];

        if (fileSizeBytes < position + sizeof (ds64) || !readAt (position, ds64, sizeof (ds64)) || !isId (ds64, "ds64"))
            return refuse ("an RF64 file without its ds64 chunk");

        const auto ds64Bytes = (std::uint64_t)le32 (ds64 + 4);

        if (ds64Bytes < 28 || position + 8 + ds64Bytes > fileSizeBytes)
            return refuse ("its ds64 chunk claims " + std::to_string (ds64Bytes) + " bytes, which the file does not hold");

        if (riffBytes == 0xffffffff)
            riffBytes = le64 (ds64 + 8);

        rf64DataBytes = le64 (ds64 + 16);

        if (riffBytes >= largestPlausibleSize || rf64DataBytes >= largestPlausibleSize)
            return refuse ("its ds64 chunk gives an impossible size");

        position += 8 + ds64Bytes + (ds64Bytes & 1);
    }

    // A writer that never came back to its header leaves the RIFF size at 0, or at the
    // mark for "unknown" that streams use; then the chunks run to the end of the file.
    const auto riffSizeUnknown = riffBytes == 0 || (!isRf64 && riffBytes == 0xffffffff);

    // A writer that stopped early (a recording cut short, a copy that failed) leaves a
    // RIFF size beyond the file's end; then only the data chunk may run past it.
    const auto riffEnd = riffSizeUnknown ? fileSizeBytes : 8 + riffBytes;
    const auto riffIsWhole = !riffSizeUnknown && riffEnd <= fileSizeBytes;
    const auto walkEnd = std::min (riffEnd, fileSizeBytes);

    // Whether a chunk header that fits in the file begins at the offset.
    const auto holdsChunk = [&] (std::uint64_t offset)
    {
        unsigned char chunk[8];

        if (offset + 8 > walkEnd || !readAt (offset, chunk, sizeof (chunk)) || !isPrintable (chunk))
            return false;

        return isId (chunk, "data") || offset + 8 + le32 (chunk + 4) <= fileSizeBytes;
    };

    WavWalkResult result;
    auto& layout = result.layout;
    bool haveFormat = false;
    std::string previousChunk;

    while (position + 8 <= walkEnd)
    {
        unsigned char chunk[8];

        if (!readAt (position, chunk, sizeof (chunk)))
            return refuse ("cannot read it at byte " + std::to_string (position));

        const auto isData = isId (chunk, "data");
        const auto sizeField = le32 (chunk + 4);
        std::uint64_t bytes = sizeField;

        if (isData && isRf64 && bytes == 0xffffffff)
            bytes = rf64DataBytes;

        const auto bodyStart = position + 8;
        const auto bodyEnd = bodyStart + bytes;

        if (isData)
        {
            if (!haveFormat)
                return refuse ("its data chunk comes before its fmt chunk");

            if (result.found)
                return refuse ("it has more than one data chunk");

            result.found = true;
            layout.dataStart = bodyStart;
            layout.dataBytesAnnounced = bytes;

            // A size of 0 or "unknown" with bytes after it that no RIFF size accounts for,
            // or (for 0) that are no chunk: the length was never written, and the samples
            // run to the end of the file.
            const auto riffGivesNoEnd = !riffIsWhole || riffEnd <= bodyStart;
            const auto lengthNeverWritten = bytes == 0 ? riffGivesNoEnd || !holdsChunk (bodyStart)
                                                       : !isRf64 && sizeField == 0xffffffff && riffGivesNoEnd;

            if (lengthNeverWritten && fileSizeBytes > bodyStart)
            {
                layout.lengthUnknown = true;
                layout.dataBytesAnnounced = layout.dataBytesHeld = fileSizeBytes - bodyStart;
                break;
            }

            if (bodyEnd > fileSizeBytes)
            {
                // Cut short, or a size that contradicts a RIFF size that says the file is whole.
                if (riffIsWhole)
                    return refuse ("its data chunk claims " + std::to_string (bytes) + " bytes, more than its RIFF chunk holds");

                layout.dataBytesHeld = fileSizeBytes - bodyStart;
                break;
            }

            layout.dataBytesHeld = bytes;
        }
        else if (bodyEnd > fileSizeBytes)
        {
            // Bytes that are no chunk's name are not a chunk that claims too much.
            if (!isPrintable (chunk))
                return refuse ("byte " + std::to_string (position) + " holds no chunk" + (previousChunk.empty() ? std::string() : ", where the " + previousChunk + " before it ends"));

            return refuse ("its " + printableId (chunk) + " chunk claims " + std::to_string (bytes) + " bytes, more than the file holds");
        }
        else if (isId (chunk, "fmt "))
        {
            if (haveFormat)
                return refuse ("it has more than one fmt chunk");

            unsigned char body[40] = {};
            const auto bodyBytes = (std::size_t)std::min<std::uint64_t> (bytes, sizeof (body));

            if (!readAt (bodyStart, body, bodyBytes))
                return refuse ("cannot read its fmt chunk");

            if (auto error = readFormat (body, bytes, layout); !error.empty())
                return refuse (error);

            haveFormat = true;
        }

        previousChunk = printableId (chunk) + " chunk of " + std::to_string (bytes) + " bytes";

        // Chunks start on even offsets, but some writers leave out the pad byte after a
        // chunk of odd size: the unpadded offset is taken where only it holds a chunk.
        position = bodyEnd + (bytes & 1);

        if ((bytes & 1) != 0 && !holdsChunk (position) && holdsChunk (bodyEnd))
            position = bodyEnd;
    }

    const std::string cutOrMissing = riffIsWhole || riffSizeUnknown ? "it has no " : "it ends before its ";

    if (!haveFormat)
        return refuse (cutOrMissing + "fmt chunk");

    if (!result.found)
        return refuse (cutOrMissing + "data chunk");

    return result;
}
} // namespace tamsel::render
