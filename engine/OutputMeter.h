#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

/** What the audio thread tells the face after each block, in one atomic word: the
    loudest block level and the audio time of the blocks since the face last took them,
    and a count of blocks. A reader takes all three from the same moment, so a thread
    stopped between any two steps of either side can never show a block without its level
    or its length.

    The word: the peak's float bits in the high half, then the audio time in tenths of a
    millisecond (saturating), then the count (wrapping).
*/
class OutputMeter
{
public:
    struct Reading
    {
        float peak = 0.0f;               // the largest block level since the last take
        std::uint16_t blocks = 0;        // blocks counted; wraps, compare only for equality
        std::uint16_t audioTenthsMs = 0; // the blocks' audio time since the last take, at most 6.5535 s
        std::uint16_t longestBlockTenthsMs = 0; // the longest block the host said it would send

        /** How long the blocks since the last take play for. */
        float audioSeconds() const noexcept { return (float) audioTenthsMs * 1.0e-4f; }

        /** How long the host may go between two blocks while playing: a host that asks
            for a block once the last has played waits the last block's length, one that
            fills a queue waits the next block's own, so either may wait the longest. */
        float longestBlockSeconds() const noexcept { return (float) longestBlockTenthsMs * 1.0e-4f; }
    };

    /** When the processor is prepared: the longest block the host will send, at the rate
        (none when either is unknown). Apart from the word: it is a bound, not a part of
        any block, so a reader may see it change between two of its reads. */
    void setLongestBlock (int numSamples, double sampleRate) noexcept
    {
        longestBlock.store ((std::uint16_t) toTenthsMs (numSamples, sampleRate));
    }

    /** Audio thread: folds a block's level into the peak with a maximum, adds its length
        (numSamples at sampleRate; none when the rate is unknown) and counts the block, in
        one step. A level that is not greater (a NaN included) leaves the peak alone. */
    void addBlock (float level, int numSamples, double sampleRate) noexcept
    {
        const auto tenthsMs = toTenthsMs (numSamples, sampleRate);
        auto word = published.load();

        for (;;)
        {
            const auto before = unpack (word);
            const auto peak = level > before.peak ? level : before.peak;
            const auto audio = (std::uint16_t) std::min<std::uint32_t> (before.audioTenthsMs + tenthsMs, audioMask);

            if (published.compare_exchange_weak (word, pack (peak, audio, (std::uint16_t) (before.blocks + 1))))
                return;
        }
    }

    /** Takes the peak and the audio time, leaving 0, together with the count, in one step. */
    Reading take() noexcept
    {
        auto reading = unpack (published.fetch_and (countMask));
        reading.longestBlockTenthsMs = longestBlock.load();
        return reading;
    }

    /** Reads all three without taking. */
    Reading read() const noexcept
    {
        auto reading = unpack (published.load());
        reading.longestBlockTenthsMs = longestBlock.load();
        return reading;
    }

private:
    static constexpr std::uint64_t countMask = 0xffffu;
    static constexpr std::uint32_t audioMask = 0xffffu;

    static std::uint32_t toTenthsMs (int numSamples, double sampleRate) noexcept
    {
        if (! (sampleRate > 0.0) || numSamples <= 0)
            return 0;

        const auto tenthsMs = std::round ((double) numSamples * 10000.0 / sampleRate);
        return tenthsMs < (double) audioMask ? (std::uint32_t) tenthsMs : audioMask;
    }

    static std::uint64_t pack (float peak, std::uint16_t audioTenthsMs, std::uint16_t blocks) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &peak, sizeof (bits));
        return ((std::uint64_t) bits << 32) | ((std::uint64_t) audioTenthsMs << 16) | blocks;
    }

    static Reading unpack (std::uint64_t word) noexcept
    {
        Reading reading;
        const auto bits = (std::uint32_t) (word >> 32);
        std::memcpy (&reading.peak, &bits, sizeof (bits));
        reading.audioTenthsMs = (std::uint16_t) ((word >> 16) & audioMask);
        reading.blocks = (std::uint16_t) (word & countMask);
        return reading;
    }

    std::atomic<std::uint64_t> published { 0 };
    std::atomic<std::uint16_t> longestBlock { 0 }; // tenths of a millisecond

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must not take a lock");
};
