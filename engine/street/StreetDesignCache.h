#pragma once

// What the fast path's control ticks remember, so that at a fixed distance no logarithm,
// exponential or design runs after the first tick. Each result is kept with the exact inputs
// it was computed from and reused only when all of them are equal again, so it is the value
// a new computation would give.
#include "StreetRecords.h"

struct StreetDesignCache
{
    // The glide's step per control period, for sampleRate.
    double glideRate = 0.0;
    double glideStep = 0.0;

    // ln of the clamped target distance.
    double clampedTarget = 0.0;
    double logTarget = 0.0;
    bool haveLogTarget = false;

    // The targets and filter coefficients of exp (logDistance), for a sample rate and
    // pavement kernel half length.
    double logDistance = 0.0;
    double designRate = 0.0;
    int groundKernelHalf = 0;
    bool haveDesign = false;
    StreetTargets targets;
    float pathDamping[4] = {};
    float bassShelf[3] = {};
    float lowMidShelf[3] = {};
};
