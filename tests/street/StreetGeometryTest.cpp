// The street's geometry and the per-distance targets against their worked values.
#include "StreetTestSupport.h"

#include <limits>

using streettest::toleranceFor;

namespace
{
// Radian constant for the 8 kHz angular frequency in the air-absorption checks.
constexpr double pi = 3.14159265358979323846;

// One worked row per distance: four path lengths in metres and two wall angles, which at 8 m come
// to minus and plus pi/2.
struct GeometryRow
{
    double distance;
    double direct, ground, wall1, wall2, angle1, angle2;
};

// Each row becomes one instantiation named by its distance; 8 and 80 m are the ends to which the
// clamping test below maps out-of-range distances.
const GeometryRow geometryRows[] = {
    { 8, 8.0056, 8.5094, 12.0037, 16.0028, -1.5708, 1.5708 },
    { 16, 16.0028, 16.2607, 18.3328, 21.1681, -0.7137, 0.8571 },
    { 25, 25.0018, 25.1676, 26.5535, 28.5848, -0.4689, 0.5941 },
    { 50, 50.0009, 50.0840, 50.7946, 51.8854, -0.2385, 0.3135 },
    { 80, 80.0006, 80.0525, 80.4990, 81.1917, -0.1496, 0.1984 },
};

// Targets that do not depend on the rate (wall 1 / wall 2), and the delays and poles at
// 48 kHz, where the pavement kernel's half length is 4.
struct TargetRow
{
    double distance;
    double directGain, width, groundGain, wallGain[2], wallLeft[2], wallRight[2], blur, flutterSend, outputGain, bassShelfDb, lowMidShelfDb;
    // Delays are in samples and poles are one-pole coefficients, both worked at 48 kHz, the rate
    // the fixture prepares.
    double groundDelay, wallDelay[2], directPole, groundPole, wallPole[2];
};

// Blur is exactly 0 up to 25 m and exactly 1 from 50 m on, as the smoothstep test requires, so
// those columns are whole numbers.
const TargetRow targetRows[] = {
    { 8, 1.0000, 1.0000, 0.4704, { 0.5335, 0.4002 }, { 1.0000, 0.0000 }, { 0.0000, 1.0000 }, 0, 3.0305, 0.7798, 0, 0, 66.459, { 559.179, 1118.488 }, 0.06486, 0.06856, { 0.09314, 0.11927 } },
    { 16, 0.5003, 0.5000, 0.2462, { 0.3493, 0.3026 }, { 0.9096, 0.3493 }, { 0.4155, 0.9370 }, 0, 2.1415, 1.7543, -1.7025, -1.7326, 32.067, { 325.866, 722.423 }, 0.11927, 0.12089, { 0.13364, 0.15036 } },
    { 25, 0.3202, 0.3200, 0.1590, { 0.2412, 0.2241 }, { 0.8520, 0.4692 }, { 0.5235, 0.8831 }, 0, 1.7121, 2.6256, -2.7993, -2.8488, 19.194, { 217.025, 501.117 }, 0.17177, 0.17266, { 0.18008, 0.19067 } },
    { 50, 0.1601, 0.1600, 0.0799, { 0.0630, 0.0617 }, { 0.7862, 0.5881 }, { 0.6180, 0.8088 }, 1, 1.2092, 5.1756, -4.5030, -4.5826, 7.626, { 111.005, 263.560 }, 0.28669, 0.28702, { 0.28981, 0.29405 } },
    { 80, 0.1001, 0.1000, 0.0500, { 0.0398, 0.0394 }, { 0.7580, 0.6336 }, { 0.6523, 0.7736 }, 1, 0.9552, 7.4388, -5.6583, -5.7583, 3.270, { 69.712, 166.591 }, 0.38937, 0.38953, { 0.39086, 0.39292 } },
};

// Without these overloads googletest would print a failing parameter as raw bytes; here it prints
// only the distance.
void PrintTo (const GeometryRow& row, std::ostream* out)
{
    *out << row.distance << " m";
}

void PrintTo (const TargetRow& row, std::ostream* out)
{
    *out << row.distance << " m";
}

// Builds each instantiation's name suffix from the distance, so a failure reads as, for example,
// the 25 m case.
std::string distanceName (double distance)
{
    return streettest::nameFor (distance) + "m";
}

// Every field of two records, bit for bit.
void expectSameTargets (const StreetTargets& a, const StreetTargets& b)
{
    // Exact comparisons: two records that should be the same must agree bit for bit, not merely
    // within a tolerance.
    EXPECT_EQ (a.directGain, b.directGain);
    EXPECT_EQ (a.width, b.width);
    EXPECT_EQ (a.groundGain, b.groundGain);
    EXPECT_EQ (a.groundDelay, b.groundDelay);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ (a.wallGain[k], b.wallGain[k]);
        EXPECT_EQ (a.wallDelay[k], b.wallDelay[k]);
        EXPECT_EQ (a.wallLeft[k], b.wallLeft[k]);
        EXPECT_EQ (a.wallRight[k], b.wallRight[k]);
        EXPECT_EQ (a.wallPole[k], b.wallPole[k]);
    }
    EXPECT_EQ (a.blur, b.blur);
    EXPECT_EQ (a.flutterSend, b.flutterSend);
    EXPECT_EQ (a.outputGain, b.outputGain);
    EXPECT_EQ (a.directPole, b.directPole);
    EXPECT_EQ (a.groundPole, b.groundPole);
    EXPECT_EQ (a.bassShelfDb, b.bassShelfDb);
    EXPECT_EQ (a.lowMidShelfDb, b.lowMidShelfDb);
}
} // namespace

