#pragma once

// The plain records that the street model's design functions pass around.

// Sound paths from the performer on the far pavement to the listener, for one distance.
// Every field is always written by StreetModel::computeGeometry, so there are no defaults.
struct StreetGeometry
{
    double direct; // m, the straight line
    double ground; // m, the reflection off the pavement
    double wall1;  // m, echo off the wall whose image lies 12 m across
    double wall2;  // m, echo off the wall whose image lies 16 m across, on the other side
    double angle1; // rad, arrival of the wall 1 echo: -pi/2 at 8 m, towards 0 further away
    double angle2; // rad, arrival of the wall 2 echo: +pi/2 at 8 m, towards 0 further away
};

// What the signal path needs for one distance. The float fields are interpolated sample by
// sample; the doubles feed the filter design at each control tick, unrounded.
struct StreetTargets
{
    float directGain = 1.0f;
    float width = 1.0f;          // scale of the input's side signal
    float groundGain = 0.0f;
    float groundDelay = 1.0f;    // samples, read delay of the pavement ring
    float wallGain[2] = { 0.0f, 0.0f };
    float wallDelay[2] = { 1.0f, 1.0f }; // samples behind the direct sound
    float wallLeft[2] = { 0.0f, 0.0f };
    float wallRight[2] = { 0.0f, 0.0f };
    float blur = 0.0f;           // 0 sharp wall echoes, 1 fully blurred
    float flutterSend = 0.0f;
    float outputGain = 1.0f;     // loudness correction
    double directPole = 0.0;
    double groundPole = 0.0;
    double wallPole[2] = { 0.0, 0.0 };
    double bassShelfDb = 0.0;    // 73 Hz low shelf
    double lowMidShelfDb = 0.0;  // 399 Hz low shelf
};

// Everything a control tick sets for one distance: the targets and the filter coefficients
// the signal path reads from them.
struct StreetDesign
{
    StreetTargets targets;
    float pathDamping[4] = { 1.0f, 1.0f, 1.0f, 1.0f }; // direct, pavement, wall 1, wall 2
    float bassShelf[3] = { 1.0f, 0.0f, 0.0f };         // b0, b1, a1
    float lowMidShelf[3] = { 1.0f, 0.0f, 0.0f };
};

// The loop filter of one flutter line: two equal one-pole air stages and a first-order shelf.
// The defaults pass the signal unchanged.
struct FlutterLoopFilter
{
    double pole = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double lowGain = 1.0;  // shelf gain at 0 Hz
    double highGain = 1.0; // shelf gain at the Nyquist frequency
};

// The filter memories of one flutter line.
struct FlutterLineState
{
    float lp1 = 0.0f; // first air stage
    float lp2 = 0.0f; // second air stage
    float x1 = 0.0f;  // previous shelf input (the previous lp2)
    float y1 = 0.0f;  // previous shelf output
};
