#pragma once

// The fast path's designs, kept with the exact inputs they were computed from and reused only
// when all of them are equal again, so that each is the value a new computation would give:
// at a fixed distance no logarithm, exponential or design runs after the first ticks.
#include "StreetRecords.h"

#include <cmath>
#include <cstdint>

class StreetDesignCache
{
public:
    // ln of a clamped target distance.
    double logOf (double clampedDistance);

    // The design at exp (logDistance) for a rate: designFor (distance) unless this one is kept.
    // designsApplied counts the designs the model has applied; the caller applies this one
    // at once.
    template <typename DesignFor>
    const StreetDesign& designAt (double newLogDistance, double newSampleRate, uint64_t designsApplied, DesignFor&& designFor)
    {
        const bool same = sampleRate > 0.0 && sampleRate == newSampleRate && logDistance == newLogDistance;
        if (! same)
        {
            design = designFor (std::exp (newLogDistance));
            logDistance = newLogDistance;
            sampleRate = newSampleRate;
        }
        noteApplied (same, designsApplied);
        return design;
    }

    // Whether every control tick from now on changes nothing until the target moves: the
    // glide has come to rest (its next step, nextLogDistance, gives the same log distance),
    // and the model's last two ticks both applied this cache's design, with nothing written
    // between them or since, so that its previous and current targets are that design.
    bool ticksChangeNothing (uint64_t designsApplied, double modelLogDistance, double nextLogDistance) const
    {
        return ticksInARow >= 2 && designsApplied == appliedAsDesign && modelLogDistance == logDistance && nextLogDistance == modelLogDistance;
    }

private:
    void noteApplied (bool same, uint64_t designsApplied);

    double clampedTarget = 0.0;
    double logTarget = 0.0;
    bool haveLogTarget = false;

    double logDistance = 0.0;
    double sampleRate = 0.0; // 0: no design yet
    StreetDesign design;

    // The model's design count after the cache's design was last applied, and how many ticks
    // in a row applied it.
    uint64_t appliedAsDesign = 0;
    int ticksInARow = 0;
};