class StreetGeometryTable : public ::testing::TestWithParam<GeometryRow>
{
};

TEST_P (StreetGeometryTable, PathLengthsAndAnglesMatchTheWorkedValues)
{
    const auto& row = GetParam();
    // The geometry is a static function of distance alone, so it needs no prepared model.
    const StreetGeometry g = StreetModel::computeGeometry (row.distance);
    // The toleranceFor argument follows the number of decimals the table's column carries: 4 here,
    // 3 for delays and 5 for poles below.
    const double tolerance = toleranceFor (4);
    EXPECT_NEAR (g.direct, row.direct, tolerance);
    EXPECT_NEAR (g.ground, row.ground, tolerance);
    EXPECT_NEAR (g.wall1, row.wall1, tolerance);
    EXPECT_NEAR (g.wall2, row.wall2, tolerance);
    EXPECT_NEAR (g.angle1, row.angle1, tolerance);
    EXPECT_NEAR (g.angle2, row.angle2, tolerance);
}

INSTANTIATE_TEST_SUITE_P (Distances, StreetGeometryTable, ::testing::ValuesIn (geometryRows), [] (const auto& info) { return distanceName (info.param.distance); });

class StreetTargetTable : public ::testing::TestWithParam<TargetRow>
{
protected:
    // Each test gets its own model prepared at 48 kHz, the rate the delay and pole columns were
    // worked at.
    StreetModel model = streettest::preparedModel (48000.0, 16.0);
};

TEST_P (StreetTargetTable, TargetsMatchTheWorkedValues)
{
    const auto& row = GetParam();
    // ASSERT rather than EXPECT: the delay columns assume a half length of 4, so a different
    // kernel would make every delay comparison meaningless.
    ASSERT_EQ (streetfields::signal (model).groundKernelHalf, 4);
    const StreetTargets t = model.computeTargets (row.distance);

    EXPECT_NEAR (t.directGain, row.directGain, toleranceFor (4));
    EXPECT_NEAR (t.width, row.width, toleranceFor (4));
    EXPECT_NEAR (t.groundGain, row.groundGain, toleranceFor (4));
    // Blur is exactly 0 or 1 at every tabled distance, so a tight bound is used in place of the
    // decimal tolerance.
    EXPECT_NEAR (t.blur, row.blur, 1e-7);
    EXPECT_NEAR (t.flutterSend, row.flutterSend, toleranceFor (4));
    EXPECT_NEAR (t.outputGain, row.outputGain, toleranceFor (4));
    EXPECT_NEAR (t.bassShelfDb, row.bassShelfDb, toleranceFor (4));
    EXPECT_NEAR (t.lowMidShelfDb, row.lowMidShelfDb, toleranceFor (4));
    EXPECT_NEAR (t.groundDelay, row.groundDelay, toleranceFor (3));
    EXPECT_NEAR (t.directPole, row.directPole, toleranceFor (5));
    EXPECT_NEAR (t.groundPole, row.groundPole, toleranceFor (5));

    for (int k = 0; k < 2; ++k)
    {
        // Tags any failure inside the loop with the wall it came from.
        SCOPED_TRACE ("wall " + std::to_string (k + 1));
        EXPECT_NEAR (t.wallGain[k], row.wallGain[k], toleranceFor (4));
        EXPECT_NEAR (t.wallLeft[k], row.wallLeft[k], toleranceFor (4));
        EXPECT_NEAR (t.wallRight[k], row.wallRight[k], toleranceFor (4));
        EXPECT_NEAR (t.wallDelay[k], row.wallDelay[k], toleranceFor (3));
        EXPECT_NEAR (t.wallPole[k], row.wallPole[k], toleranceFor (5));
    }
}

