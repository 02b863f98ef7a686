// The street's geometry for one distance, and the per-distance targets of the signal path.
#include "StreetConstants.h"
#include "StreetDesignRate.h"
#include "StreetModel.h"

#include <algorithm>

namespace
{
// Heights of performer and listener above the pavement: only the difference and the sum
// enter the path lengths, squared in double exactly as written here.
constexpr double heightDifferenceSquared = (1.6 - 1.3) * (1.6 - 1.3);
constexpr double heightSumSquared = (1.6 + 1.3) * (1.6 + 1.3);
static_assert (heightDifferenceSquared == 0.09000000000000002);
static_assert (heightSumSquared == 8.410000000000002);

constexpr double crossingSquared = 64.0;     // 8 m across the street
constexpr double wall1OffsetSquared = 144.0; // the performer's image in wall 1, 12 m across
constexpr double wall2OffsetSquared = 256.0; // and in wall 2, 16 m across on the other side
using street::pi;

// Atmospheric absorption of pure tones after ISO 9613-1 at 20 degrees C (the standard's
// reference temperature, so every power of T/T0 is 1), 70 % relative humidity and the
// reference pressure (the factors pa/pr and T/T0 are 1 and left out).
struct AirAbsorption
{
    AirAbsorption()
    {
        const double temperature = 293.15;
        const double tripleTemperature = 273.16;
        const double c = -6.8346 * std::pow (tripleTemperature / temperature, 1.261) + 4.6151;
        const double saturationPressureRatio = std::pow (10.0, c);
        const double h = 70.0 * saturationPressureRatio; // molar concentration of water vapour, %
        oxygenRelaxationHz = 24.0 + 40400.0 * h * (0.02 + h) / (0.391 + h);
        nitrogenRelaxationHz = 9.0 + 280.0 * h * std::exp (-4.17 * 0.0);
        oxygenFactor = 0.01275 * std::exp (-2239.1 / temperature);
        nitrogenFactor = 0.1068 * std::exp (-3352.0 / temperature);
    }

    // In dB/m.
    double attenuationAt (double frequencyHz) const
    {
        const double fSquared = frequencyHz * frequencyHz;
        const double oxygen = oxygenFactor / (oxygenRelaxationHz + fSquared / oxygenRelaxationHz);
        const double nitrogen = nitrogenFactor / (nitrogenRelaxationHz + fSquared / nitrogenRelaxationHz);
        return 8.686 * fSquared * (1.84e-11 + (oxygen + nitrogen));
    }

    double oxygenRelaxationHz, nitrogenRelaxationHz, oxygenFactor, nitrogenFactor;
};

const AirAbsorption air;

// The air stages are designed at 8 kHz, where the absorption is clearly heard.
constexpr double airDesignHz = 8000.0;
const double airAttenuationDbPerMetre = air.attenuationAt (airDesignHz);

// Loudness correction in dB at 8 * 10^(k / 31) m, k = 0 to 31.
constexpr double loudnessTableDb[32] = {
    -2.16, -1.32, -0.51, 0.28, 1.06, 1.82, 2.57, 3.31,
    4.03, 4.64, 5.37, 6.02, 6.6, 7.1, 7.6, 8.17,
    8.8, 9.54, 10.18, 10.9, 11.58, 12.17, 12.76, 13.4,
    13.97, 14.43, 14.9, 15.43, 15.96, 16.45, 16.94, 17.43
};
} // namespace

namespace
{
// The geometry of a distance within 8 to 80 m.
StreetGeometry geometryAt (double dc)
{
    const double s = dc * dc;
    const double x = std::sqrt (std::max (s - crossingSquared, 0.0)); // offset along the street

    StreetGeometry g;
    g.direct = std::sqrt (s + heightDifferenceSquared);
    g.ground = std::sqrt (s + heightSumSquared);
    g.wall1 = std::sqrt (x * x + wall1OffsetSquared + heightDifferenceSquared);
    g.angle1 = std::atan2 (-12.0, x);
    g.wall2 = std::sqrt (x * x + wall2OffsetSquared + heightDifferenceSquared);
    g.angle2 = std::atan2 (16.0, x);
    return g;
}
} // namespace

StreetGeometry StreetModel::computeGeometry (double distance)
{
    return geometryAt (street::clampDistance (distance));
}

street::DesignRate street::designRateFor (double sampleRate)
{
    DesignRate rate;
    rate.sampleRate = sampleRate;
    if (sampleRate < 2.0 * airDesignHz)
        rate.airNyquistAttenuation = air.attenuationAt (0.5 * sampleRate);
    else
        rate.airCosOmega = std::cos (street::twoPi * airDesignHz / sampleRate);
    rate.bassShelfK = prewarp (73.0, sampleRate);
    rate.lowMidShelfK = prewarp (399.0, sampleRate);
    return rate;
}

