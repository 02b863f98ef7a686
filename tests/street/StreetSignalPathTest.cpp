// The street's signal path, measured: silence, arrival times, the comb notch of the
// pavement, linearity, in-place processing and the flutter network's energy.
#include "StreetTestSupport.h"

#include <complex>
#include <random>

using streettest::StereoBuffer;

namespace
{
constexpr double pi = 3.14159265358979323846;

// The response of a model at a fixed distance to one impulse of height 1 on both inputs.
StereoBuffer impulseResponse (double sampleRate, double distance, size_t length)
{
    StreetModel model = streettest::preparedModel (sampleRate, distance);
    StereoBuffer buffer (length);
    buffer.left[0] = buffer.right[0] = 1.0f;
    streettest::processInBlocks (model, buffer, 256);
    return buffer;
}

// The index of the largest magnitude within [from, to).
size_t peakIndex (const std::vector<float>& signal, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < to; ++i)
        if (std::abs (signal[i]) > std::abs (signal[best]))
            best = i;
    return best;
}

// The spread (standard deviation, in samples) of the energy around a peak, within +-radius.
double spreadAround (const std::vector<float>& signal, size_t peak, size_t radius)
{
    double sum = 0.0, moment = 0.0, second = 0.0;
    for (size_t i = peak - radius; i <= peak + radius; ++i)
    {
        const double w = (double) signal[i] * signal[i];
        sum += w;
        moment += w * (double) i;
        second += w * (double) i * (double) i;
    }
    const double mean = moment / sum;
    return std::sqrt (second / sum - mean * mean);
}

// Magnitude of the discrete-time Fourier transform of the first n samples at a frequency.
double magnitudeAt (const std::vector<float>& signal, size_t n, double hz, double sampleRate)
{
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (double) signal[i] * std::polar (1.0, -2.0 * pi * hz * (double) i / sampleRate);
    return std::abs (sum);
}

struct ArrivalRow
{
    double distance;
    bool blurred;
};

void PrintTo (const ArrivalRow& row, std::ostream* out)
{
    *out << row.distance << " m";
}
} // namespace

TEST (StreetSignalPath, SilenceInGivesExactSilenceOut)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (int inputs : { 1, 2 })
        {
            SCOPED_TRACE (std::to_string (fs) + " Hz, inputs " + std::to_string (inputs));
            StreetModel model = streettest::preparedModel (fs, 16.0);
            model.setTargetDistanceMetres (70.0);
            StereoBuffer buffer (20000);
            std::fill (buffer.right.begin(), buffer.right.end(), inputs == 1 ? 0.25f : 0.0f); // ignored in mono
            streettest::processInBlocks (model, buffer, 480, inputs);
            EXPECT_EQ (std::count (buffer.left.begin(), buffer.left.end(), 0.0f), (long) buffer.left.size());
            EXPECT_EQ (std::count (buffer.right.begin(), buffer.right.end(), 0.0f), (long) buffer.right.size());
        }
}

class StreetImpulseArrivals : public ::testing::TestWithParam<ArrivalRow>
{
protected:
    static constexpr double fs = 48000.0;
    StreetModel model = streettest::preparedModel (fs, GetParam().distance);
    StereoBuffer response = impulseResponse (fs, GetParam().distance, 3000);
};

TEST_P (StreetImpulseArrivals, DirectSoundAnswersAtOnce)
{
    EXPECT_NE (response.left[0], 0.0f);
    EXPECT_NE (response.right[0], 0.0f);
    EXPECT_EQ (response.left[0], response.right[0]); // a mono impulse, and no wall yet
}

TEST_P (StreetImpulseArrivals, PavementReflectionPeaksThePathDifferenceLater)
{
    const StreetTargets t = model.computeTargets (GetParam().distance);
    const double arrival = t.groundDelay + streetfields::signal (model).groundKernelHalf; // the path difference in samples
    const auto peak = peakIndex (response.left, (size_t) arrival - 3, (size_t) arrival + 5);
    EXPECT_NEAR ((double) peak, arrival, 2.0);
    // A local maximum, not just the edge of the window.
    EXPECT_GT (std::abs (response.left[peak]), std::abs (response.left[peak - 2]));
    EXPECT_GT (std::abs (response.left[peak]), std::abs (response.left[peak + 3]));
}