TEST_P (StreetTargetTable, GainsAndPansDoNotDependOnTheRate)
{
    const auto& row = GetParam();
    const StreetTargets at48 = model.computeTargets (row.distance);
    // A second, separately prepared model at twice the rate.
    const StreetTargets at96 = streettest::preparedModel (96000.0, 16.0).computeTargets (row.distance);
    // Rate-independent fields must come out bit-equal at both rates.
    EXPECT_EQ (at48.directGain, at96.directGain);
    EXPECT_EQ (at48.outputGain, at96.outputGain);
    EXPECT_EQ (at48.flutterSend, at96.flutterSend);
    EXPECT_EQ (at48.wallLeft[1], at96.wallLeft[1]);
    // ...while delays scale with it, and the poles grow to take the same cut at 8 kHz.
    EXPECT_NEAR (at96.wallDelay[1], 2.0 * at48.wallDelay[1], 1e-3);
    // From the absorption table below, the 8 m direct pole is 0.06486 at 48 kHz and 0.18422 at 96
    // kHz.
    EXPECT_GT (at96.directPole, at48.directPole);
}

INSTANTIATE_TEST_SUITE_P (Distances, StreetTargetTable, ::testing::ValuesIn (targetRows), [] (const auto& info) { return distanceName (info.param.distance); });

