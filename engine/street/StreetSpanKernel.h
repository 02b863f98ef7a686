#pragma once

// The vector kernels' view of the street model: raw pointers into one model's fields, so
// that the kernels' translation units (built with their own instruction-set flags) need
// neither StreetModel.h nor any standard container, whose inline code they could otherwise
// emit with those flags for the whole program to link against.
#include "StreetRecords.h"

#include <cstdint>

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

    const StreetTargets* previous;
    const StreetTargets* current;
    const float* pathDamping;
    const float* bassShelf;
    const float* lowMidShelf;

    float* directState;
    float* groundState;
    float* wallState;
    float* bassShelfX1;
    float* lowMidShelfX1;
    float* bassShelfY1;
    float* lowMidShelfY1;

    const float* groundKernel;
    float* groundKernelHistory[2];
    int* groundKernelPos;
    int groundKernelTaps;
    float* groundRing[2];
    int groundMask;

    const float* echoKernel;
    float* echoKernelHistory;
    int* echoKernelPos;
    int echoKernelTaps;
    int echoKernelHalf;
    float* echoRing;
    float* echoBlurRing;
    int echoMask;
    uint32_t* ringWritePos;

    float* flutterLine[8];
    const int* flutterLength;
    const float* flutterDamping;
    const float* flutterB0;
    const float* flutterB1;
    const float* flutterA1;
    const float* flutterIn;
    const float* flutterOutL;
    const float* flutterOutR;
    FlutterLineState* flutterState;
    int flutterMask;
    uint32_t* flutterWritePos;
};

// Renders one span exactly as StreetModel::processSample would, sample by sample. The caller
// guarantees what lets a span's ring writes run ahead of its reads (StreetFastPath.cpp).
using StreetSpanKernel = void (*) (const StreetSpan&);

namespace street
{
void processSpanSse2 (const StreetSpan&);
void processSpanAvx2 (const StreetSpan&);
} // namespace street
