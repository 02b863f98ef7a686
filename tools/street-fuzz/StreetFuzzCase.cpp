// A case of the differential fuzz: the same random life, lived by one model per signal path.
#include "StreetFuzzCase.h"

#include "StreetModel.h"
#include "support/ScopedFlushDenormals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace
{
using street::InstructionSet;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int longestBlock = 32768; // the longest block hosts send

// A case's own stream, from the run's seed and the case's index (splitmix64), so that any case
// replays alone.
uint64_t caseStream (uint64_t seed, uint64_t caseIndex)
{
    // The case's stream depends only on the run's seed and the case's index, so --case K rebuilds
    // case K's stream directly, without running cases 0 to K-1; the two multiply-xorshift steps
    // spread neighbouring indices into unrelated engine seeds.
    uint64_t z = seed + (caseIndex + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Wraps one mt19937_64 per case; each call builds its distribution on the spot, so every draw
// comes from the same engine in the order the case makes them, and a replay with the same seed and
// index repeats the whole case.
struct Random
{
    explicit Random (uint64_t seed) : engine (seed) {}

    double uniform (double from, double to) { return std::uniform_real_distribution<double> (from, to) (engine); }
    int integer (int from, int to) { return std::uniform_int_distribution<int> (from, to) (engine); }
    bool chance (double p) { return uniform (0.0, 1.0) < p; }

    template <typename T, size_t N>
    const T& pick (const T (&values)[N])
    {
        // integer() includes both ends, so 0 to N-1 reaches every element of the array once each.
        return values[(size_t) integer (0, (int) N - 1)];
    }

    std::mt19937_64 engine;
};

// A rate the model runs at: the usual ones, the edges of the kernels' reach and of the range,
// any whole rate, any rate evenly spread in its logarithm.
double randomRate (Random& random)
{
    const double usual[] = { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000, 768000 };
    const double edges[] = { 1000, 1001, 1000.5, 4999, 9999, 19999, 80000, 87500, 639999, 640000, 767999.5, 768000 };
    // Each of the four kinds of rate is drawn a quarter of the time.
    switch (random.integer (0, 3))
    {
        case 0: return random.pick (usual);
        case 1: return random.pick (edges);
        case 2: return (double) random.integer (1000, 768000);
        default:
            // Drawing uniformly in the logarithm spreads rates evenly per octave, so low rates
            // come up as often as high ones; the clamp keeps exp(log(x)) rounding from landing
            // just outside the model's range.
            return std::clamp (std::exp (random.uniform (std::log (1000.0), std::log (768000.0))), StreetModel::lowestSampleRate, StreetModel::highestSampleRate);
    }
}

// A rate the model must refuse, leaving everything as it was.
double refusedRate (Random& random)
{
    const double refused[] = { 0.0, -48000.0, nan, inf, -inf, 999.999, 768000.5, 1.0e9, 4.9e-324 };
    return random.pick (refused);
}

// A distance as a host or a restored session may send it: mostly in the street, often not.
double randomDistance (Random& random)
{
    // 8.0 and 80.0 themselves are in range by isHostile; the values just inside and outside them
    // probe both edges of the street.
    const double hostile[] = { nan, -nan, inf, -inf, -5.0, 0.0, -0.0, 1.0e300, -1.0e300, 4.9e-324, 7.999999999, 8.0, 80.0, 80.000000001, 1.0e9 };
    if (random.chance (0.25))
        return random.pick (hostile);
    if (random.chance (0.1))
        return random.uniform (-100.0, 200.0);
    return std::exp (random.uniform (std::log (8.0), std::log (80.0)));
}

bool isHostile (double distance)
{
    // Written as a negated range test so that a NaN, for which both comparisons are false, counts
    // as hostile: isHostile(NaN) is true, isHostile(8.0) is false, isHostile(80.000000001) is
    // true.
    return ! (distance >= 8.0 && distance <= 80.0);
}

// The size of the next host block.
int randomBlockSize (Random& random, streetfuzz::Coverage& coverage)
{
    const int spanEdges[] = { 31, 32, 33, 127, 128, 129, 130, 131, 255, 256, 257, 258, 259, 511, 512, 513 };
    // Splits the roll 20/20/45/12/3 percent: tiny blocks, short blocks, ordinary ones up to 4096,
    // lengths around the span kernels' multiples, and rare blocks up to longestBlock.
    const int roll = random.integer (0, 99);
    int size = 0;
    if (roll < 20)
        size = random.integer (1, 3), coverage.count ("blocks of 1 to 3");
    else if (roll < 40)
        size = random.integer (4, 64), coverage.count ("blocks of 4 to 64");
    else if (roll < 85)
        size = random.integer (1, 4096), coverage.count ("blocks of 1 to 4096");
    else if (roll < 97)
        size = random.pick (spanEdges), coverage.count ("blocks at span lengths");
    else
        size = random.integer (4097, longestBlock), coverage.count ("blocks of 4097 to 32768");
    return size;
}

enum class Signal
{
    silence,
    dc,
    fullScaleNoise,
    quietNoise,
    denormals,
    nanInfBursts,
    huge
};

// Mostly signals that leave the model finite: a NaN or an infinity stays in its filters and
// lines until a reset.
Signal randomSignal (Random& random)
{
    // Rolls out of 100 give silence 12, DC 14, full-scale noise 26, quiet noise 14, denormals 20,
    // NaN and infinity bursts 8 and huge values 6 percent.
    const int roll = random.integer (0, 99);
    if (roll < 12)
        return Signal::silence;
    if (roll < 26)
        return Signal::dc;
    if (roll < 52)
        return Signal::fullScaleNoise;
    if (roll < 66)
        return Signal::quietNoise;
    if (roll < 86)
        return Signal::denormals;
    return roll < 94 ? Signal::nanInfBursts : Signal::huge;
}

const char* nameOf (Signal s)
{
    // The names are listed in the enum's order, so the enumerator's value indexes them.
    const char* names[] = { "silence", "DC", "full-scale noise", "quiet noise", "denormals", "NaN and infinity bursts", "huge values" };
    return names[(int) s];
}

float specialValue (Random& random)
{
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 1.0e30f, -3.4e38f, std::numeric_limits<float>::max() };
    return random.pick (specials);
}

// One side of a block of a signal.
void fill (Random& random, Signal signal, float* samples, int n)
{
    // One level is chosen per call, so a DC block holds a single value throughout; the fourth
    // choice is itself drawn anew each call.
    const double levels[] = { 1.0, -1.0, 0.5, random.uniform (-1.0, 1.0) };
    const auto level = (float) random.pick (levels);
    for (int i = 0; i < n; ++i)
    {
        switch (signal)
        {
            case Signal::silence: samples[i] = 0.0f; break;
            case Signal::dc: samples[i] = level; break;
            case Signal::fullScaleNoise: samples[i] = (float) random.uniform (-1.0, 1.0); break;
            case Signal::quietNoise: samples[i] = (float) random.uniform (-1.0e-3, 1.0e-3); break;
            // Scaling by the smallest normal float keeps every sample at or below it in magnitude,
            // so most come out subnormal.
            case Signal::denormals: samples[i] = (float) random.uniform (-1.0, 1.0) * std::numeric_limits<float>::min(); break;
            case Signal::nanInfBursts: samples[i] = (float) random.uniform (-1.0, 1.0); break;
            case Signal::huge: samples[i] = (float) random.uniform (-3.4e38, 3.4e38); break;
        }
    }
    if (signal == Signal::nanInfBursts)
        for (int burst = random.integer (1, 3); burst > 0; --burst)
        {
            // Each burst overwrites a run of 1 to 40 samples with one special value, cut off at
            // the block's end: with n = 10, start = 8 and a run of 40, only samples 8 and 9
            // change.
            const int start = random.integer (0, n - 1);
            const float value = specialValue (random);
            std::fill (samples + start, samples + std::min (n, start + random.integer (1, 40)), value);
        }
}

// One model per signal path this processor has, the scalar model first, with its block.
struct Path
{
    InstructionSet set;
    StreetModel model;
    std::vector<float> left, right;
};

// Whether a path's output carries the scalar model's: the same bits, or a NaN for a NaN
// (the sign and payload of a NaN out of two NaNs depend on operand order, which the scalar
// model's source does not fix either). Sets `at` to the first sample that does not.
bool sameOutput (const std::vector<float>& expected, const std::vector<float>& actual, int n, int& at)
{
    for (int i = 0; i < n; ++i)
    {
        // The bits are compared rather than the values, so a path that gives -0.0 where the scalar
        // model gives +0.0 fails, where == would let it pass.
        const bool same = std::isnan (expected[(size_t) i]) ? std::isnan (actual[(size_t) i]) : std::memcmp (&expected[(size_t) i], &actual[(size_t) i], sizeof (float)) == 0;
        if (! same)
        {
            at = i;
            return false;
        }
    }
    return true;
}

uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// The life of one case: the paths, what the host does next, and what it did last.
class FuzzCase
{
public:
    FuzzCase (uint64_t seed, uint64_t caseIndex, streetfuzz::Coverage& coverage)
        : seed (seed), caseIndex (caseIndex), random (caseStream (seed, caseIndex)), coverage (coverage)
    {
        // Paths are pushed in this order, so the scalar path is paths[0] whenever it can run; a
        // set this processor lacks gets no path, and each path's buffers hold longestBlock samples
        // so any block fits.
        for (auto set : { InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2 })
            if (street::canRun (set))
                paths.push_back ({ set, StreetModel(), std::vector<float> (longestBlock), std::vector<float> (longestBlock) });
    }

    bool run (std::chrono::steady_clock::time_point deadline);

private:
    void start();
    void note (const std::string& event);
    void step();
    void moveTarget();
    void prepareAgain();
    bool processBlock();
    bool report (const Path& path, const char* channel, int at, int n);

    template <typename Action>
    void everyModel (Action action)
    {
        // Each model receives the same call in path order, so all models live the same sequence of
        // calls.
        for (auto& path : paths)
            action (path.model);
    }

    const uint64_t seed, caseIndex;
    Random random;
    streetfuzz::Coverage& coverage;
    std::vector<Path> paths;
    std::vector<float> inputLeft = std::vector<float> (longestBlock), inputRight = std::vector<float> (longestBlock);
    std::deque<std::string> lastEvents;
    uint64_t eventNumber = 0;

    double rate = 48000.0;
    int numInputChannels = 2;
    bool flushDenormals = true;
    int scalarTurns = 0;                               // blocks the vector paths' models run on the scalar path
    int rampBlocks = 0, rampStep = 0;                  // a distance ramp over the next blocks
    double rampFrom = 16.0, rampTo = 16.0;
};

void FuzzCase::note (const std::string& event)
{
    ++eventNumber;
    // Events are numbered over the whole case while only the last 12 are kept, so a report shows
    // how far into the case the failure came.
    lastEvents.push_back (std::to_string (eventNumber) + ": " + event);
    if (lastEvents.size() > 12)
        lastEvents.pop_front();
}

void FuzzCase::start()
{
    rate = randomRate (random);
    numInputChannels = random.chance (0.8) ? 2 : 1;
    flushDenormals = random.chance (0.8);
    const double distance = randomDistance (random);
    everyModel ([&] (StreetModel& m) { m.setTargetDistanceMetres (distance); });
    // Each path is bound to its own instruction set before prepare; processBlock sets it again on
    // every block.
    for (auto& path : paths)
        path.model.useInstructionSet (path.set);
    everyModel ([&] (StreetModel& m) { m.prepare (rate); });
    coverage.addRate (rate);
    char text[160];
    std::snprintf (text, sizeof (text), "prepare at %.9g Hz, %d input channel%s, target %.17g m, denormals %s", rate, numInputChannels,
                   numInputChannels > 1 ? "s" : "", distance, flushDenormals ? "flushed" : "kept");
    note (text);
}

bool FuzzCase::run (std::chrono::steady_clock::time_point deadline)
{
    start();
    // The deadline is checked before each event, so a case cut short still ends normally and is
    // counted in coverage.cases.
    const int numEvents = random.integer (10, 300);
    for (int e = 0; e < numEvents && std::chrono::steady_clock::now() < deadline; ++e)
    {
        // About 62 events in 100 are blocks; the rest are host actions between blocks.
        if (random.integer (0, 99) < 62)
        {
            if (! processBlock())
                return false;
        }
        else
            step();
    }
    ++coverage.cases;
    return true;
}

// Anything a host does between two blocks.
void FuzzCase::step()
{
    const int roll = random.integer (0, 99);
    if (roll < 30)
        moveTarget();
    else if (roll < 50)
    {
        // All models share one target, so the first path's target is where the ramp starts for
        // every path.
        rampFrom = paths[0].model.getTargetDistanceMetres();
        rampTo = randomDistance (random);
        rampBlocks = random.integer (2, 60);
        rampStep = 0;
        coverage.count ("distance ramps");
        note ("ramp from " + std::to_string (rampFrom) + " to " + std::to_string (rampTo) + " m over " + std::to_string (rampBlocks) + " blocks");
    }
    else if (roll < 58)
    {
        everyModel ([] (StreetModel& m) { m.reset(); });
        coverage.count ("resets");
        note ("reset");
    }
    else if (roll < 68)
    {
        const double distance = randomDistance (random);
        everyModel ([&] (StreetModel& m) { m.snapToDistance (distance); });
        coverage.count ("snaps");
        note ("snap to " + std::to_string (distance) + " m");
    }
    else if (roll < 80)
        prepareAgain();
    else if (roll < 88)
    {
        scalarTurns = random.integer (1, 4);
        coverage.count ("turns on the scalar path");
        note ("the vector paths' models run " + std::to_string (scalarTurns) + " blocks on the scalar path");
    }
    else if (roll < 94)
    {
        flushDenormals = ! flushDenormals;
        note (flushDenormals ? "denormals flushed" : "denormals kept");
    }
    else
    {
        // Toggles between one and two input channels: 3 - 1 = 2 and 3 - 2 = 1.
        numInputChannels = 3 - numInputChannels;
        note (std::to_string (numInputChannels) + " input channels");
    }
}

void FuzzCase::moveTarget()
{
    const double distance = randomDistance (random);
    everyModel ([&] (StreetModel& m) { m.setTargetDistanceMetres (distance); });
    coverage.count (isHostile (distance) ? "hostile targets" : "distance moves");
    // A new target cancels any ramp in progress, so the ramp cannot overwrite it on the next
    // block.
    rampBlocks = 0;
    char text[64];
    std::snprintf (text, sizeof (text), "target %.17g m", distance);
    note (text);
}

void FuzzCase::prepareAgain()
{
    const int roll = random.integer (0, 3);
    // A quarter of re-prepares keep the current rate, a quarter use a rate from the refused list
    // and half draw a new usable rate.
    const double newRate = roll == 0 ? rate : roll == 1 ? refusedRate (random)
                                                        : randomRate (random);
    everyModel ([&] (StreetModel& m) { m.prepare (newRate); });
    // The fuzz adopts the new rate only if it lies within the model's range; a NaN fails both
    // comparisons and so counts as refused.
    const bool accepted = newRate >= StreetModel::lowestSampleRate && newRate <= StreetModel::highestSampleRate;
    if (accepted)
    {
        rate = newRate;
        coverage.addRate (rate);
    }
    coverage.count (accepted ? "prepares" : "prepares refused");
    char text[64];
    std::snprintf (text, sizeof (text), "prepare at %.9g Hz%s", newRate, accepted ? "" : " (refused)");
    note (text);
}

bool FuzzCase::processBlock()
{
    if (rampBlocks > 0)
    {
        ++rampStep;
        // The ramp moves in equal steps and ends exactly on rampTo: from 10 to 20 m over 4 blocks
        // the targets are 12.5, 15, 17.5 and 20, and after the fourth block rampBlocks drops to 0.
        const double distance = rampFrom + (rampTo - rampFrom) * ((double) rampStep / rampBlocks);
        everyModel ([&] (StreetModel& m) { m.setTargetDistanceMetres (distance); });
        rampBlocks = rampStep < rampBlocks ? rampBlocks : 0;
    }

    const int n = randomBlockSize (random, coverage);
    const auto signal = randomSignal (random);
    fill (random, signal, inputLeft.data(), n);
    // A mono input's second channel holds whatever the host left there; it must be ignored.
    fill (random, numInputChannels > 1 ? signal : Signal::nanInfBursts, inputRight.data(), n);
    coverage.count (nameOf (signal));
    note ("block of " + std::to_string (n) + ", " + nameOf (signal));

    // The turn is read before the count goes down, so scalarTurns = 2 gives two blocks on the
    // scalar path and the third block back on each path's own set.
    const bool scalarTurn = scalarTurns > 0;
    scalarTurns = std::max (0, scalarTurns - 1);
    // Set up before the loop and held to the end of the function, so every path processes the
    // block under the same denormal setting.
    const ScopedFlushDenormals flush (flushDenormals);
    for (auto& path : paths)
    {
        // process works in place, so each path gets its own copy of the same input and its outputs
        // can then be compared side by side.
        std::copy_n (inputLeft.begin(), n, path.left.begin());
        std::copy_n (inputRight.begin(), n, path.right.begin());
        path.model.useInstructionSet (scalarTurn ? InstructionSet::scalar : path.set);
        float* channels[2] = { path.left.data(), path.right.data() };
        path.model.process (channels, numInputChannels, n);
    }

    coverage.frames += (uint64_t) n;
    for (const auto& path : paths)
    {
        int at = 0;
        // Every path, paths[0] included, is compared with paths[0]; comparing paths[0] with itself
        // always passes, so only the other paths can fail.
        if (! sameOutput (paths[0].left, path.left, n, at))
            return report (path, "left", at, n);
        if (! sameOutput (paths[0].right, path.right, n, at))
            return report (path, "right", at, n);
    }

    // The processor clears the model after a block that comes out not finite; the fuzz mostly
    // does too, so that most of its samples are numbers to compare bit for bit.
    const auto notFinite = [] (float x) { return ! std::isfinite (x); };
    // NaNs are counted only after the comparison has passed, so a NaN in the first path's left
    // channel is a NaN on every path.
    const auto nans = std::count_if (paths[0].left.begin(), paths[0].left.begin() + n, [] (float x) { return std::isnan (x); });
    coverage.nanOutputs += (uint64_t) nans;
    // The other tenth of the time the non-finite state is carried into the following blocks, which
    // keeps paths fed by a poisoned model under comparison too.
    if (std::any_of (paths[0].left.begin(), paths[0].left.begin() + n, notFinite) || std::any_of (paths[0].right.begin(), paths[0].right.begin() + n, notFinite))
        if (random.chance (0.9))
        {
            everyModel ([] (StreetModel& m) { m.reset(); });
            coverage.count ("resets after output not finite");
            note ("reset (the output was not finite)");
        }
    return true;
}

bool FuzzCase::report (const Path& path, const char* channel, int at, int n)
{
    // The channel name passed by processBlock selects which buffer of both paths to read.
    const float expected = (std::strcmp (channel, "left") == 0 ? paths[0].left : paths[0].right)[(size_t) at];
    const float actual = (std::strcmp (channel, "left") == 0 ? path.left : path.right)[(size_t) at];
    std::printf ("street-fuzz: seed %llu, case %llu: %s gives other bits than the scalar model at %s sample %d of the block of %d: %.9g (0x%08x) "
                 "against %.9g (0x%08x)\nthe last events of the case:\n",
                 (unsigned long long) seed, (unsigned long long) caseIndex, street::nameOf (path.set), channel, at, n, (double) actual, bitsOf (actual),
                 (double) expected, bitsOf (expected));
    for (const auto& event : lastEvents)
        std::printf ("    %s\n", event.c_str());
    // Replaying with --case runs that case alone and with no deadline, so the failing block is
    // reached again from the same stream.
    std::printf ("replay: street-fuzz --seed %llu --case %llu\n", (unsigned long long) seed, (unsigned long long) caseIndex);
    return false;
}
} // namespace

void streetfuzz::Coverage::addRate (double rate)
{
    // A lowest rate of 0 means no rate has been added yet, so the first rate takes its place
    // instead of losing to 0 in the min.
    lowestRate = lowestRate == 0.0 ? rate : std::min (lowestRate, rate);
    highestRate = std::max (highestRate, rate);
}

bool streetfuzz::runCase (uint64_t seed, uint64_t caseIndex, std::chrono::steady_clock::time_point deadline, Coverage& coverage)
{
    // A fresh FuzzCase per call means a case shares nothing with earlier cases except the coverage
    // it adds to.
    FuzzCase fuzzCase (seed, caseIndex, coverage);
    return fuzzCase.run (deadline);
}
