#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

/** The output level and the count of blocks, published by the audio thread in one atomic
    word: the peak's float bits in the high half, the count in the low half. A reader takes
    both from the same moment, so a thread stopped between any two steps of either side can
    never show a block without its level or a level without its block.
*/
class OutputMeter
{
public:
    struct Reading
    {
        float peak = 0.0f;        // the largest block level since the last take
        std::uint32_t blocks = 0; // blocks counted; wraps, compare only for equality
    };

    /** Audio thread: folds a block's level into the peak with a maximum and counts the
        block, in one step. A level that is not greater (a NaN included) counts alone. */
    void addBlock (float level) noexcept
    {
        auto word = published.load();

        for (;;)
        {
            const auto before = unpack (word);
            const auto peak = level > before.peak ? level : before.peak;

            if (published.compare_exchange_weak (word, pack (peak, before.blocks + 1)))
                return;
        }
    }

    /** Takes the peak, leaving 0, together with the count, in one step. */
    Reading take() noexcept { return unpack (published.fetch_and (countMask)); }

    /** Reads both without taking. */
    Reading read() const noexcept { return unpack (published.load()); }

private:
    static constexpr std::uint64_t countMask = 0xffffffffu;

    static std::uint64_t pack (float peak, std::uint32_t blocks) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &peak, sizeof (bits));
        return ((std::uint64_t) bits << 32) | blocks;
    }

    static Reading unpack (std::uint64_t word) noexcept
    {
        Reading reading;
        const auto bits = (std::uint32_t) (word >> 32);
        std::memcpy (&reading.peak, &bits, sizeof (bits));
        reading.blocks = (std::uint32_t) (word & countMask);
        return reading;
    }

    std::atomic<std::uint64_t> published { 0 };

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "the audio thread must not take a lock");
};
