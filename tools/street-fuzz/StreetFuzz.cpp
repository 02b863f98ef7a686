// street-fuzz: the street model's three signal paths (the scalar model, the SSE2 and the AVX2
// span kernels) live the same random lives for a while; every output sample must carry the
// scalar model's bits (a NaN for a NaN). Exits 1 at the first that does not, with the command
// that replays its case.
//
//     street-fuzz [--seconds N] [--seed S] [--case K]
//
// --seconds: how long to run cases (20 by default); --seed: the run's seed (a fresh one by
// default; printed either way); --case: replay that case of the seed alone, to its end.
#include "StreetFuzzCase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace
{
struct Options
{
    double seconds = 20.0;
    uint64_t seed = 0;
    bool haveSeed = false;
    long long onlyCase = -1;
};

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        if (std::strcmp (argv[i], "--seconds") == 0 && hasValue)
            options.seconds = std::strtod (argv[++i], &end);
        else if (std::strcmp (argv[i], "--seed") == 0 && hasValue)
            options.seed = std::strtoull (argv[++i], &end, 10), options.haveSeed = true;
        else if (std::strcmp (argv[i], "--case") == 0 && hasValue)
            options.onlyCase = std::strtoll (argv[++i], &end, 10);
        else
            return false;
        if (end == argv[i] || *end != '\0')
            return false;
    }
    return options.seconds >= 0.0 && options.seconds <= 1.0e7;
}

uint64_t freshSeed()
{
    std::random_device device;
    return ((uint64_t) device() << 32) ^ device();
}

void printCoverage (const streetfuzz::Coverage& coverage, double seconds)
{
    std::printf ("street-fuzz: %llu cases, %llu frames on each path in %.1f s; rates %.9g to %.9g Hz; %llu NaN output samples\n",
                 (unsigned long long) coverage.cases, (unsigned long long) coverage.frames, seconds, coverage.lowestRate, coverage.highestRate,
                 (unsigned long long) coverage.nanOutputs);
    for (const auto& [kind, count] : coverage.events)
        std::printf ("    %-32s %llu\n", kind.c_str(), (unsigned long long) count);
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: street-fuzz [--seconds N] [--seed S] [--case K]\n");
        return 2;
    }
    const uint64_t seed = options.haveSeed ? options.seed : freshSeed();

    std::printf ("street-fuzz: seed %llu; paths:", (unsigned long long) seed);
    for (auto set : { street::InstructionSet::scalar, street::InstructionSet::sse2, street::InstructionSet::avx2 })
        std::printf (" %s%s", street::nameOf (set), street::canRun (set) ? "" : " (not on this processor)");
    std::printf ("\n");
    std::fflush (stdout);
    if (! street::canRun (street::InstructionSet::sse2))
    {
        std::printf ("street-fuzz: no span kernel to hold to the scalar model here\n");
        return 0;
    }

    streetfuzz::Coverage coverage;
    const auto started = std::chrono::steady_clock::now();
    bool agree = true;
    if (options.onlyCase >= 0)
        agree = streetfuzz::runCase (seed, (uint64_t) options.onlyCase, std::chrono::steady_clock::time_point::max(), coverage);
    else
    {
        const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (options.seconds));
        for (uint64_t caseIndex = 0; agree && (caseIndex == 0 || std::chrono::steady_clock::now() < deadline); ++caseIndex)
            agree = streetfuzz::runCase (seed, caseIndex, deadline, coverage);
    }
    printCoverage (coverage, std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count());
    return agree ? 0 : 1;
}
