// The block loop of the fast path: the control ticks of StreetModel::processScalar, with
// designs reused where their inputs are exactly equal, and the samples in spans through a
// vector kernel. The signal state ends every block exactly as the scalar model leaves it, so
// the two paths can take turns from block to block.
#include "StreetFastPath.h"
#include "StreetModel.h"
#include "StreetSpanKernel.h"

#include <algorithm>

namespace
{
// Shorter spans cost the kernel more than the scalar model (a host that automates sample
// by sample sends blocks of one).
constexpr int shortestKernelSpan = 4;

// The shortest run of the pavement rings' writes and reads that a span may be cut into: a
// vector of the widest kernel.
constexpr int pavementRunSamples = 8;

// How many samples of a span can write a ring before reading it. The reads of the span's
// first sample reach back (whole part of the delay) + 2 slots, and must not find them
// overwritten by the span's later writes: ringSize >= whole + span + 2. The interpolated
// delay stays within previous and current up to a rounding, hence the extra slot.
int ringWriteAhead (int ringSize, float delayA, float delayB, float delayC, float delayD)
{
    const float longest = std::max (std::max (delayA, delayB), std::max (delayC, delayD));
    if (! (longest < (float) ringSize)) // also for a delay that is not a number
        return 0;
    return ringSize - ((int) longest + 3);
}

// How many samples of a span may write the pavement rings before reading them.
int groundWriteAhead (const street::SignalState& s)
{
    const auto& a = s.previous;
    const auto& b = s.current;
    return ringWriteAhead (s.groundMask + 1, a.groundDelay, b.groundDelay, a.groundDelay, b.groundDelay);
}
} // namespace

// Every flutter line is longer than this at every rate (StreetFastPathTest), so that all of a
// span's reads of the lines come before its writes.
int street::longestKernelSpan (const SignalState& s)
{
    if (s.groundKernel.size() > (size_t) StreetSpan::maxKernelTaps || s.echoKernel.size() > (size_t) StreetSpan::maxKernelTaps)
        return 0;

    const auto& a = s.previous;
    const auto& b = s.current;
    int span = StreetSpan::maxSamples;
    span = std::min (span, ringWriteAhead (s.echoMask + 1, a.wallDelay[0], a.wallDelay[1], b.wallDelay[0], b.wallDelay[1]));
    // The pavement rings are written and read in runs of whole vectors where they allow a run
    // of eight samples (StreetSpanKernelImpl.h), else within the span.
    const int ground = groundWriteAhead (s);
    return ground >= pavementRunSamples ? span : std::min (span, ground);
}

// A block too short for any span (a host that automates sample by sample sends blocks of
// one): the scalar model's loop, with its ticks from the cache and nothing else around it.
void StreetModel::processShortBlock (float* const* channels, int numInputChannels, int numSamples)
{
    const float* rightInput = numInputChannels > 1 ? channels[1] : channels[0];
    for (int p = 0; p < numSamples; ++p)
    {
        if (controlPhase == 0)
            tick (designCache);
        processSamples (channels, rightInput, p, 1);
    }
}

namespace
{
StreetSpanKernel spanKernelFor (street::InstructionSet set)
{
#if defined(TAMSEL_STREET_SPAN_KERNELS)
    if (set == street::InstructionSet::avx2)
        return street::processSpanAvx2;
    return street::processSpanSse2;
#else
    (void) set;
    return nullptr;
#endif
}
} // namespace

void StreetModel::processFast (street::InstructionSet set, float* const* channels, int numInputChannels, int numSamples)
{
    if (numSamples < shortestKernelSpan)
    {
        processShortBlock (channels, numInputChannels, numSamples);
        return;
    }

    const StreetSpanKernel kernel = spanKernelFor (set);
    const float* rightInput = numInputChannels > 1 ? channels[1] : channels[0];
    auto& cache = designCache;
    const auto ticksChangeNothing = [&] {
        return cache.ticksChangeNothing (designsApplied, logDistance, nextLogDistance (cache.logOf (targetDistance)));
    };

    StreetSpan span {};
    int kernelSpan = street::longestKernelSpan (signal);
    span.groundWriteAhead = groundWriteAhead (signal);
    bool steady = ticksChangeNothing();

    for (int p = 0; p < numSamples;)
    {
        if (controlPhase == 0)
        {
            tick (cache);
            kernelSpan = street::longestKernelSpan (signal);
            span.groundWriteAhead = groundWriteAhead (signal);
            steady = ticksChangeNothing();
        }

        const int rest = numSamples - p;
        const int restOfPeriod = std::min (controlPeriod - controlPhase, rest);
        // At rest, the span runs on over the coming ticks, which would change nothing.
        int m = std::min (steady ? rest : restOfPeriod, kernelSpan);
        // Spans cut by the rings would leave the block's last few samples to the per-sample
        // code; the span before them gives up as many as make one more span.
        const int left = rest - m;
        if (steady && left > 0 && left < shortestKernelSpan && m - (shortestKernelSpan - left) >= shortestKernelSpan)
            m -= shortestKernelSpan - left;

        if (m >= shortestKernelSpan)
        {
            span.inLeft = channels[0] + p;
            span.inRight = rightInput + p;
            span.outLeft = channels[0] + p;
            span.outRight = channels[1] + p;
            span.numSamples = m;
            span.controlPhase = controlPhase;
            kernel (signal, span);
            controlPhase = (controlPhase + m) % controlPeriod;
        }
        else
        {
            m = restOfPeriod;
            processSamples (channels, rightInput, p, m);
        }
        p += m;
    }
}