TEST (StreetTargets, DistancesOutsideTheStreetGiveTheRecordOfTheNearestEnd)
{
    const StreetModel model = streettest::preparedModel (48000.0, 16.0);
    const struct
    {
        // Distances below 8 m, including zero, negatives and minus infinity, map to the 8 m
        // record; those above 80 m, up to infinity, map to the 80 m record.
        double distance, end;
    } rows[] = { { 5.0, 8.0 }, { 0.0, 8.0 }, { -3.0, 8.0 }, { -std::numeric_limits<double>::infinity(), 8.0 }, { 80.5, 80.0 }, { 1000.0, 80.0 }, { std::numeric_limits<double>::infinity(), 80.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("distance " + std::to_string (row.distance));
        // Compares the whole record, so a field that escaped the clamp would fail here even if the
        // gains matched.
        expectSameTargets (model.computeTargets (row.distance), model.computeTargets (row.end));
    }
}

TEST (StreetTargets, ADistanceThatIsNotANumberGivesTheNearestRecord)
{
    // The loudness index must stay on the table and no field may carry the NaN on.
    const StreetModel model = streettest::preparedModel (48000.0, 16.0);
    const StreetTargets t = model.computeTargets (std::numeric_limits<double>::quiet_NaN());
    expectSameTargets (t, model.computeTargets (8.0));
    EXPECT_TRUE (std::isfinite (t.outputGain));

    // The static geometry clamps a NaN to the 8 m end as well.
    const StreetGeometry g = StreetModel::computeGeometry (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (g.direct, StreetModel::computeGeometry (8.0).direct);
}

TEST (StreetTargets, ExactValuesAtTheEndsOfTheStreet)
{
    const StreetModel model = streettest::preparedModel (48000.0, 16.0);
    const StreetTargets near = model.computeTargets (8.0);
    EXPECT_EQ (near.directGain, 1.0f);
    EXPECT_EQ (near.bassShelfDb, 0.0);
    EXPECT_EQ (near.lowMidShelfDb, 0.0);
    // Wall 1 hard left, wall 2 hard right.
    EXPECT_EQ (near.wallLeft[0], 1.0f);
    EXPECT_EQ (near.wallRight[0], 0.0f);
    // The pan comes out as a tiny positive residue rather than an exact zero, so it is checked
    // with a tolerance.
    EXPECT_NEAR (near.wallLeft[1], 6.1e-17, 1e-17);
    EXPECT_EQ (near.wallRight[1], 1.0f);
    // The loudness table's first and last entries.
    EXPECT_FLOAT_EQ (near.outputGain, (float) std::pow (10.0, -2.16 / 20.0));
    // The 8 m entry of -2.16 dB gives 10^(-0.108) = 0.7798, and the 80 m entry of 17.43 dB gives
    // about 7.4388; both match the outputGain column of the target table.
    EXPECT_FLOAT_EQ (model.computeTargets (80.0).outputGain, (float) std::pow (10.0, 17.43 / 20.0));
}

TEST (StreetTargets, LoudnessFollowsTheTableBetweenItsEntries)
{
    // Entry k belongs to 8 * 10^(k / 31) m; halfway between two entries in log distance the
    // loudness is the mean of the two.
    const StreetModel model = streettest::preparedModel (48000.0, 16.0);
    const struct
    {
        double position, expectedDb;
    } rows[] = { { 3.0, 0.28 }, { 9.5, (4.64 + 5.37) / 2.0 }, { 16.0, 8.8 }, { 30.5, (16.94 + 17.43) / 2.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("table position " + std::to_string (row.position));
        // Position 31 gives 8 * 10 = 80 m, the last entry. Whole positions such as 3 and 16 land
        // on entries, and half positions land midway between two entries in log distance.
        const double distance = 8.0 * std::pow (10.0, row.position / 31.0);
        // Converts the linear output gain back to dB to compare it with the table.
        EXPECT_NEAR (20.0 * std::log10 (model.computeTargets (distance).outputGain), row.expectedDb, 1e-5);
    }
}

TEST (StreetTargets, BlurIsASmoothstepFrom25To50Metres)
{
    const StreetModel model = streettest::preparedModel (48000.0, 16.0);
    for (double d : { 8.0, 16.0, 24.9, 25.0 })
        EXPECT_EQ (model.computeTargets (d).blur, 0.0f) << d << " m";
    for (double d : { 50.0, 50.1, 80.0 })
        EXPECT_EQ (model.computeTargets (d).blur, 1.0f) << d << " m";
    // Blur reaches 0.5 at 25 * sqrt(2), about 35.36 m, the geometric mean of 25 and 50 m.
    EXPECT_NEAR (model.computeTargets (25.0 * std::sqrt (2.0)).blur, 0.5f, 1e-6);
    // The wall reflection factor falls from 0.8 (sharp) to 0.4 (fully blurred).
    const double direct8 = StreetModel::computeGeometry (8.0).direct;
    for (double d : { 25.0, 50.0 })
    {
        // Undoes the spreading loss, which scales as direct8 / wall1. At 25 m, 0.2412 * 26.5535 /
        // 8.0056 = 0.8, and at 50 m, 0.0630 * 50.7946 / 8.0056 = 0.4.
        const double factor = model.computeTargets (d).wallGain[0] * StreetModel::computeGeometry (d).wall1 / direct8;
        EXPECT_NEAR (factor, d == 25.0 ? 0.8 : 0.4, 1e-6) << d << " m";
    }
}

TEST (StreetTargets, PavementNotchClimbsWithDistance)
{
    // The first comb notch sits at c / (2 * path difference): about 341 Hz at 8 m, 3.3 kHz at 80 m.
    const struct
    {
        double distance, pathDifference, notchHz;
    } rows[] = { { 8.0, 0.5038, 341.0 }, { 80.0, 0.0520, 3300.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (distanceName (row.distance));
        const StreetGeometry g = StreetModel::computeGeometry (row.distance);
        EXPECT_NEAR (g.ground - g.direct, row.pathDifference, toleranceFor (4));
        // At 8 m, 343.2 / (2 * 0.5038) is about 340.6 Hz; at 80 m, 343.2 / 0.104 is 3300 Hz. A 1 %
        // margin is allowed.
        EXPECT_NEAR (343.2 / (2.0 * (g.ground - g.direct)), row.notchHz, row.notchHz * 0.01);
    }
}

TEST (StreetTargets, DelaysNeverFallBelowOneSample)
{
    // At a low rate the pavement's read delay would be below one sample without its clamp.
    const StreetModel model = streettest::preparedModel (8000.0, 16.0);
    // Steps geometrically by 5 % from 8 m up to the last distance not above 80 m.
    for (double d = 8.0; d <= 80.0; d *= 1.05)
    {
        const StreetTargets t = model.computeTargets (d);
        EXPECT_GE (t.groundDelay, 1.0f) << d << " m";
        EXPECT_GE (t.wallDelay[0], 1.0f) << d << " m";
        EXPECT_GE (t.wallDelay[1], 1.0f) << d << " m";
    }
    // At 8 kHz and 80 m the pavement delay is held at exactly one sample.
    EXPECT_EQ (model.computeTargets (80.0).groundDelay, 1.0f);
}

TEST (StreetAirAbsorption, PoleOfTheDirectPathAtThreeRates)
{
    const double direct8 = StreetModel::computeGeometry (8.0).direct;
    const struct
    {
        double sampleRate, pole;
    } rows[] = { { 44100.0, 0.05668 }, { 48000.0, 0.06486 }, { 96000.0, 0.18422 } };

    for (const auto& row : rows)
        EXPECT_NEAR (StreetModel::airAbsorptionPole (direct8, row.sampleRate), row.pole, toleranceFor (5)) << row.sampleRate << " Hz";
}

TEST (StreetAirAbsorption, NoPathNoPole)
{
    // A zero or negative path length gives a pole of 0, which leaves the stage unfiltered.
    EXPECT_EQ (StreetModel::airAbsorptionPole (0.0, 48000.0), 0.0);
    EXPECT_EQ (StreetModel::airAbsorptionPole (-1.0, 48000.0), 0.0);
}

TEST (StreetAirAbsorption, TwoStagesTakeOffTheWholeAbsorptionAt8kHz)
{
    // 0.0776331531350294 dB per metre at 8 kHz (ISO 9613-1, 20 degrees C, 70 %).
    const double alpha = 0.0776331531350294;
    for (double path : { 8.0, 30.0, 81.2 })
        for (double fs : { 44100.0, 48000.0, 96000.0 })
        {
            const double p = StreetModel::airAbsorptionPole (path, fs);
            const double w = 2.0 * pi * 8000.0 / fs;
            // Power gain of one stage (1 - p) / (1 - p z^-1) at angular frequency w; squaring it
            // gives both stages, whose dB must equal the air's loss over the path, for example
            // -0.621 dB over 8 m.
            const double stagePower = (1.0 - p) * (1.0 - p) / (1.0 - 2.0 * p * std::cos (w) + p * p);
            EXPECT_NEAR (10.0 * std::log10 (stagePower * stagePower), -alpha * path, 1e-9) << path << " m at " << fs << " Hz";
            // A pole in [0, 1) keeps each stage stable with unity gain at DC.
            EXPECT_GE (p, 0.0);
            EXPECT_LT (p, 1.0);
        }
}

TEST (StreetAirAbsorption, BelowSixteenKilohertzTheTopOfTheBandTakesItsOwnAbsorption)
{
    // Where 8 kHz lies above the Nyquist frequency it would alias onto a low frequency and,
    // beside 8000 / n Hz, silence the path. There the two stages take off at the Nyquist
    // frequency what the air takes off there: less than at 8 kHz, and more the higher the
    // rate, until at 16 kHz the Nyquist frequency is 8 kHz.
    const double alpha8kHz = 0.0776331531350294; // dB per metre at 8 kHz
    const double path = 81.2;
    // At the Nyquist frequency z^-1 = -1, so one stage's amplitude is (1 - p) / (1 + p). Two
    // stages in power give 40 log10 of that, which is divided by the path to give dB per metre.
    const auto nyquistLossDb = [path] (double fs) {
        const double p = StreetModel::airAbsorptionPole (path, fs);
        return -40.0 * std::log10 ((1.0 - p) / (1.0 + p)) / path; // dB per metre, both stages
    };

    // Starting from 0 also requires the loss at the lowest rate to be positive.
    double previous = 0.0;
    // Rates at and just beside 2, 4 and 8 kHz, where 8 kHz folds onto 0 Hz or onto the Nyquist
    // frequency, check that the loss still rises smoothly there.
    for (double fs : { 1000.0, 1999.5, 2000.0, 2000.5, 3999.0, 4000.0, 7999.0, 8000.0, 8001.0, 12000.0, 15999.0 })
    {
        const double loss = nyquistLossDb (fs);
        EXPECT_GT (loss, previous) << fs << " Hz";
        EXPECT_LT (loss, alpha8kHz) << fs << " Hz";
        previous = loss;
    }
    // The loss must meet the 8 kHz value continuously at 16 kHz, not jump when the closed form
    // takes over.
    EXPECT_NEAR (nyquistLossDb (15999.999), alpha8kHz, 1e-6);
    EXPECT_NEAR (nyquistLossDb (16000.0), alpha8kHz, 1e-9);

    // A geometric sweep by a factor of 1.37 up to about 400 kHz checks that the pole stays in
    // range at every rate.
    for (double fs = 1000.0; fs < 400000.0; fs *= 1.37)
    {
        const double p = StreetModel::airAbsorptionPole (path, fs);
        EXPECT_GE (p, 0.0) << fs << " Hz";
        EXPECT_LT (p, 1.0) << fs << " Hz";
    }
}
