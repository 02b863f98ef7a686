// The street model at low sample rates: every whole rate from the lowest the model runs at
// up to 16 kHz, where the design frequencies of the flutter lines and the air absorption
// come near the Nyquist frequency or pass it. Each line must still decay as designed, the
// level must follow the neighbouring rates, and from 16 kHz up the designs are those of the
// closed-form rule, bit for bit.
#include "StreetFlutterDesign.h"
#include "StreetRateMeasures.h"
#include "StreetTestSupport.h"

#include <complex>
#include <cstring>
#include <sstream>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int lowestRate = (int) StreetModel::lowestSampleRate;
constexpr int closedFormFromRate = 16000;

// The lines' lengths as prepare sets them: near one, two and three round trips across the
// street (28 m at 343.2 m/s).
int flutterLengthSamples (int line, double sampleRate)
{
    constexpr double ratio[StreetModel::numFlutterLines] = { 0.977, 1.000, 1.013, 1.029, 1.988, 2.017, 2.991, 3.034 };
    return (int) std::max (1L, std::lround (ratio[line] * 0.08158508158508158 * sampleRate));
}

// Seconds for a line to lose 60 dB at a frequency, from the coefficients rounded to float
// as the signal path runs them: two one-pole air stages, then the first-order shelf.
double decaySeconds (const FlutterLoopFilter& f, int lengthSamples, double hz, double sampleRate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / sampleRate);
    const double damping = (float) (1.0 - f.pole);
    const auto air = damping / (1.0 - (1.0 - damping) * z1);
    const auto shelf = ((double) (float) f.b0 + (double) (float) f.b1 * z1) / (1.0 + (double) (float) f.a1 * z1);
    return -60.0 / (20.0 * std::log10 (std::abs (air * air * shelf))) * lengthSamples / sampleRate;
}

// A list of failures that prints the first few and how many there were.
struct Failures
{
    std::ostringstream text;
    int count = 0;

    template <typename... Parts>
    void add (const Parts&... parts)
    {
        if (++count <= 12)
            ((text << parts), ...) << "\n";
    }
};

std::ostream& operator<< (std::ostream& out, const Failures& failures)
{
    return out << failures.count << " failures, the first:\n"
               << failures.text.str();
}

bool sameBits (const FlutterLoopFilter& a, const FlutterLoopFilter& b)
{
    return std::memcmp (&a, &b, sizeof (FlutterLoopFilter)) == 0;
}
} // namespace

TEST (StreetLowRates, EveryFlutterLineDecaysAsDesignedAtEveryWholeRate)
{
    // 60 dB in 1.286 s at 500 Hz (within 1 %); in 0.556 s at 4 kHz where the rate carries it
    // (up to 10 % slower, where a first-order shelf cannot fall that far); and nowhere in the
    // band slower than 1.25 times the 500 Hz target, so that the 3 s tail falls by 60 dB.
    Failures failures;
    for (int rate = lowestRate; rate <= closedFormFromRate; ++rate)
    {
        const double fs = rate;
        for (int line = 0; line < StreetModel::numFlutterLines; ++line)
        {
            const int length = flutterLengthSamples (line, fs);
            const FlutterLoopFilter f = StreetModel::designFlutterLoopFilter ((double) length / fs, fs);

            const double at500Hz = decaySeconds (f, length, 500.0, fs) / street::flutterDecaySecondsAt500Hz;
            if (! (std::abs (at500Hz - 1.0) <= 0.01))
                failures.add (rate, " Hz line ", line, ": ", at500Hz, " times the 500 Hz target");

            const double at4kHz = fs > 8000.0 ? decaySeconds (f, length, 4000.0, fs) / street::flutterDecaySecondsAt4kHz : 1.0;
            if (! (at4kHz >= 0.99 && at4kHz <= 1.1))
                failures.add (rate, " Hz line ", line, ": ", at4kHz, " times the 4 kHz target");

            double longest = 0.0;
            for (int step = 0; step <= 64; ++step)
            {
                const double seconds = decaySeconds (f, length, fs / 2.0 * step / 64.0, fs);
                longest = seconds > 0.0 ? std::max (longest, seconds) : INFINITY; // a gain of 1 or more never decays
            }
            if (! (longest <= 1.25 * street::flutterDecaySecondsAt500Hz))
                failures.add (rate, " Hz line ", line, ": decays in ", longest, " s at its slowest");
        }
    }
    EXPECT_EQ (failures.count, 0) << failures;
}

