// The fast path's cache of control-tick results.
#include "StreetDesignCache.h"

#include <cmath>

double StreetDesignCache::logOf (double clampedDistance)
{
    if (! (haveLogTarget && clampedTarget == clampedDistance))
    {
        clampedTarget = clampedDistance;
        logTarget = std::log (clampedDistance);
        haveLogTarget = true;
    }
    return logTarget;
}

void StreetDesignCache::noteApplied (bool same, uint64_t designsApplied)
{
    // Applied by the caller, which counts one design more.
    ticksInARow = same && designsApplied == appliedAsDesign ? ticksInARow + 1 : 1;
    appliedAsDesign = designsApplied + 1;
}
