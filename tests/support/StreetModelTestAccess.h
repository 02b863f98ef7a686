/*
 * Lists each private field of the model once, as an X-macro, and expands that list twice. The
 * first expansion gives static accessors inside StreetModelTestAccess, which reach the members
 * directly. The second gives free functions in streetfields that forward to those accessors, so a
 * test names a field without naming the struct. applyDesign and the span kernel counter read go
 * through the same two layers.
 */
#pragma once

// Tests reach the street model's private state through this friend of StreetModel, one
// accessor per field: streetfields::groundRing (model) is the model's groundRing.
#include "StreetModel.h"

// Each entry must match a StreetModel member name exactly, or the expansions below fail to
// compile.
#define STREET_MODEL_TEST_FIELDS(FIELD) \
    FIELD (sampleRate) \
    FIELD (targetDistance) \
    FIELD (logDistance) \
    FIELD (glideStep) \
    FIELD (previous) \
    FIELD (current) \
    FIELD (controlPhase) \
    FIELD (designsApplied) \
    FIELD (pathDamping) \
    FIELD (bassShelf) \
    FIELD (lowMidShelf) \
    FIELD (directState) \
    FIELD (groundState) \
    FIELD (wallState) \
    FIELD (bassShelfX1) \
    FIELD (lowMidShelfX1) \
    FIELD (bassShelfY1) \
    FIELD (lowMidShelfY1) \
    FIELD (groundKernel) \
    FIELD (groundKernelHistory) \
    FIELD (groundKernelPos) \
    FIELD (groundKernelHalf) \
    FIELD (groundRing) \
    FIELD (echoKernel) \
    FIELD (echoKernelHistory) \
    FIELD (echoKernelPos) \
    FIELD (echoKernelHalf) \
    FIELD (echoRing) \
    FIELD (echoBlurRing) \
    FIELD (groundMask) \
    FIELD (echoMask) \
    FIELD (ringWritePos) \
    FIELD (flutterLine) \
    FIELD (flutterLength) \
    FIELD (flutterDamping) \
    FIELD (flutterB0) \
    FIELD (flutterB1) \
    FIELD (flutterA1) \
    FIELD (flutterIn) \
    FIELD (flutterOutL) \
    FIELD (flutterOutR) \
    FIELD (flutterState) \
    FIELD (flutterMask) \
    FIELD (flutterWritePos) \
    FIELD (fastPath)

struct StreetModelTestAccess
{
// Each field gets a mutable and a const overload. Returning auto& lets tests write state directly,
// as when they overwrite flutterDamping or flutterLine.
#define STREET_MODEL_TEST_ACCESSOR(name)                                      \
    static auto& name (StreetModel& model) { return model.name; }             \
    static const auto& name (const StreetModel& model) { return model.name; }
    STREET_MODEL_TEST_FIELDS (STREET_MODEL_TEST_ACCESSOR)
#undef STREET_MODEL_TEST_ACCESSOR

    static void applyDesign (StreetModel& model, const StreetDesign& design) { model.applyDesign (design); }
};

namespace streetfields
{
// These are plain functions outside the struct, so each must call the struct's accessor rather
// than touching model.name itself.
#define STREET_MODEL_TEST_FIELD(name)                                                                    \
    inline auto& name (StreetModel& model) { return StreetModelTestAccess::name (model); }             \
    inline const auto& name (const StreetModel& model) { return StreetModelTestAccess::name (model); }
STREET_MODEL_TEST_FIELDS (STREET_MODEL_TEST_FIELD)
#undef STREET_MODEL_TEST_FIELD

// Samples that went through a set's span kernel.
inline uint64_t samplesThroughSpanKernel (const StreetModel& model, street::InstructionSet set)
{
    // Casts the set to int to pick its entry in fastPath's per-set counters, reading through the
    // const accessor.
    return fastPath (model).samplesThroughSpanKernel[(int) set];
}
} // namespace streetfields
