// Rows at the ends of the street model's tables and buffers, kept for the sanitizer build
// (tools/test.sh runs these tests under AddressSanitizer too). A read one past an end can
// leave every output bit as it was: at exactly 80 m the loudness table's next entry is
// weighted by zero, and a span kernel's lanes past the span's end never reach the output. The
// optimised build passes either way; only AddressSanitizer sees such a read.
#include "StreetInstructionSet.h"
#include "StreetTestSupport.h"

#include <algorithm>
#include <cstring>
#include <limits>

using street::InstructionSet;

namespace
{
// The flutter lines' lengths and their buffers' size, and the only place where these tests
// reach the model's private state.
struct FlutterLines
{
    std::vector<int> lengths;
    int bufferSize;
};

FlutterLines flutterLinesOf (const StreetModel& model)
{
    const auto& signal = streetfields::signal (model);
    return { std::vector<int> (std::begin (signal.flutterLength), std::end (signal.flutterLength)), signal.flutterMask + 1 };
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

class StreetLoudnessTableEnd : public ::testing::TestWithParam<double>
{
};

// At exactly 80 m the loudness sits on the table's last entry, in the last interval with all
// its weight on the interval's upper end: the index must stop at the last interval, not step
// past it to an entry that is not there.
TEST_P (StreetLoudnessTableEnd, ExactlyEightyMetresReadsTheLastEntryAndNoFurther)
{
    const double rate = GetParam();
    const float lastEntry = (float) std::pow (10.0, 17.43 / 20.0);
    EXPECT_EQ (streettest::preparedModel (rate, 16.0).computeTargets (80.0).outputGain, lastEntry);

    // Every way a host reaches exactly 80 m: there, and beyond, clamped back to it.
    for (double distance : { 80.0, 80.000001, 1.0e300, std::numeric_limits<double>::infinity() })
        for (auto set : { InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2 })
        {
            if (! street::canRun (set))
                continue;
            SCOPED_TRACE (std::to_string (distance) + " m, " + street::nameOf (set));
            StreetModel model = streettest::preparedModel (rate, 16.0, set);
            model.snapToDistance (distance);
            model.setTargetDistanceMetres (distance);
            auto buffer = streettest::noise (600, 80u);
            streettest::processInBlocks (model, buffer, 300);
            EXPECT_TRUE (std::all_of (buffer.left.begin(), buffer.left.end(), [] (float x) { return std::isfinite (x); }));
        }
}

INSTANTIATE_TEST_SUITE_P (Rates, StreetLoudnessTableEnd, ::testing::Values (1000.0, 44100.0, 48000.0, 96000.0, 768000.0), [] (const auto& info) { return "r" + streettest::nameFor (info.param); });

namespace
{
struct WrapRow
{
    double sampleRate;
    int spanSamples; // the block that ends each line's read run at its buffer's end: one span
};

void PrintTo (const WrapRow& row, std::ostream* out)
{
    *out << row.sampleRate << " Hz, spans of " << row.spanSamples;
}
} // namespace

class StreetFlutterLineWrap : public ::testing::TestWithParam<std::tuple<WrapRow, InstructionSet>>
{
};

// A span reads each flutter line as one run of slots, from its length ago on. For every line,
// a block is placed so that its run ends exactly at the end of the line's buffer; the span is
// not a whole number of vectors, so the kernel works on lanes past the span there, which must
// not read past the buffer. The output must be the scalar model's, bit for bit.
TEST_P (StreetFlutterLineWrap, ReadRunsThatEndAtTheBufferEndStayInside)
{
    const auto& [row, set] = GetParam();
    if (! street::canRun (set))
        GTEST_SKIP() << street::nameOf (set) << " is not available on this processor";

    StreetModel scalar = streettest::preparedModel (row.sampleRate, 16.0, InstructionSet::scalar);
    StreetModel vector = streettest::preparedModel (row.sampleRate, 16.0, set);
    const FlutterLines lines = flutterLinesOf (vector);
    long position = 0;
    unsigned seed = 1;

    auto processBoth = [&] (int numSamples) {
        auto fromScalar = streettest::noise ((size_t) numSamples, seed++);
        auto fromVector = fromScalar;
        scalar.process (fromScalar.channels(), 2, numSamples);
        vector.process (fromVector.channels(), 2, numSamples);
        position += numSamples;
        return sameBits (fromScalar.left, fromVector.left) && sameBits (fromScalar.right, fromVector.right);
    };

    for (size_t i = 0; i < lines.lengths.size(); ++i)
    {
        SCOPED_TRACE ("line " + std::to_string (i) + ", " + std::to_string (lines.lengths[i]) + " samples long");
        // The span from `position` reads the line from position - length on, up to the end.
        long start = lines.lengths[i] - row.spanSamples;
        while (start < position)
            start += lines.bufferSize;
        while (position < start)
            ASSERT_TRUE (processBoth ((int) std::min<long> (512, start - position)));
        EXPECT_TRUE (processBoth (row.spanSamples));
    }
}

INSTANTIATE_TEST_SUITE_P (Rows,
                          StreetFlutterLineWrap,
                          ::testing::Combine (::testing::Values (WrapRow { 8000.0, 5 }, WrapRow { 44100.0, 77 }, WrapRow { 48000.0, 5 }, WrapRow { 48000.0, 100 }, WrapRow { 96000.0, 13 }),
                                              ::testing::Values (InstructionSet::sse2, InstructionSet::avx2)),
                          [] (const auto& info) {
                              const auto& row = std::get<0> (info.param);
                              return "r" + streettest::nameFor (row.sampleRate) + "_spans_of_" + std::to_string (row.spanSamples) + "_" + street::nameOf (std::get<1> (info.param));
                          });
