#pragma once

// The vector kernels' view of the street model: raw pointers into one model's fields, so
// that the kernels' translation units (built with their own instruction-set flags) need
// neither StreetModel.h nor any standard container, whose inline code they could otherwise
// emit with those flags for the whole program to link against.
#include "StreetRecords.h"

#include <cstdint>

// Rows of samples held by the model in containers, as plain pointers.
template <int N>
struct StreetRows
{
    float* row[N];
    float* operator[] (int i) const { return row[i]; }
};

// The model's fields that a span reads and writes, one line each: the field's type in the
// span, its name, and how it is taken from a StreetModel `model`. A new field of the signal
// path is one more line here; the span's members and the view that fills them
// (StreetFastPath.cpp) are made from this list.
#define STREET_SPAN_MODEL_FIELDS(FIELD)                                                     \
    FIELD (const StreetTargets*, previous, &model.previous)                                \
    FIELD (const StreetTargets*, current, &model.current)                                  \
    FIELD (const float*, pathDamping, model.pathDamping)                                   \
    FIELD (const float*, bassShelf, model.bassShelf)                                       \
    FIELD (const float*, lowMidShelf, model.lowMidShelf)                                   \
    FIELD (float*, directState, model.directState)                                         \
    FIELD (float*, groundState, model.groundState)                                         \
    FIELD (float*, wallState, model.wallState)                                             \
    FIELD (float*, bassShelfX1, model.bassShelfX1)                                         \
    FIELD (float*, lowMidShelfX1, model.lowMidShelfX1)                                     \
    FIELD (float*, bassShelfY1, model.bassShelfY1)                                         \
    FIELD (float*, lowMidShelfY1, model.lowMidShelfY1)                                     \
    FIELD (const float*, groundKernel, model.groundKernel.data())                          \
    FIELD (StreetRows<2>, groundKernelHistory, rowsOf<2> (model.groundKernelHistory))      \
    FIELD (int*, groundKernelPos, &model.groundKernelPos)                                  \
    FIELD (int, groundKernelTaps, (int) model.groundKernel.size())                         \
    FIELD (StreetRows<2>, groundRing, rowsOf<2> (model.groundRing.data()))                 \
    FIELD (int, groundMask, model.groundMask)                                              \
    FIELD (const float*, echoKernel, model.echoKernel.data())                              \
    FIELD (float*, echoKernelHistory, model.echoKernelHistory.data())                      \
    FIELD (int*, echoKernelPos, &model.echoKernelPos)                                      \
    FIELD (int, echoKernelTaps, (int) model.echoKernel.size())                             \
    FIELD (int, echoKernelHalf, model.echoKernelHalf)                                      \
    FIELD (float*, echoRing, model.echoRing.data())                                        \
    FIELD (float*, echoBlurRing, model.echoBlurRing.data())                                \
    FIELD (int, echoMask, model.echoMask)                                                  \
    FIELD (uint32_t*, ringWritePos, &model.ringWritePos)                                   \
    FIELD (StreetRows<8>, flutterLine, rowsOf<8> (model.flutterLine))                      \
    FIELD (const int*, flutterLength, model.flutterLength)                                 \
    FIELD (const float*, flutterDamping, model.flutterDamping)                             \
    FIELD (const float*, flutterB0, model.flutterB0)                                       \
    FIELD (const float*, flutterB1, model.flutterB1)                                       \
    FIELD (const float*, flutterA1, model.flutterA1)                                       \
    FIELD (const float*, flutterIn, model.flutterIn)                                       \
    FIELD (const float*, flutterOutL, model.flutterOutL)                                   \
    FIELD (const float*, flutterOutR, model.flutterOutR)                                   \
    FIELD (FlutterLineState*, flutterState, model.flutterState)                            \
    FIELD (int, flutterMask, model.flutterMask)                                            \
    FIELD (uint32_t*, flutterWritePos, &model.flutterWritePos)

// Everything one span of samples reads and writes: the model's fields, pointed to, and the
// block's channels. A span lies within one control period, or runs on over the next ones
// where their ticks change nothing; it holds at most maxSamples.
struct StreetSpan
{
    static constexpr int maxSamples = 128;    // four control periods
    static constexpr int maxKernelTaps = 255; // longer kernels (rates above ~640 kHz) run the scalar model

    // The block: input and output at the span's first sample (input may equal output).
    const float* inLeft;
    const float* inRight;
    float* outLeft;
    float* outRight;
    int numSamples;   // 1 to maxSamples
    int controlPhase; // samples of the control period before the span
    // How many samples the pavement rings may be written ahead of their reads: a longer span
    // writes and reads them in runs of at most this many.
    int groundWriteAhead;

#define STREET_SPAN_MEMBER(type, name, fromModel) type name;
    STREET_SPAN_MODEL_FIELDS (STREET_SPAN_MEMBER)
#undef STREET_SPAN_MEMBER
};

// Renders one span exactly as StreetModel::processSample would, sample by sample. The caller
// guarantees what lets a span's ring writes run ahead of its reads (StreetFastPath.cpp).
using StreetSpanKernel = void (*) (const StreetSpan&);

namespace street
{
void processSpanSse2 (const StreetSpan&);
void processSpanAvx2 (const StreetSpan&);
} // namespace street
