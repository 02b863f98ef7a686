#pragma once

// The fast path's designs, kept with the exact inputs they were computed from and reused only
// when all of them are equal again, so that each is the value a new computation would give:
// at a fixed distance no logarithm, exponential or design runs after the first ticks.
#include "StreetRecords.h"

#include <cstdint>

class StreetModel;

class StreetDesignCache
{
public:
    // ln of a clamped target distance.
    double logOf (double clampedDistance);

    // The model's design at exp (logDistance), for its rate. The caller applies it at once.
    const StreetDesign& designAt (const StreetModel& model, double logDistance);

    // Whether every control tick from now on changes nothing until the target moves: the
    // glide has come to rest (its next step gives the same log distance), and the model's
    // last two ticks both applied this cache's design, with nothing written between them or
    // since, so that its previous and current targets are that design.
    bool ticksChangeNothing (const StreetModel& model);

private:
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
