#include "WavInput.h"
#include <algorithm>
#include <cmath>

namespace tamsel::render
{
// JUCE's WAV reader finds where the samples start but keeps it to itself. Its every read
// begins with a seek to that offset plus the frames before the first one it wants, so a
// stream that notes where it was last sent tells us the offset.
class WavInput::SeekNotingStream final : public juce::InputStream
{
public:
    explicit SeekNotingStream (std::unique_ptr<juce::InputStream> sourceToUse) : source (std::move (sourceToUse)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    int read (void* destination, int numBytes) override { return source->read (destination, numBytes); }
    juce::int64 getPosition() override { return source->getPosition(); }

    bool setPosition (juce::int64 position) override
    {
        lastSeek = position;
        return source->setPosition (position);
    }

    juce::int64 lastSeek = -1;

private:
    std::unique_ptr<juce::InputStream> source;
};

namespace
{
// The sample formats JUCE's WAV reader decodes. It opens a few more (12- or 20-bit
// frames, "float" of 16 bits) but has no decoder for them, or decodes them as integers.
bool isDecodable (int bits, bool isFloat)
{
    return isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}
} // namespace

juce::String WavInput::open (const juce::File& file)
{
    const auto name = file.getFileName();

    if (! file.existsAsFile())
        return "cannot read " + file.getFullPathName() + ": no such file";

    auto fileStream = file.createInputStream();

    if (fileStream == nullptr)
        return "cannot read " + file.getFullPathName();

    auto stream = std::make_unique<SeekNotingStream> (std::move (fileStream));
    auto* seeks = stream.get();
    reader.reset (juce::WavAudioFormat().createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return "cannot read " + file.getFullPathName() + ": not a WAV file JUCE can read";

    const auto bits = (int) reader->bitsPerSample;
    const auto isFloat = reader->usesFloatingPointData;

    if (! isDecodable (bits, isFloat))
        return name + ": " + juce::String (bits) + "-bit " + (isFloat ? "float" : "PCM")
               + " is not supported (8-, 16-, 24- or 32-bit PCM, or 32-bit float)";

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return name + ": " + juce::String ((int) reader->numChannels) + " channels; only mono and stereo files are supported";

    if (! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate))
        return name + ": the file gives no usable sample rate";

    framesAnnounced = std::max<juce::int64> (0, reader->lengthInSamples);
    framesInFile = 0;

    if (framesAnnounced > 0)
    {
        // One frame read only to learn where the samples start.
        juce::AudioBuffer<float> scratch (numChannels(), 1);
        seeks->lastSeek = -1;
        reader->read (&scratch, 0, 1, 0, true, true);
        const auto dataStart = seeks->lastSeek;
        const auto fileSize = seeks->getTotalLength();

        if (dataStart < 0 || dataStart > fileSize)
            return name + ": cannot tell where its samples start";

        const auto bytesPerFrame = (juce::int64) numChannels() * (bits / 8);
        framesInFile = std::min (framesAnnounced, (fileSize - dataStart) / bytesPerFrame);
    }

    return {};
}

bool WavInput::read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
{
    jassert (position >= 0 && position + numSamples <= framesInFile);
    return reader->read (&block, 0, numSamples, position, true, numChannels() > 1);
}
} // namespace tamsel::render