TEST_P (StreetImpulseArrivals, EachWallEchoPeaksItsDelayLaterSharpOrBlurred)
{
    const StreetTargets t = model.computeTargets (GetParam().distance);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE ("wall " + std::to_string (k + 1));
        // Wall 1 sits on the left, wall 2 on the right.
        const auto& side = k == 0 ? response.left : response.right;
        const auto arrival = (size_t) t.wallDelay[k];
        const auto peak = peakIndex (side, arrival - 30, arrival + 30);
        EXPECT_NEAR ((double) peak, t.wallDelay[k], 2.5);

        const double spread = spreadAround (side, peak, 12);
        if (GetParam().blurred)
            EXPECT_GT (spread, 1.8); // the echo kernel's sigma is 3.3 samples at 48 kHz
        else
            EXPECT_LT (spread, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (Distances, StreetImpulseArrivals, ::testing::Values (ArrivalRow { 8.0, false }, ArrivalRow { 16.0, false }, ArrivalRow { 25.0, false }, ArrivalRow { 50.0, true }, ArrivalRow { 80.0, true }), [] (const auto& info) { return streettest::nameFor (info.param.distance) + "m"; });

TEST (StreetSignalPath, AtEightMetresEachWallIsHeardOnOneSideOnly)
{
    const auto response = impulseResponse (48000.0, 8.0, 1400);
    // Wall 1 (559 samples) hard left, wall 2 (1118 samples) hard right.
    EXPECT_GT (std::abs (response.left[peakIndex (response.left, 530, 590)]), 0.05f);
    EXPECT_LT (std::abs (response.right[peakIndex (response.right, 530, 590)]), 1e-4f);
    EXPECT_GT (std::abs (response.right[peakIndex (response.right, 1090, 1150)]), 0.05f);
    EXPECT_LT (std::abs (response.left[peakIndex (response.left, 1090, 1150)]), 1e-4f);
}

TEST (StreetSignalPath, FirstFlutterOutputComesAfterTheShortestLine)
{
    StreetModel model = streettest::preparedModel (48000.0, 16.0);
    ASSERT_EQ (streetfields::signal (model).flutterLength[0], 3826);
    StereoBuffer buffer (4000);
    buffer.left[0] = buffer.right[0] = 1.0f;

    int firstOutput = -1;
    for (int i = 0; i < 4000 && firstOutput < 0; ++i)
    {
        float* sample[2] = { buffer.left.data() + i, buffer.right.data() + i };
        model.process (sample, 2, 1);
        for (const auto& line : streetfields::signal (model).flutterState)
            if (line.y1 != 0.0f)
                firstOutput = i;
    }
    EXPECT_EQ (firstOutput, 3826);
}

TEST (StreetSignalPath, PavementNotchSitsWhereTheGeometryPutsIt)
{
    // Before the first wall echo arrives, the response is the direct sound plus the pavement
    // reflection: a comb whose first notch lies at c / (2 * path difference).
    const struct
    {
        double distance;
        size_t samplesBeforeWalls;
        double searchFromHz, searchToHz;
    } rows[] = { { 8.0, 540, 150.0, 600.0 }, { 80.0, 60, 1500.0, 6000.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.distance) + " m");
        const auto response = impulseResponse (48000.0, row.distance, row.samplesBeforeWalls);
        const StreetGeometry g = StreetModel::computeGeometry (row.distance);
        const double notchHz = 343.2 / (2.0 * (g.ground - g.direct));

        double lowestHz = row.searchFromHz, lowest = 1e9;
        for (double hz = row.searchFromHz; hz <= row.searchToHz; hz += row.searchFromHz / 100.0)
        {
            const double m = magnitudeAt (response.left, row.samplesBeforeWalls, hz, 48000.0);
            if (m < lowest)
            {
                lowest = m;
                lowestHz = hz;
            }
        }
        EXPECT_NEAR (lowestHz, notchHz, notchHz * 0.05);
    }
}

TEST (StreetSignalPath, IsLinearToTheLastBit)
{
    // Doubling every input doubles every output exactly: each float operation commutes with
    // a power-of-two scale (nothing here comes near the denormal or overflow range).
    const unsigned seed = 31337u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);

    StereoBuffer single (12000), twice (12000);
    for (size_t i = 0; i < single.left.size(); ++i)
    {
        single.left[i] = uniform (random);
        single.right[i] = uniform (random);
        twice.left[i] = 2.0f * single.left[i];
        twice.right[i] = 2.0f * single.right[i];
    }

    StreetModel a = streettest::preparedModel (48000.0, 20.0);
    StreetModel b = a;
    a.setTargetDistanceMetres (45.0);
    b.setTargetDistanceMetres (45.0);
    streettest::processInBlocks (a, single, 333);
    streettest::processInBlocks (b, twice, 333);
    for (auto& x : single.left)
        x *= 2.0f;
    for (auto& x : single.right)
        x *= 2.0f;
    EXPECT_EQ (streettest::firstDifference (single.left, twice.left), -1);
    EXPECT_EQ (streettest::firstDifference (single.right, twice.right), -1);
}

