// street-rate-scan: renders the street model at every whole sample rate of a range and names
// the rates where an impulse has not fallen by 60 dB at the end of the render tool's 3 s
// tail, at any of four distances, and where the level of white noise jumps by more than
// 1 dB from the rate below. Exits 1 when it finds any.
//
//     street-rate-scan [lowest Hz] [highest Hz]     (1000 and 16000 by default)
#include "StreetRateMeasures.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr double scanDistancesMetres[] = { 8.0, 16.0, 40.0, 80.0 };
constexpr double levelDistanceMetres = 16.0; // the plug-in's default
constexpr double decayDb = -60.0;
constexpr double levelStepDb = 1.0;

// Collects rates into runs "a-b" for a short report.
struct RateRuns
{
    std::string text;
    int count = 0, runStart = -1, runEnd = -1;

    void add (int rate)
    {
        ++count;
        if (rate != runEnd + 1)
            flush(), runStart = rate;
        runEnd = rate;
    }

    void flush()
    {
        if (runStart < 0)
            return;
        text += " " + std::to_string (runStart) + (runEnd > runStart ? "-" + std::to_string (runEnd) : "");
        runStart = -1;
    }
};
} // namespace

int main (int argc, char** argv)
{
    const int lowest = argc > 1 ? std::atoi (argv[1]) : 1000;
    const int highest = argc > 2 ? std::atoi (argv[2]) : 16000;
    if (lowest < (int) StreetModel::lowestSampleRate || highest > (int) StreetModel::highestSampleRate || lowest > highest)
    {
        std::fprintf (stderr, "usage: street-rate-scan [lowest Hz] [highest Hz], within %g to %g\n", StreetModel::lowestSampleRate, StreetModel::highestSampleRate);
        return 2;
    }

    StreetModel model; // one model for every render, so that its buffers are allocated once
    RateRuns ringing, levelSteps;
    double worstTailDb = -1000.0, worstStepDb = 0.0, previousLevelDb = 0.0;

    for (int rate = lowest; rate <= highest; ++rate)
    {
        double tailDb = -1000.0;
        for (double distance : scanDistancesMetres)
            tailDb = std::max (tailDb, streetscan::impulseTailDb (model, rate, distance));
        worstTailDb = std::max (worstTailDb, tailDb);
        if (! (tailDb <= decayDb))
            ringing.add (rate);

        const double levelDb = streetscan::noiseLevelDb (model, rate, levelDistanceMetres);
        if (rate > lowest)
        {
            const double stepDb = std::abs (levelDb - previousLevelDb);
            worstStepDb = std::max (worstStepDb, stepDb);
            if (! (stepDb <= levelStepDb))
                levelSteps.add (rate);
        }
        previousLevelDb = levelDb;
    }
    ringing.flush();
    levelSteps.flush();

    std::printf ("%d to %d Hz: loudest end of tail %.1f dB under the peak; largest level step %.2f dB\n", lowest, highest, worstTailDb, worstStepDb);
    std::printf ("%d rates ring on past the tail:%s\n", ringing.count, ringing.text.c_str());
    std::printf ("%d rates change the level by more than %.0f dB from the rate below:%s\n", levelSteps.count, levelStepDb, levelSteps.text.c_str());
    return ringing.count == 0 && levelSteps.count == 0 ? 0 : 1;
}