TEST (StreetLowRates, AirAbsorptionLevelFollowsTheRateBelow)
{
    // The white-noise power gain of a path's two air stages, (1 - p)(1 + p^2) / (1 + p)^3,
    // moves by a small step from one whole rate to the next, on into the rates where 8 kHz
    // is designed at 8 kHz.
    const double distances[] = { 8.0, 80.0 };
    const auto levelDb = [] (double pole) { return 10.0 * std::log10 ((1.0 - pole) * (1.0 + pole * pole) / std::pow (1.0 + pole, 3.0)); };

    Failures failures;
    double previous[2][4] = {};
    for (int rate = lowestRate; rate <= closedFormFromRate + 100; ++rate)
        for (int d = 0; d < 2; ++d)
        {
            const StreetGeometry g = StreetModel::computeGeometry (distances[d]);
            const double paths[4] = { g.direct, g.ground, g.wall1, g.wall2 };
            for (int path = 0; path < 4; ++path)
            {
                const double level = levelDb (StreetModel::airAbsorptionPole (paths[path], rate));
                if (rate > lowestRate && ! (std::abs (level - previous[d][path]) <= 0.02))
                    failures.add (rate, " Hz, path ", path, " at ", distances[d], " m: ", previous[d][path], " dB, then ", level, " dB");
                previous[d][path] = level;
            }
        }
    EXPECT_EQ (failures.count, 0) << failures;
}

TEST (StreetLowRates, FromSixteenKilohertzUpTheLinesKeepTheClosedFormDesign)
{
    // Every whole rate up to 17 kHz, then a spread of rates to the highest, and the rates
    // hosts offer.
    std::vector<double> rates;
    for (int rate = closedFormFromRate; rate <= 17000; ++rate)
        rates.push_back (rate);
    for (double rate = 17000.0; rate <= StreetModel::highestSampleRate; rate += 1009.0)
        rates.push_back (rate);
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 })
        rates.push_back (rate);

    Failures failures;
    for (double fs : rates)
        for (int line = 0; line < StreetModel::numFlutterLines; ++line)
        {
            const double loopSeconds = (double) flutterLengthSamples (line, fs) / fs;
            if (! sameBits (StreetModel::designFlutterLoopFilter (loopSeconds, fs), street::designFlutterShelf (loopSeconds, fs)))
                failures.add (fs, " Hz line ", line);
        }
    EXPECT_EQ (failures.count, 0) << failures;
}

namespace
{
struct RenderRow
{
    const char* name;
    double sampleRate;
};

void PrintTo (const RenderRow& row, std::ostream* out)
{
    *out << row.name;
}

const RenderRow renderRows[] = {
    { "lowest_1000Hz", 1000.0 },
    { "2000Hz_where_8kHz_aliases_onto_0Hz", 2000.0 },
    { "2265Hz_a_line_rang_on", 2265.0 },
    { "2549Hz_lost_a_dB_a_second", 2549.0 },
    { "2773Hz", 2773.0 },
    { "3310Hz", 3310.0 },
    { "3390Hz", 3390.0 },
    { "3999Hz_beside_8000_over_2", 3999.0 },
    { "4535Hz", 4535.0 },
    { "4643Hz", 4643.0 },
    { "7999Hz_beside_8000", 7999.0 },
    { "8001Hz_beside_8000", 8001.0 },
    { "11025Hz", 11025.0 },
    { "15999Hz_below_the_closed_form", 15999.0 },
};
} // namespace

class StreetLowRateRender : public ::testing::TestWithParam<RenderRow>
{
protected:
    StreetModel model;
};

TEST_P (StreetLowRateRender, AnImpulseFalls60dBWithinTheTail)
{
    const double fs = GetParam().sampleRate;
    for (double distance : { 8.0, 16.0, 40.0, 80.0 })
        EXPECT_LE (streetscan::impulseTailDb (model, fs, distance), -60.0) << distance << " m";
}

TEST_P (StreetLowRateRender, NoiseComesOutAtTheLevelOfTheNeighbouringRates)
{
    const double fs = GetParam().sampleRate;
    for (double distance : { 16.0, 80.0 })
    {
        SCOPED_TRACE (std::to_string (distance) + " m");
        const double level = streetscan::noiseLevelDb (model, fs, distance);
        EXPECT_GT (level, -20.0);
        for (double neighbour : { fs - 1.0, fs + 1.0 })
            if (neighbour >= StreetModel::lowestSampleRate)
                EXPECT_NEAR (streetscan::noiseLevelDb (model, neighbour, distance), level, 1.0) << neighbour << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, StreetLowRateRender, ::testing::ValuesIn (renderRows), [] (const auto& info) { return std::string (info.param.name); });
