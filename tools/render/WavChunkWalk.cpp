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
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8);
}

std::uint32_t le32 (const unsigned char* p)
{
    return le16 (p) | (le16 (p + 2) << 16);
}

std::uint64_t le64 (const unsigned char* p)
{
    return (std::uint64_t) le32 (p) | ((std::uint64_t) le32 (p + 4) << 32);
}

bool isId (const unsigned char* p, const char* id)
{
    return std::memcmp (p, id, 4) == 0;
}

bool isPrintable (const unsigned char* id)
{
    return std::all_of (id, id + 4, [] (unsigned char c) { return c >= 0x20 && c < 0x7f; });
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
constexpr unsigned char guidTail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
constexpr unsigned char ambisonicPcm[] = { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11,
                                           0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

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

    layout.formatTag = (int) le16 (body);
    layout.channels = le16 (body + 2);
    layout.sampleRateHz = le32 (body + 4);
    layout.blockAlign = le16 (body + 12);
    layout.bitsPerSample = le16 (body + 14);

    if (layout.formatTag == 0xfffe)
    {
        if (size < 40)
            return "its extensible fmt chunk is " + std::to_string (size) + " bytes, too short to name its sub-format";

        const auto* subFormat = body + 24;

        if (std::memcmp (subFormat, ambisonicPcm, sizeof (ambisonicPcm)) == 0)
            layout.formatTag = 1;
        else if (std::memcmp (subFormat + 2, guidTail, sizeof (guidTail)) == 0 && (le16 (subFormat) == 1 || le16 (subFormat) == 3))
            layout.formatTag = (int) le16 (subFormat);
        else
            layout.knownSubFormat = false;
    }

    return {};
}

// A plain RIFF header has 32 bits for a size; recorders that do not switch to RF64 write
// the sizes of longer files modulo this.
constexpr std::uint64_t fourGiB = std::uint64_t (1) << 32;

std::string cannotRead (std::uint64_t offset, const std::string& why)
{
    return "cannot read it at byte " + std::to_string (offset) + ": " + why;
}

struct Chunk
{
    unsigned char header[8];
    std::uint64_t start, bytes; // bytes: the size, the ds64 chunk's for an RF64 data chunk
    bool isData;

    std::uint32_t sizeField() const { return le32 (header + 4); }
    std::uint64_t bodyStart() const { return start + 8; }
    std::uint64_t bodyEnd() const { return bodyStart() + bytes; }
    std::string name() const { return printableId (header); }
};

// One walk over one file: the header, then chunk after chunk, each step an empty string
// or why the file cannot be read.
class ChunkWalk
{
public:
    ChunkWalk (const ReadAt& reader, std::uint64_t sizeBytes)
        : readAt (reader), fileSize (sizeBytes) {}

    WavWalkResult run()
    {
        auto error = readRiffHeader();

        if (error.empty() && isRf64)
            error = readDs64();

        if (error.empty())
        {
            placeRiffEnd();
            error = walkChunks();
        }

        if (error.empty())
            error = sayWhatIsMissing();

        if (! error.empty())
            return refuse (error);

        noteBytesNoChunkAccountsFor();
        return result;
    }

private:
    const ReadAt& readAt;
    const std::uint64_t fileSize;
    bool isRf64 = false;
    std::uint64_t position = 0, riffBytes = 0, rf64DataBytes = 0;
    std::uint64_t riffEnd = 0, walkEnd = 0;
    bool riffSizeUnknown = false, riffIsWhole = false;
    bool haveFormat = false, stopped = false;
    std::string previousChunk;
    WavWalkResult result;
    WavLayout& layout = result.layout;

    std::string readRiffHeader()
    {
        unsigned char header[12];

        if (fileSize < sizeof (header))
            return "not a WAV file (too short)";

        if (const auto why = readAt (0, header, sizeof (header)); ! why.empty())
            return cannotRead (0, why);

        isRf64 = isId (header, "RF64");

        if (! (isId (header, "RIFF") || isRf64) || ! isId (header + 8, "WAVE"))
            return "not a WAV file";

        riffBytes = le32 (header + 4);
        position = sizeof (header);
        return {};
    }

    // RF64 keeps the 64-bit sizes in a "ds64" chunk that comes first.
    std::string readDs64()
    {
        unsigned char ds64[8 + 24];

        if (fileSize < position + sizeof (ds64))
            return "an RF64 file without its ds64 chunk";

        if (const auto why = readAt (position, ds64, sizeof (ds64)); ! why.empty())
            return cannotRead (position, why);

        if (! isId (ds64, "ds64"))
            return "an RF64 file without its ds64 chunk";

        const auto ds64Bytes = (std::uint64_t) le32 (ds64 + 4);

        if (ds64Bytes < 28 || position + 8 + ds64Bytes > fileSize)
            return "its ds64 chunk claims " + std::to_string (ds64Bytes) + " bytes, which the file does not hold";

        if (riffBytes == 0xffffffff)
            riffBytes = le64 (ds64 + 8);

        rf64DataBytes = le64 (ds64 + 16);

        if (riffBytes >= largestPlausibleSize || rf64DataBytes >= largestPlausibleSize)
            return "its ds64 chunk gives an impossible size";

        position += 8 + ds64Bytes + (ds64Bytes & 1);
        return {};
    }

    void placeRiffEnd()
    {
        // A writer that never came back to its header leaves the RIFF size at 0, or at the
        // mark for "unknown" that streams use; then the chunks run to the end of the file.
        riffSizeUnknown = riffBytes == 0 || (! isRf64 && riffBytes == 0xffffffff);

        // A writer that stopped early (a recording cut short, a copy that failed) leaves a
        // RIFF size beyond the file's end; then only the data chunk may run past it.
        riffEnd = riffSizeUnknown ? fileSize : 8 + riffBytes;
        riffIsWhole = ! riffSizeUnknown && riffEnd <= fileSize;
        walkEnd = std::min (riffEnd, fileSize);
    }

    // Whether a chunk header that fits before `end` begins at the offset.
    bool holdsChunk (std::uint64_t offset, std::uint64_t end) const
    {
        unsigned char chunk[8];

        if (offset + 8 > end || ! readAt (offset, chunk, sizeof (chunk)).empty() || ! isPrintable (chunk))
            return false;

        return isId (chunk, "data") || offset + 8 + le32 (chunk + 4) <= fileSize;
    }

    std::string walkChunks()
    {
        while (! stopped)
        {
            if (position + 8 > walkEnd && ! walkOnPastRiffEnd())
                break;

            Chunk chunk {};
            chunk.start = position;

            if (const auto why = readAt (position, chunk.header, sizeof (chunk.header)); ! why.empty())
                return cannotRead (position, why);

            chunk.isData = isId (chunk.header, "data");
            chunk.bytes = chunk.sizeField();

            if (chunk.isData && isRf64 && chunk.bytes == 0xffffffff)
                chunk.bytes = rf64DataBytes;

            auto error = chunk.isData                  ? takeData (chunk)
                         : chunk.bodyEnd() > fileSize  ? takeChunkPastTheEnd (chunk)
                         : isId (chunk.header, "fmt ") ? takeFormat (chunk)
                                                       : std::string();

            if (! error.empty())
                return error;

            if (! stopped)
                stepPast (chunk);
        }

        return {};
    }

    // A RIFF size that ends before the chunks the file holds is no end at all, as with a
    // writer that never came back to its header: the walk goes on to the end of the file.
    bool walkOnPastRiffEnd()
    {
        if (walkEnd == fileSize || result.found || ! holdsChunk (position, fileSize))
            return false;

        layout.damage.push_back ("its RIFF size (" + std::to_string (riffBytes) + " bytes) ends before its chunks do; read them to the end of the file");
        riffEnd = walkEnd = fileSize;
        riffIsWhole = false;
        return true;
    }

    // Chunks start on even offsets, but some writers leave out the pad byte after a chunk
    // of odd size: the unpadded offset is taken where only it holds a chunk.
    void stepPast (const Chunk& chunk)
    {
        previousChunk = chunk.name() + " chunk of " + std::to_string (chunk.bytes) + " bytes";
        position = chunk.bodyEnd() + (chunk.bytes & 1);

        if ((chunk.bytes & 1) != 0 && ! holdsChunk (position, walkEnd) && holdsChunk (chunk.bodyEnd(), walkEnd))
            position = chunk.bodyEnd();
    }

    std::string takeFormat (const Chunk& chunk)
    {
        if (haveFormat)
            return "it has more than one fmt chunk";

        unsigned char body[40] = {};
        const auto bodyBytes = (std::size_t) std::min<std::uint64_t> (chunk.bytes, sizeof (body));

        if (const auto why = readAt (chunk.bodyStart(), body, bodyBytes); ! why.empty())
            return "cannot read its fmt chunk: " + why;

        if (auto error = readFormat (body, chunk.bytes, layout); ! error.empty())
            return error;

        haveFormat = true;
        return {};
    }

    // A chunk that claims more than the file holds. Once the samples are whole, one cut
    // short after them (a copy that stopped in the metadata) costs nothing that is heard.
    std::string takeChunkPastTheEnd (const Chunk& chunk)
    {
        // Bytes that are no chunk's name are not a chunk that claims too much.
        if (! isPrintable (chunk.header))
            return "byte " + std::to_string (chunk.start) + " holds no chunk" + (previousChunk.empty() ? std::string() : ", where the " + previousChunk + " before it ends");

        if (! result.found)
            return "its " + chunk.name() + " chunk claims " + std::to_string (chunk.bytes) + " bytes, more than the file holds";

        layout.damage.push_back ("its " + chunk.name() + " chunk after the samples is cut short (" + std::to_string (fileSize - chunk.bodyStart()) + " of " + std::to_string (chunk.bytes) + " bytes); the samples are whole");
        stopped = true;
        return {};
    }

    std::string takeData (const Chunk& chunk)
    {
        if (! haveFormat)
            return "its data chunk comes before its fmt chunk";

        if (result.found)
            return "it has more than one data chunk";

        result.found = true;
        layout.dataStart = chunk.bodyStart();
        layout.dataBytesAnnounced = chunk.bytes;

        if (lengthNeverWritten (chunk))
            return readDataToTheEnd();

        if (const auto wrappedBytes = sizeWrappedToTheEnd (chunk))
        {
            layout.damage.push_back ("its data size (" + std::to_string (chunk.bytes) + " bytes) wrapped past 4 GiB; read its samples to the end of the file");
            layout.dataBytesAnnounced = layout.dataBytesHeld = wrappedBytes;
            stopped = true;
            return {};
        }

        if (chunk.bodyEnd() > fileSize)
        {
            // Cut short, or a size that contradicts a RIFF size that says the file is whole.
            if (riffIsWhole)
                return "its data chunk claims " + std::to_string (chunk.bytes) + " bytes, more than its RIFF chunk holds";

            layout.dataBytesHeld = fileSize - chunk.bodyStart();
            stopped = true;
            return {};
        }

        layout.dataBytesHeld = chunk.bytes;
        return {};
    }

    // A size of 0 or "unknown" with bytes after it that no RIFF size accounts for, or (for
    // 0) that are no chunk: the length was never written.
    bool lengthNeverWritten (const Chunk& chunk) const
    {
        const auto riffGivesNoEnd = ! riffIsWhole || riffEnd <= chunk.bodyStart();
        const auto never = chunk.bytes == 0 ? riffGivesNoEnd || ! holdsChunk (chunk.bodyStart(), walkEnd)
                                            : ! isRf64 && chunk.sizeField() == 0xffffffff && riffGivesNoEnd;
        return never && fileSize > chunk.bodyStart();
    }

    std::string readDataToTheEnd()
    {
        layout.lengthUnknown = true;
        layout.dataBytesAnnounced = layout.dataBytesHeld = fileSize - layout.dataStart;
        stopped = true;
        return {};
    }

    // The data's true size, when a plain RIFF data chunk's size plus a whole number of
    // 4 GiB (and the pad byte after an odd size) reaches the end of the file exactly; else 0.
    std::uint64_t sizeWrappedToTheEnd (const Chunk& chunk) const
    {
        if (isRf64 || chunk.bodyEnd() >= fileSize)
            return 0;

        const auto toTheEnd = fileSize - chunk.bodyStart();
        const auto beyond = toTheEnd - chunk.bytes;

        if (beyond % fourGiB == 0)
            return toTheEnd;

        if ((chunk.bytes & 1) != 0 && beyond > fourGiB && (beyond - 1) % fourGiB == 0)
            return toTheEnd - 1;

        return 0;
    }

    std::string sayWhatIsMissing() const
    {
        const std::string cutOrMissing = riffIsWhole || riffSizeUnknown ? "it has no " : "it ends before its ";

        if (! haveFormat)
            return cutOrMissing + "fmt chunk";

        if (! result.found)
            return cutOrMissing + "data chunk";

        return {};
    }

    // No plain RIFF size can say a file of more than 4 GiB is whole: bytes beyond every
    // chunk in such a file may be samples whose size wrapped, and the render says so.
    void noteBytesNoChunkAccountsFor()
    {
        if (isRf64 || stopped || fileSize - 8 <= 0xffffffff)
            return;

        const auto accountedFor = std::min (fileSize, std::max (riffEnd, position));

        if (accountedFor < fileSize)
            layout.damage.push_back ("its last " + std::to_string (fileSize - accountedFor) + " bytes are in no chunk (a size that wrapped past 4 GiB?); read the samples its header gives");
    }
};
} // namespace

WavWalkResult walkWavChunks (const ReadAt& readAt, std::uint64_t fileSizeBytes)
{
    return ChunkWalk (readAt, fileSizeBytes).run();
}
} // namespace tamsel::render
