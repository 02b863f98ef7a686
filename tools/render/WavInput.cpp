#include "WavInput.h"
#include "street/StreetModel.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamsel::render
{
namespace
{
// The sample formats the tool decodes.
bool isDecodable (std::uint32_t bits, bool isFloat)
{
    return isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

constexpr std::uint64_t readAheadBytes = 1 << 20;

const char* const supportedFormats = "8-, 16-, 24- or 32-bit PCM, or 32-bit float";

// JUCE's WAV reader widens integer samples to 32 bits and scales them by 1 / 0x7fffffff
// in float; doing the same keeps every render's bits as they were when it decoded them.
float fromInt32 (std::int32_t value)
{
    constexpr auto scale = 1.0f / (float) 0x7fffffff;
    return (float) value * scale;
}

std::int32_t sampleAsInt32 (const unsigned char* p, int bytesPerSample)
{
    switch (bytesPerSample)
    {
        case 1:
            return (std::int32_t) ((std::uint32_t) (unsigned char) (p[0] - 128) << 24);
        case 2:
            return (std::int32_t) (((std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8)) << 16);
        case 3:
            return (std::int32_t) (((std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16)) << 8);
        default:
            return (std::int32_t) ((std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24));
    }
}

float floatSample (const unsigned char* p)
{
    const auto bits = (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// Why the street cannot render samples stored as the layout says, or an empty string.
juce::String whyNotRenderable (const WavLayout& layout)
{
    const auto bits = layout.bitsPerSample;
    const auto isFloat = layout.isFloat();

    if ((layout.formatTag != 1 && layout.formatTag != 3) || ! layout.knownSubFormat)
        return juce::String ("its sample format (") + (layout.knownSubFormat ? "tag " + juce::String (layout.formatTag) : juce::String ("an unknown extensible sub-format")) + ") is not supported (" + supportedFormats + ")";

    if (! isDecodable (bits, isFloat))
        return juce::String (bits) + "-bit " + (isFloat ? "float" : "PCM") + " is not supported (" + supportedFormats + ")";

    if (layout.channels < 1 || layout.channels > 2)
        return juce::String (layout.channels) + " channels; only mono and stereo files are supported";

    // A frame whose size the fmt chunk gives otherwise would be read as noise, or misaligned.
    if (const auto frameBytes = layout.channels * bits / 8; layout.blockAlign != frameBytes)
        return juce::String ("its fmt chunk gives a blockAlign of ") + juce::String (layout.blockAlign) + ", but " + juce::String (layout.channels) + " channel" + (layout.channels == 1 ? "" : "s") + " of " + juce::String (bits) + " bits take " + juce::String (frameBytes) + " bytes a frame";

    if (layout.sampleRateHz < StreetModel::lowestSampleRate || layout.sampleRateHz > StreetModel::highestSampleRate)
        return juce::String (layout.sampleRateHz) + " Hz is outside the rates Tamsel runs at (" + juce::String ((int) StreetModel::lowestSampleRate) + " to " + juce::String ((int) StreetModel::highestSampleRate) + " Hz)";

    return {};
}
} // namespace

WavInput::~WavInput()
{
    if (fd >= 0)
        ::close (fd);
}

std::string WavInput::readBytes (std::uint64_t offset, void* destination, std::size_t numBytes)
{
    auto* out = static_cast<unsigned char*> (destination);

    while (numBytes > 0)
    {
        const auto got = ::pread (fd, out, numBytes, (off_t) offset);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return std::strerror (errno);

        // The file was shorter than when it was opened: something cut it meanwhile.
        if (got == 0)
            return "it ended at byte " + std::to_string (offset) + " while it was read";

        out += got;
        offset += (std::uint64_t) got;
        numBytes -= (std::size_t) got;
    }

    return {};
}

juce::String WavInput::open (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto name = file.getFileName();

    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; only
    // a regular file is read, so nothing else is ever waited for.
    fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return "cannot read " + path + ": " + (errno == ENOENT ? juce::String ("no such file") : juce::String (std::strerror (errno)));

    struct stat status {};

    if (::fstat (fd, &status) != 0)
        return "cannot read " + path + ": " + juce::String (std::strerror (errno));

    if (! S_ISREG (status.st_mode))
        return "cannot read " + path + ": " + (S_ISDIR (status.st_mode) ? "it is a folder" : "not a regular file");

    deviceId = status.st_dev;
    inodeNumber = status.st_ino;
    const auto fileSize = (std::uint64_t) status.st_size;

    // The walk reads a few bytes per chunk; a window of the file spares a system call each.
    constexpr std::uint64_t windowBytes = 1 << 16;
    std::vector<unsigned char> window;
    std::uint64_t windowStart = 0;

    const auto readAt = [&] (std::uint64_t offset, void* destination, std::size_t numBytes) {
        if (offset < windowStart || offset + numBytes > windowStart + window.size())
        {
            windowStart = offset;
            window.resize ((std::size_t) std::min (windowBytes, fileSize - std::min (offset, fileSize)));

            auto why = window.size() < numBytes ? "it ends before byte " + std::to_string (offset + numBytes)
                                                : readBytes (windowStart, window.data(), window.size());

            if (! why.empty())
            {
                window.clear(); // holds nothing that was read
                return why;
            }
        }

        std::memcpy (destination, window.data() + (offset - windowStart), numBytes);
        return std::string();
    };

    const auto walk = walkWavChunks (readAt, fileSize);

    if (! walk.found)
        return name + ": " + juce::String (walk.error);

    layout = walk.layout;

    if (const auto why = whyNotRenderable (layout); why.isNotEmpty())
        return name + ": " + why;

    const auto bits = layout.bitsPerSample;
    bytesPerFrame = (int) (layout.channels * bits / 8);
    framesAnnounced = (juce::int64) (layout.dataBytesAnnounced / (std::uint64_t) bytesPerFrame);
    framesInFile = (juce::int64) (layout.dataBytesHeld / (std::uint64_t) bytesPerFrame);
    return {};
}

juce::String WavInput::damage() const
{
    juce::StringArray clauses;

    for (const auto& clause : layout.damage)
        clauses.add (clause);

    return clauses.joinIntoString ("; ");
}

bool WavInput::read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
{
    jassert (position >= 0 && position + numSamples <= framesInFile);
    // The samples come from a window of whole frames read ahead in one call, so that
    // small blocks do not cost a system call each.
    const auto first = (std::uint64_t) position, end = first + (std::uint64_t) numSamples;

    if (first < windowFirstFrame || end > windowFirstFrame + windowFrames)
    {
        const auto framesAhead = std::max<std::uint64_t> ((std::uint64_t) numSamples, readAheadBytes / (std::uint64_t) bytesPerFrame);
        windowFirstFrame = first;
        windowFrames = std::min (framesAhead, (std::uint64_t) framesInFile - first);
        bytes.resize ((std::size_t) (windowFrames * (std::uint64_t) bytesPerFrame));

        readError = readBytes (layout.dataStart + first * (std::uint64_t) bytesPerFrame, bytes.data(), bytes.size());

        if (! readError.empty())
        {
            windowFrames = 0;
            return false;
        }
    }

    const auto* frames = bytes.data() + (first - windowFirstFrame) * (std::uint64_t) bytesPerFrame;

    const auto bytesPerSample = (int) layout.bitsPerSample / 8;
    const auto isFloat = layout.isFloat();

    for (int channel = 0; channel < numChannels(); ++channel)
    {
        auto* samples = block.getWritePointer (channel);
        const auto* p = frames + channel * bytesPerSample;

        for (int i = 0; i < numSamples; ++i, p += bytesPerFrame)
            samples[i] = isFloat ? floatSample (p) : fromInt32 (sampleAsInt32 (p, bytesPerSample));
    }

    return true;
}
} // namespace tamsel::render
