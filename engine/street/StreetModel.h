#pragma once

#include "StreetConstants.h"
#include "StreetDesignCache.h"
#include "StreetDesignRate.h"
#include "StreetInstructionSet.h"
#include "StreetRecords.h"
#include "StreetSignalState.h"

#include <cmath>
#include <cstdint>
#include <vector>

// The acoustic model of the street: turns each block, in place, into the stereo sound of a
// performer on the far pavement heard from the near side at 8 to 80 m.
//
// Life cycle: construct (allocates nothing), prepare (the only call that allocates), then any
// number of process calls, each after the owner has set the target distance. All calls come
// from one thread at a time. Distances, the sample rate and all design arithmetic are double;
// the signal path is float, in a fixed order of operations (build with -ffp-contract=off).
//
// The signal state is one record (street::SignalState) that every signal path takes; tests
// reach the private state through StreetModelTestAccess.
class StreetModel
{
public:
    StreetModel() = default;

    // The rates the model runs at. Below 1 kHz the 399 Hz shelf's corner passes the Nyquist
    // frequency and its design turns unstable; above 768 kHz, the highest rate hosts offer,
    // the buffers would grow with the rate for no host at all (a hostile file's 1 GHz
    // header once asked for gigabytes).
    static constexpr double lowestSampleRate = 1000.0;
    static constexpr double highestSampleRate = 768000.0;

    // Sizes and designs everything for one rate, clears all signal memory and snaps to the
    // target distance. A rate outside lowestSampleRate to highestSampleRate (0, negative,
    // infinite or not a number included) is ignored: the model stays exactly as it was.
    void prepare (double sampleRate);
    // Clears the signal memory, keeping every size, coefficient and distance.
    void reset();
    // Jumps to a distance (clamped to 8 to 80 m) without a glide.
    void snapToDistance (double distance);
    // The distance the model glides towards from the next control tick on, clamped to 8 to
    // 80 m (not a number gives 8).
    void setTargetDistanceMetres (double metres) { targetDistance = street::clampDistance (metres); }
    double getTargetDistanceMetres() const { return targetDistance; }
    // Whether prepare has succeeded once, so that process renders rather than writes silence.
    bool isPrepared() const { return sampleRate > 0.0; }
    // Renders numSamples samples in place into channels[0] and channels[1]; channel 1 is read
    // only when numInputChannels > 1. Before the first successful prepare it writes silence.
    // Runs the path of instructionSet (StreetProcess.cpp); every path gives the bits of
    // processScalar.
    void process (float* const* channels, int numInputChannels, int numSamples);
    // The block loop of the scalar model, the definition of the output (prepared models only).
    void processScalar (float* const* channels, int numInputChannels, int numSamples);

    // Runs `set` from the next block on. Returns false, and changes nothing, where this
    // processor cannot run it.
    bool useInstructionSet (street::InstructionSet set);
    street::InstructionSet getInstructionSet() const { return instructionSet; }

    // Geometry and targets.
    static StreetGeometry computeGeometry (double distance);
    static double airAbsorptionPole (double pathMetres, double sampleRate);
    StreetTargets computeTargets (double distance) const;

    // Filter and kernel design. designFor depends on the distance and the prepared rate alone.
    StreetDesign designFor (double distance) const;
    static void makeGaussianKernel (std::vector<float>& kernel, double cutoffHz, int halfLength, double sampleRate);
    // Third-order Lagrange read of a power-of-two ring (StreetSignalPath.cpp).
    static float readLagrange (const std::vector<float>& ring, int mask, uint32_t counter, float delaySamples);
    static FlutterLoopFilter designFlutterLoopFilter (double loopSeconds, double sampleRate);

    static constexpr int controlPeriod = 32; // samples between two target computations
    static constexpr int numFlutterLines = street::numFlutterLines;

private:
    friend struct StreetModelTestAccess;

    // One control tick: logDistance glides one step towards ln of the target, and
    // the design of the new distance becomes current, the current one previous. `designs`
    // gives ln of a distance and the design at a log distance: worked out afresh in the
    // scalar model, reused from a cache in the fast path.
    template <typename Designs>
    void tick (Designs& designs)
    {
        const double logTarget = designs.logOf (targetDistance);
        signal.previous = signal.current;
        logDistance = nextLogDistance (logTarget);
        applyDesign (designs.designAt (logDistance, sampleRate, designsApplied, [this] (double distance) { return designFor (distance); }));
    }

    // A one-pole glide in log distance with a time constant of 0.15 s, stepped once a period.
    double nextLogDistance (double logTarget) const { return (logTarget - logDistance) * glideStep + logDistance; }

    // Makes a design the current one (the tick and the snap).
    void applyDesign (const StreetDesign& design);

    // numSamples samples of the signal path from sample `start` of the block, within one
    // control period, sample by sample; the period moves on by as many.
    void processSamples (float* const* channels, const float* rightInput, int start, int numSamples);

    // One stereo sample of the signal path at interpolation position t of the control period.
    void processSample (float inL, float inR, float t, float* const* channels, int index);

    // The block loop of the fast path (StreetFastPath.cpp): the same ticks as processScalar,
    // with designs reused from a cache where their inputs are exactly equal, and the samples
    // through the span kernel of `set` (sse2 or avx2, which this processor must have) in
    // spans wherever the rings allow, else through processSample. The signal state ends
    // every block exactly as the scalar model leaves it, so the two can take turns.
    void processFast (street::InstructionSet set, float* const* channels, int numInputChannels, int numSamples);
    // A block too short for any span: the scalar model's loop with the cache's ticks.
    void processShortBlock (float* const* channels, int numInputChannels, int numSamples);

    double sampleRate = 0.0;
    double targetDistance = 16.0;
    double logDistance = 2.772588722239781; // ln 16
    double glideStep = 0.0;                  // of nextLogDistance, for sampleRate
    street::DesignRate designRate;           // what the design takes from sampleRate alone
    int controlPhase = 0;
    uint64_t designsApplied = 0; // counts applyDesign calls, so that a cache sees another's

    street::SignalState signal;

    // The signal path process runs: the widest this processor has, unless chosen otherwise.
    street::InstructionSet instructionSet = street::widestInstructionSet();
    // The designs the fast path reuses between blocks; the scalar model neither reads nor
    // writes it.
    StreetDesignCache designCache;
};
