// The fast path's cache of control-tick results.
#include "StreetDesignCache.h"
#include "StreetConstants.h"
#include "StreetModel.h"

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

const StreetDesign& StreetDesignCache::designAt (const StreetModel& model, double newLogDistance)
{
    const bool same = sampleRate > 0.0 && sampleRate == model.sampleRate && logDistance == newLogDistance;
    if (! same)
    {
        design = model.designFor (std::exp (newLogDistance));
        logDistance = newLogDistance;
        sampleRate = model.sampleRate;
    }
    // Applied by the caller, which counts one design more.
    ticksInARow = same && model.designsApplied == appliedAsDesign ? ticksInARow + 1 : 1;
    appliedAsDesign = model.designsApplied + 1;
    return design;
}

bool StreetDesignCache::ticksChangeNothing (const StreetModel& model)
{
    return ticksInARow >= 2 && model.designsApplied == appliedAsDesign && model.logDistance == logDistance
           && model.nextLogDistance (logOf (street::clampDistance (model.targetDistance))) == model.logDistance;
}
