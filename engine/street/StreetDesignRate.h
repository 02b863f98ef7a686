#pragma once

// What the per-distance design takes from the sample rate alone: worked out once, when the
// model is prepared, instead of at every control tick while the distance glides. Each value
// is the very expression the design used to evaluate per tick, so the design's bits stay.
namespace street
{
struct DesignRate
{
    double sampleRate = 0.0;
    double airNyquistAttenuation = 0.0; // dB/m at the Nyquist frequency (rates below 16 kHz)
    double airCosOmega = 0.0;           // cos of the air stages' design frequency, from 16 kHz up
    double bassShelfK = 0.0;            // the 73 Hz shelf's prewarped corner
    double lowMidShelfK = 0.0;          // the 399 Hz shelf's prewarped corner
};

DesignRate designRateFor (double sampleRate);

// tan (pi f / fs): a frequency prewarped for the bilinear transform.
double prewarp (double frequencyHz, double sampleRate);

// The pole of one of the two air stages of a path (StreetModel::airAbsorptionPole).
double airStagePole (double pathMetres, const DesignRate& rate);
} // namespace street
