#pragma once

// One case of the street model's differential fuzz: a random life of a model (a rate, host
// blocks of random sizes and signals, distance moves and ramps, resets, snaps and prepares),
// lived the same way by one model per signal path. After every block the paths' outputs must
// carry the scalar model's bits wherever it gives a number, and a NaN wherever it gives one.
#include "StreetInstructionSet.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace streetfuzz
{
// What the cases have run through, for the report at the end.
struct Coverage
{
    uint64_t cases = 0;
    uint64_t frames = 0; // stereo frames per path
    double lowestRate = 0.0, highestRate = 0.0;
    std::map<std::string, uint64_t> events; // by kind: block sizes, signals, moves, life-cycle steps
    uint64_t nanOutputs = 0;                // output samples that were NaN on every path

    void count (const std::string& kind, uint64_t n = 1) { events[kind] += n; }
    void addRate (double rate);
};

// Runs case `caseIndex` of `seed` on the scalar model and every span kernel this processor
// has, until the case ends or `deadline` passes. Returns false, after printing where and
// how, at the first output whose bits differ between the paths.
bool runCase (uint64_t seed, uint64_t caseIndex, std::chrono::steady_clock::time_point deadline, Coverage& coverage);
} // namespace streetfuzz
