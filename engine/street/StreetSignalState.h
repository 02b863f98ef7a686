#pragma once

// The street model's signal state: everything the signal path reads and writes from sample to
// sample, in one plain record that the scalar model and the span kernels take by reference.
// The model holds it as one member; prepare sizes it, reset clears its memories, a control
// tick writes its targets and coefficients.
#include "StreetConstants.h"
#include "StreetRecords.h"

#include <cstdint>
#include <vector>

namespace street
{
struct SignalState
{
    // The targets at the start and at the end of the running control period.
    StreetTargets previous;
    StreetTargets current;

    // Coefficients of the running control period.
    float pathDamping[4] = { 1.0f, 1.0f, 1.0f, 1.0f }; // direct, pavement, wall 1, wall 2
    float bassShelf[3] = { 1.0f, 0.0f, 0.0f };         // b0, b1, a1
    float lowMidShelf[3] = { 1.0f, 0.0f, 0.0f };

    // Filter memories.
    float directState[4] = {}; // left stage 1, left stage 2, right stage 1, right stage 2
    float groundState[4] = {};
    float wallState[4] = {}; // wall 1 stage 1, wall 1 stage 2, wall 2 stage 1, wall 2 stage 2
    float bassShelfX1[2] = {};
    float lowMidShelfX1[2] = {};
    float bassShelfY1[2] = {};
    float lowMidShelfY1[2] = {};

    // The pavement reflection: its Gaussian kernel over left and right histories, then its
    // two delay rings.
    std::vector<float> groundKernel;
    std::vector<float> groundKernelHistory[2];
    int groundKernelPos = 0;
    int groundKernelHalf = 1;
    std::vector<std::vector<float>> groundRing;

    // The wall echoes: the mid signal's kernel and history, the sharp and the blurred ring.
    std::vector<float> echoKernel;
    std::vector<float> echoKernelHistory;
    int echoKernelPos = 0;
    int echoKernelHalf = 1;
    std::vector<float> echoRing;
    std::vector<float> echoBlurRing;

    int groundMask = 0;
    int echoMask = 0;
    uint32_t ringWritePos = 0; // shared by the four rings

    // The flutter network's eight lines, their loop filters, gains and memories.
    std::vector<float> flutterLine[numFlutterLines];
    int flutterLength[numFlutterLines] = {};
    float flutterDamping[numFlutterLines] = {};
    float flutterB0[numFlutterLines] = {};
    float flutterB1[numFlutterLines] = {};
    float flutterA1[numFlutterLines] = {};
    float flutterIn[numFlutterLines] = {};
    float flutterOutL[numFlutterLines] = {};
    float flutterOutR[numFlutterLines] = {};
    FlutterLineState flutterState[numFlutterLines];
    int flutterMask = 0;
    uint32_t flutterWritePos = 0;
};
} // namespace street
