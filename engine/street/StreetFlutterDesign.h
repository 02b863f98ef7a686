#pragma once

// The design of a flutter line's loop filter (two one-pole air stages and a first-order shelf)
// and the decay it must give: sound circulating in a line loses 60 dB in 1.286 s at 500 Hz
// and in 0.556 s at 4 kHz.
#include "StreetRecords.h"

namespace street
{
constexpr double flutterDecaySecondsAt500Hz = 1.286;
constexpr double flutterDecaySecondsAt4kHz = 0.556;

// The magnitude of one pass through a line's loop filter at a frequency.
double flutterLoopGain (const FlutterLoopFilter& filter, double frequencyHz, double sampleRate);

// Seconds for sound circulating in a line of loopSeconds to lose 60 dB at a frequency.
double flutterDecaySeconds (const FlutterLoopFilter& filter, double loopSeconds, double frequencyHz, double sampleRate);

// The shelf solved in closed form so that one pass meets both targets (the high gain floored
// where a first-order shelf cannot fall that far). Its frequencies are only meaningful well
// below the Nyquist frequency: at low rates it can miss the targets by far.
FlutterLoopFilter designFlutterShelf (double loopSeconds, double sampleRate);

// Whether a design is fit for the loop: stable, losing energy at every frequency and no less
// towards the top, within the tolerances below of the 500 Hz target and, where the rate
// carries 4 kHz, of the 4 kHz target, and not much slower at 0 Hz than at 500 Hz.
bool meetsFlutterDecayTargets (const FlutterLoopFilter& filter, double loopSeconds, double sampleRate);
} // namespace street
