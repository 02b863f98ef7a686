// Design of the street model's filters and kernels, in double precision; the signal path
// reads the results rounded to float.
#include "StreetConstants.h"
#include "StreetDesignRate.h"
#include "StreetFlutterDesign.h"
#include "StreetModel.h"

#include <algorithm>
#include <complex>

double street::prewarp (double frequencyHz, double sampleRate)
{
    return std::tan (pi * frequencyHz / sampleRate);
}

namespace
{
using street::prewarp;
using street::twoPi;

// 2 pi f / fs, a frequency in radians per sample.
double radiansPerSample (double frequencyHz, double sampleRate)
{
    return twoPi * frequencyHz / sampleRate;
}

// A first-order shelf {b0, b1, a1}: the bilinear transform, prewarped at the corner (k from
// prewarp), of (u s + v wc) / (s + wc), with gain v at 0 Hz and u at the Nyquist frequency.
struct FirstOrderShelf
{
    double b0, b1, a1;
};

FirstOrderShelf bilinearShelf (double k, double lowGain, double highGain)
{
    return { (lowGain * k + highGain) / (k + 1.0), (lowGain * k - highGain) / (k + 1.0), (k - 1.0) / (k + 1.0) };
}

// A low shelf with gainDb at 0 Hz and 0 dB at the Nyquist frequency (its corner prewarped
// to k), rounded for the signal path.
void designLowShelf (float* coefficients, double k, double gainDb)
{
    const FirstOrderShelf shelf = bilinearShelf (k, std::pow (10.0, gainDb / 20.0), 1.0);
    coefficients[0] = (float) shelf.b0;
    coefficients[1] = (float) shelf.b1;
    coefficients[2] = (float) shelf.a1;
}

// Power response of one one-pole air stage (1 - p)^2 / (1 - 2p cos w + p^2).
double onePolePower (double pole, double omega)
{
    return (1.0 - pole) * (1.0 - pole) / (1.0 - 2.0 * pole * std::cos (omega) + pole * pole);
}
} // namespace

StreetDesign StreetModel::designFor (double distance) const
{
    StreetDesign design;
    const StreetTargets& targets = design.targets = computeTargets (distance);
    design.pathDamping[0] = (float) (1.0 - targets.directPole);
    design.pathDamping[1] = (float) (1.0 - targets.groundPole);
    design.pathDamping[2] = (float) (1.0 - targets.wallPole[0]);
    design.pathDamping[3] = (float) (1.0 - targets.wallPole[1]);

    designLowShelf (design.bassShelf, designRate.bassShelfK, targets.bassShelfDb);
    designLowShelf (design.lowMidShelf, designRate.lowMidShelfK, targets.lowMidShelfDb);
    return design;
}

void StreetModel::makeGaussianKernel (std::vector<float>& kernel, double cutoffHz, int halfLength, double sampleRate)
{
    // exp(-t^2 / (2 sigma^2)) answers exp(-(2 pi f)^2 sigma^2 / 2), which is -3 dB at the cutoff.
    const double c = std::sqrt (2.0 * std::log (std::pow (10.0, 0.15)));
    const double sigma = 1.0 / ((cutoffHz / c) * twoPi);
    const double sigmaSquared = sigma * sigma;

    const auto taps = (size_t) (2 * halfLength + 1);
    std::vector<double> weights (taps);
    double sum = 0.0;

    for (int i = -halfLength; i <= halfLength; ++i)
    {
        const double t = i / sampleRate;
        const double w = std::exp ((t * -0.5) * t / sigmaSquared);
        weights[(size_t) (i + halfLength)] = w;
        sum += w;
    }

    kernel.resize (taps);
    for (size_t j = 0; j < taps; ++j)
        kernel[j] = (float) (weights[j] / sum);
}