TEST (StreetSignalPath, InPlaceAliasedAndMonoInputsAgree)
{
    // The processor hands the model its own buffer. The model must take both inputs of a
    // sample before it writes either output: with both channel pointers on one array, the
    // right output must still equal that of separate copies, and of a mono input.
    const unsigned seed = 4711u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> input (6000);
    for (auto& x : input)
        x = uniform (random);

    StreetModel copies = streettest::preparedModel (48000.0, 30.0);
    StreetModel aliased = copies;
    StreetModel mono = copies;

    StereoBuffer separate (input.size());
    separate.left = separate.right = input;
    streettest::processInBlocks (copies, separate, 128);

    auto shared = input;
    for (size_t start = 0; start < shared.size(); start += 128)
    {
        float* block[2] = { shared.data() + start, shared.data() + start };
        aliased.process (block, 2, (int) std::min<size_t> (128, shared.size() - start));
    }

    StereoBuffer monoBuffer (input.size());
    monoBuffer.left = input;
    std::fill (monoBuffer.right.begin(), monoBuffer.right.end(), std::numeric_limits<float>::quiet_NaN());
    streettest::processInBlocks (mono, monoBuffer, 128, 1);

    EXPECT_EQ (streettest::firstDifference (shared, separate.right), -1);
    EXPECT_EQ (streettest::firstDifference (monoBuffer.left, separate.left), -1);
    EXPECT_EQ (streettest::firstDifference (monoBuffer.right, separate.right), -1);
}

TEST (StreetSignalPath, HouseholderFeedbackKeepsTheFlutterEnergy)
{
    // With lossless loop filters and no input, the eight lines only pass their contents
    // through the feedback matrix I - J / 4: an orthogonal matrix keeps the total energy
    // held in the lines (each line's last flutterLength samples).
    const unsigned seed = 99u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    StreetModel model = streettest::preparedModel (48000.0, 16.0);
    std::mt19937 random (seed);
    std::normal_distribution<float> gauss (0.0f, 1.0f);

    for (int i = 0; i < StreetModel::numFlutterLines; ++i)
    {
        streetfields::signal (model).flutterDamping[i] = 1.0f;
        streetfields::signal (model).flutterB0[i] = 1.0f;
        streetfields::signal (model).flutterB1[i] = 0.0f;
        streetfields::signal (model).flutterA1[i] = 0.0f;
        for (auto& x : streetfields::signal (model).flutterLine[i])
            x = gauss (random);
    }

    auto heldEnergy = [&model] {
        double energy = 0.0;
        for (int i = 0; i < StreetModel::numFlutterLines; ++i)
            for (int age = 1; age <= streetfields::signal (model).flutterLength[i]; ++age)
            {
                const double x = streetfields::signal (model).flutterLine[i][(streetfields::signal (model).flutterWritePos - (uint32_t) age) & (uint32_t) streetfields::signal (model).flutterMask];
                energy += x * x;
            }
        return energy;
    };

    // Control ticks recompute only the path filters; the flutter arrays belong to prepare.
    const double before = heldEnergy();
    StereoBuffer silence (30000);
    streettest::processInBlocks (model, silence, 1000);
    EXPECT_NEAR (heldEnergy() / before, 1.0, 1e-4);

    // ...and the designed loop filters do take energy out.
    StreetModel damped = streettest::preparedModel (48000.0, 16.0);
    for (int i = 0; i < StreetModel::numFlutterLines; ++i)
        streetfields::signal (damped).flutterLine[i] = streetfields::signal (model).flutterLine[i];
    streetfields::signal (damped).flutterWritePos = streetfields::signal (model).flutterWritePos;
    std::swap (model, damped);
    const double dampedBefore = heldEnergy();
    StereoBuffer moreSilence (30000);
    streettest::processInBlocks (model, moreSilence, 1000);
    EXPECT_LT (heldEnergy(), 0.5 * dampedBefore);
}
