// Design of the street model's filters and kernels, in double precision; the signal path
// reads the results rounded to float.
#include "StreetConstants.h"
#include "StreetModel.h"

#include <algorithm>

namespace
{
constexpr double twoPi = 6.283185307179586;

// A first-order low shelf {b0, b1, a1}: the bilinear transform, prewarped at the corner, of
// (s + G wc) / (s + wc), with gain G at 0 Hz and 1 at the Nyquist frequency.
void designLowShelf (float* coefficients, double k, double gainDb)
{
    const double gain = std::pow (10.0, gainDb / 20.0);
    coefficients[0] = (float) ((gain * k + 1.0) / (k + 1.0));
    coefficients[1] = (float) ((gain * k - 1.0) / (k + 1.0));
    coefficients[2] = (float) ((k - 1.0) / (k + 1.0));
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

    designLowShelf (design.bassShelf, std::tan (229.3362637120549 / sampleRate), targets.bassShelfDb);      // pi 73 / fs
    designLowShelf (design.lowMidShelf, std::tan (1253.4954687823274 / sampleRate), targets.lowMidShelfDb); // pi 399 / fs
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

FlutterLoopFilter StreetModel::designFlutterLoopFilter (double loopSeconds, double sampleRate)
{
    const double tau = loopSeconds;
    FlutterLoopFilter f;

    // Air absorption over the distance that sound travels in one pass, in two stages.
    const double p = airAbsorptionPole (street::speedOfSound * tau, sampleRate);
    f.pole = p;
    const double p500 = onePolePower (p, 3141.592653589793 / sampleRate);    // 2 pi 500 / fs
    const double p4000 = onePolePower (p, 25132.741228718343 / sampleRate);  // 2 pi 4000 / fs

    const double k = std::tan (3141.592653589793 / sampleRate);   // shelf corner at 1 kHz
    const double t1 = std::tan (1570.7963267948965 / sampleRate); // pi 500 / fs
    const double t2 = std::tan (12566.370614359172 / sampleRate); // pi 4000 / fs

    // One pass loses 60 dB over 1.286 s at 500 Hz and over 0.556 s at 4 kHz.
    const double e500 = std::pow (10.0, -6.0 * tau / 1.286);
    const double e4000 = std::pow (10.0, -6.0 * tau / 0.556);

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

    // Bilinear transform, prewarped at 1 kHz, of (u s + v wc) / (s + wc).
    f.a1 = (k - 1.0) / (k + 1.0);
    f.b0 = (v * k + u) / (k + 1.0);
    f.b1 = (v * k - u) / (k + 1.0);

    // At rates below about 9.2 kHz the design frequencies come near the Nyquist frequency and
    // the solution can reach a gain of 1, turn unstable (|a1| >= 1) or not be a number; the
    // loop would then ring on or grow without bound. Such a line takes a flat gain that meets
    // the 500 Hz decay without the air stages' help instead, which can only decay faster.
    const bool decays = std::isfinite (f.b0) && std::isfinite (f.b1) && std::abs (f.a1) < 1.0 && u < 1.0 && v < 1.0;
    if (! decays)
    {
        const double flatGain = std::sqrt (e500);
        f.b0 = flatGain;
        f.b1 = 0.0;
        f.a1 = 0.0;
        f.lowGain = flatGain;
        f.highGain = flatGain;
    }
    return f;
}