namespace street
{
namespace
{
// The power gain that one pass must have for a decay of 60 dB in decaySeconds.
double passPowerGain (double loopSeconds, double decaySeconds)
{
    return std::pow (10.0, -6.0 * loopSeconds / decaySeconds);
}

// How far a design may lie from the targets, as ratios of decay times. From 8 kHz up the
// shelf meets the 500 Hz target within 0.2 %; at 4 kHz it is up to 7 % slower where its high
// gain sits on its floor (the longest lines, from 21.8 kHz up); at 0 Hz, below its 1 kHz
// corner, it is up to 23 % slower than the 500 Hz target.
constexpr double decayRatioAt500Hz[2] = { 0.99, 1.01 };
constexpr double decayRatioAt4kHz[2] = { 0.99, 1.1 };
constexpr double longestDecayRatioAtZeroHz = 1.25;
} // namespace

double flutterLoopGain (const FlutterLoopFilter& filter, double frequencyHz, double sampleRate)
{
    const std::complex<double> z1 = std::polar (1.0, -twoPi * frequencyHz / sampleRate);
    const std::complex<double> air = (1.0 - filter.pole) / (1.0 - filter.pole * z1);
    return std::abs (air * air * (filter.b0 + filter.b1 * z1) / (1.0 + filter.a1 * z1));
}

double flutterDecaySeconds (const FlutterLoopFilter& filter, double loopSeconds, double frequencyHz, double sampleRate)
{
    return -3.0 * loopSeconds / std::log10 (flutterLoopGain (filter, frequencyHz, sampleRate));
}

FlutterLoopFilter designFlutterShelf (double loopSeconds, double sampleRate)
{
    const double tau = loopSeconds;
    FlutterLoopFilter f;

    // Air absorption over the distance that sound travels in one pass, in two stages.
    const double p = StreetModel::airAbsorptionPole (speedOfSound * tau, sampleRate);
    f.pole = p;
    const double p500 = onePolePower (p, radiansPerSample (500.0, sampleRate));
    const double p4000 = onePolePower (p, radiansPerSample (4000.0, sampleRate));

    const double k = prewarp (1000.0, sampleRate); // the shelf's corner
    const double t1 = prewarp (500.0, sampleRate);
    const double t2 = prewarp (4000.0, sampleRate);

    const double e500 = passPowerGain (tau, flutterDecaySecondsAt500Hz);
    const double e4000 = passPowerGain (tau, flutterDecaySecondsAt4kHz);

    // The shelf's power response (u^2 t^2 + v^2 K^2) / (t^2 + K^2) must supply E / P^2 at both
    // frequencies: two linear equations in u^2 and v^2.
    const double kSquared = k * k;
    const double t1Squared = t1 * t1;
    const double t2Squared = t2 * t2;
    const double a = e500 / (p500 * p500) * (kSquared + t1Squared);
    const double b = e4000 / (p4000 * p4000) * (t2Squared + kSquared);
    const double den = kSquared * t1Squared - t2Squared * kSquared;
    const double uSquared = (a * kSquared - b * kSquared) / den;
    const double vSquared = (b * t1Squared - a * t2Squared) / den;

    // A negative u^2 means the shelf cannot fall as far as asked: take the floor.
    const double u = std::sqrt (std::max (uSquared, 1e-12));
    const double v = std::sqrt (std::clamp (vSquared, 1e-12, 1.0));
    f.highGain = u;
    f.lowGain = v;

    const FirstOrderShelf shelf = bilinearShelf (k, v, u);
    f.b0 = shelf.b0;
    f.b1 = shelf.b1;
    f.a1 = shelf.a1;
    return f;
}

bool meetsFlutterDecayTargets (const FlutterLoopFilter& f, double loopSeconds, double sampleRate)
{
    if (! (std::isfinite (f.pole) && std::isfinite (f.b0) && std::isfinite (f.b1) && std::abs (f.a1) < 1.0))
        return false;

    // The shelf's gains at 0 Hz and at the Nyquist frequency; the air stages pass 0 Hz and
    // only lower the top, so the loop's longest decay is at 0 Hz.
    const double zeroHzGain = std::abs (f.b0 + f.b1) / (1.0 + f.a1);
    const double nyquistGain = std::abs (f.b0 - f.b1) / (1.0 - f.a1);
    if (! (zeroHzGain < 1.0 && nyquistGain <= zeroHzGain))
        return false;

    const auto within = [&] (double frequencyHz, double target, const double (&ratio)[2]) {
        const double r = flutterDecaySeconds (f, loopSeconds, frequencyHz, sampleRate) / target;
        return r >= ratio[0] && r <= ratio[1];
    };

    if (! within (500.0, flutterDecaySecondsAt500Hz, decayRatioAt500Hz))
        return false;
    if (sampleRate > 8000.0 && ! within (4000.0, flutterDecaySecondsAt4kHz, decayRatioAt4kHz))
        return false;
    return flutterDecaySeconds (f, loopSeconds, 0.0, sampleRate) <= longestDecayRatioAtZeroHz * flutterDecaySecondsAt500Hz;
}
} // namespace street

FlutterLoopFilter StreetModel::designFlutterLoopFilter (double loopSeconds, double sampleRate)
{
    const FlutterLoopFilter shelf = street::designFlutterShelf (loopSeconds, sampleRate);
    if (street::meetsFlutterDecayTargets (shelf, loopSeconds, sampleRate))
        return shelf;

    // At low rates the shelf's frequencies come near the Nyquist frequency (or pass it, and
    // alias) and the solution can miss the targets by far, up to a line that rings for
    // minutes. Such a line takes a flat gain that, with its air stages, meets the 500 Hz
    // target and decays faster above it; the air stages pass 0 Hz, where the gain alone must
    // still decay within the slowest time a design may take.
    FlutterLoopFilter flat;
    flat.pole = shelf.pole;
    const double target500 = std::sqrt (street::passPowerGain (loopSeconds, street::flutterDecaySecondsAt500Hz));
    const double slowestAtZeroHz = std::sqrt (street::passPowerGain (loopSeconds, street::longestDecayRatioAtZeroHz * street::flutterDecaySecondsAt500Hz));
    flat.b0 = std::min (target500 / onePolePower (flat.pole, radiansPerSample (500.0, sampleRate)), slowestAtZeroHz);
    flat.lowGain = flat.b0;
    flat.highGain = flat.b0;
    return flat;
}
