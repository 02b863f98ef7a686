#pragma once

// Tests reach the street model's private state through this one friend of StreetModel: the
// signal state, the record every signal path takes (streetfields::signal (model).groundRing is
// the model's pavement rings), and the block loop's own few values.
#include "StreetModel.h"

struct StreetModelTestAccess
{
    static street::SignalState& signal (StreetModel& model) { return model.signal; }
    static const street::SignalState& signal (const StreetModel& model) { return model.signal; }

    static double sampleRate (const StreetModel& model) { return model.sampleRate; }
    static double logDistance (const StreetModel& model) { return model.logDistance; }
    static int controlPhase (const StreetModel& model) { return model.controlPhase; }

    static void applyDesign (StreetModel& model, const StreetDesign& design) { model.applyDesign (design); }
};

namespace streetfields
{
inline street::SignalState& signal (StreetModel& model) { return StreetModelTestAccess::signal (model); }
inline const street::SignalState& signal (const StreetModel& model) { return StreetModelTestAccess::signal (model); }
inline double sampleRate (const StreetModel& model) { return StreetModelTestAccess::sampleRate (model); }
inline double logDistance (const StreetModel& model) { return StreetModelTestAccess::logDistance (model); }
inline int controlPhase (const StreetModel& model) { return StreetModelTestAccess::controlPhase (model); }
} // namespace streetfields