double street::airStagePole (double pathMetres, const DesignRate& rate)
{
    // Below 16 kHz, 8 kHz lies above the Nyquist frequency and would alias onto a low
    // frequency, where the stage would take off the whole 8 kHz absorption: next to 8000 / n
    // Hz it would silence the path. There the stage takes off the absorption of the highest
    // frequency the rate carries, at that frequency.
    if (rate.sampleRate < 2.0 * airDesignHz)
    {
        const double nyquistMagnitude = std::pow (10.0, -rate.airNyquistAttenuation * pathMetres / 40.0);
        // A one-pole's magnitude at the Nyquist frequency is (1 - p) / (1 + p).
        return nyquistMagnitude < 1.0 ? (1.0 - nyquistMagnitude) / (1.0 + nyquistMagnitude) : 0.0;
    }

    // Each of the two stages in series takes half the path's absorption (in dB) at 8 kHz.
    const double stageMagnitude = std::pow (10.0, -airAttenuationDbPerMetre * pathMetres / 40.0);
    if (stageMagnitude >= 1.0)
        return 0.0;

    // The root inside the unit circle of (1 - G) p^2 - 2 (1 - G cos w) p + (1 - G) = 0, which
    // makes the one-pole's power response at 8 kHz equal to G.
    const double powerGain = stageMagnitude * stageMagnitude;
    const double b = 1.0 - powerGain * rate.airCosOmega;
    const double a = 1.0 - powerGain;
    const double pole = (b - std::sqrt (std::max (b * b - a * a, 0.0))) / a;
    // The root reaches 1 only where nothing is left to model (G = 0, a path of many km).
    return pole < 1.0 ? pole : 0.0;
}

double StreetModel::airAbsorptionPole (double pathMetres, double sampleRate)
{
    return street::airStagePole (pathMetres, street::designRateFor (sampleRate));
}

namespace
{
// The geometry at 8 m, the reference of every level ratio: computed once, as the block loop
// asks for targets every 32 samples.
const StreetGeometry nearestGeometry = StreetModel::computeGeometry (street::minDistance);
} // namespace

StreetTargets StreetModel::computeTargets (double distance) const
{
    const double fs = sampleRate;
    const double c = street::speedOfSound;
    const double dc = street::clampDistance (distance);
    const StreetGeometry g = geometryAt (dc);
    const StreetGeometry& g8 = nearestGeometry;

    StreetTargets t;
    t.directGain = (float) (g8.direct / g.direct);
    t.width = (float) (8.0 / dc);
    t.groundGain = (float) (0.5 * g8.direct / g.ground);
    // The pavement kernel already delays the reflection by its half length.
    t.groundDelay = (float) std::max ((g.ground - g.direct) * fs / c - signal.groundKernelHalf, 1.0);

    // Smoothstep in octaves: sharp wall echoes up to 25 m, fully blurred from 50 m.
    const double u = std::clamp (std::log (dc / 25.0) / std::log (2.0), 0.0, 1.0);
    const double blur = (3.0 - 2.0 * u) * (u * u);
    t.blur = (float) blur;

    const double wallNumerator = (0.8 - 0.4 * blur) * g8.direct;
    const double wallPath[2] = { g.wall1, g.wall2 };
    const double wallAngle[2] = { g.angle1, g.angle2 };

    for (int k = 0; k < 2; ++k)
    {
        t.wallGain[k] = (float) (wallNumerator / wallPath[k]);
        t.wallDelay[k] = (float) std::max ((wallPath[k] - g.direct) * fs / c, 1.0);
        // Constant-power pan: -pi/2 is hard left, 0 the centre, +pi/2 hard right.
        const double theta = (wallAngle[k] / (pi / 2.0) + 1.0) * 0.25 * pi;
        t.wallLeft[k] = (float) std::cos (theta);
        t.wallRight[k] = (float) std::sin (theta);
        t.wallPole[k] = street::airStagePole (wallPath[k], designRate);
    }

    t.directPole = street::airStagePole (g.direct, designRate);
    t.groundPole = street::airStagePole (g.ground, designRate);

    // -6 dB at 8 m, 3 dB more for every doubling of the distance, on the stored direct gain.
    t.flutterSend = (float) (std::pow (10.0, -(6.0 - 3.0 * std::log2 (dc / 8.0)) / 20.0) * (double) t.directGain * 6.046704);

    const double spreadingLossDb = 20.0 * std::log10 (g.direct / g8.direct);
    t.bassShelfDb = -0.283 * spreadingLossDb;
    t.lowMidShelfDb = -0.288 * spreadingLossDb;

    // The loudness table is evenly spaced in log distance; at exactly 80 m the index is 30
    // with t = 1. The comparison also keeps a value that is not a number off the table.
    const double position = std::log (dc / 8.0) / std::log (10.0) * 31.0;
    const int index = position > 0.0 ? (int) std::min (position, 30.0) : 0;
    const double fraction = position - index;
    const double loudnessDb = (1.0 - fraction) * loudnessTableDb[index] + fraction * loudnessTableDb[index + 1];
    t.outputGain = (float) std::pow (10.0, loudnessDb / 20.0);
    return t;
}
