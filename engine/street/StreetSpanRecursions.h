#pragma once

// The span kernels' recursions, one sample after the other: the six damped paths' one-pole
// stages and the eight flutter lines' loop filters, each path or line in a lane of its own.
#include "StreetFormulas.h"
#include "StreetSpanRings.h"

namespace
{
// The six damped paths (direct left and right, pavement left and right, wall 1 and
// wall 2), each two one-pole stages in series: one path per lane (the last two lanes
// idle at zero), one sample at a time.
enum Path
{
    directLeft,
    directRight,
    pavementLeft,
    pavementRight,
    wall1,
    wall2,
    numPathRows = 8
};

// On top of the rings only so that the kernel takes the pieces in one line of bases.
template <int W>
struct SpanRecursions : SpanRings<W>
{
    using Vectors = SpanVectors<W>;
    using Vectors::loadLines;
    using Vectors::storeLines;

    struct DampedPaths
    {
        Lines damping, s0, s1;
        float* states[6];

        void begin (street::SignalState& s)
        {
            const float* pd = s.pathDamping;
            damping = Lines { pd[0], pd[0], pd[1], pd[1], pd[2], pd[3], 0.0f, 0.0f };
            float* const pairs[6] = { s.directState, s.directState + 2, s.groundState, s.groundState + 2, s.wallState, s.wallState + 2 };
            s0 = Lines {};
            s1 = Lines {};
            for (int p = 0; p < 6; ++p)
            {
                states[p] = pairs[p];
                s0[p] = pairs[p][0];
                s1[p] = pairs[p][1];
            }
        }

        // Takes the six paths' inputs and leaves their outputs in their place.
        void step (float* samples)
        {
            Lines x;
            loadLines (x, samples);
            storeLines (samples, street::lowPassTwice (x, s0, s1, damping));
        }

        void end()
        {
            for (int p = 0; p < 6; ++p)
            {
                states[p][0] = s0[p];
                states[p][1] = s1[p];
            }
        }
    };

    // The eight flutter lines' loop filters, one line per lane, one sample at a time.
    struct FlutterFilters
    {
        FlutterLineState* state;
        Lines damping, b0, b1, a1, lp1, lp2, x1, y1;

        void begin (street::SignalState& s)
        {
            state = s.flutterState;
            loadLines (damping, s.flutterDamping);
            loadLines (b0, s.flutterB0);
            loadLines (b1, s.flutterB1);
            loadLines (a1, s.flutterA1);
            street::loadFlutterStates (state, lp1, lp2, x1, y1);
        }

        // Takes the eight lines' read samples and leaves their outputs in their place.
        void step (float* samples)
        {
            Lines x;
            loadLines (x, samples);
            storeLines (samples, street::flutterLoop (x, damping, b0, b1, a1, lp1, lp2, x1, y1));
        }

        void end() { street::storeFlutterStates (state, lp1, lp2, x1, y1); }
    };
};
} // namespace
