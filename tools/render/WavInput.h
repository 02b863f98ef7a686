#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace tamsel::render
{
// A WAV file to render, decoded by JUCE's WAV reader but never trusted beyond what the
// file holds: a header may announce more samples than the file has (a recording that
// stopped early) or any size at all (a damaged or hostile file), and the reader would
// pad the difference with silence for as long as the header says.
class WavInput
{
public:
    // Returns an empty string, or why the file cannot be rendered.
    juce::String open (const juce::File& file);

    double sampleRate() const { return reader->sampleRate; }
    int numChannels() const { return (int) reader->numChannels; }

    // Whole frames the file really holds, never more than its header announces.
    juce::int64 length() const { return framesInFile; }

    // Frames the header announces.
    juce::int64 announcedLength() const { return framesAnnounced; }

    // Fills channel 0 (and 1 for stereo) of the block from the given frame on; the
    // range must lie within length().
    bool read (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples);

private:
    class SeekNotingStream;

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 framesInFile = 0, framesAnnounced = 0;
};
} // namespace tamsel::render
