// Which NaN the scalar model passes on, held to recorded bits: where several NaNs meet in a
// sum, x86 passes on the first operand's, so a reordered addition in the definition shows
// here even when every number it outputs stays the same. (The span kernels' choice among
// meeting NaNs follows the compiler's register allocation, not the source, and is not held.)
#include "StreetInstructionSet.h"
#include "StreetNanInput.h"
#include "StreetTestSupport.h"

namespace
{
struct NanRow
{
    const char* name;
    street::InstructionSet set;
    double sampleRate;
    uint64_t outputHash;
};

void PrintTo (const NanRow& row, std::ostream* out)
{
    *out << row.name;
}

const NanRow nanRows[] = {
    { "scalar_96k", street::InstructionSet::scalar, 96000.0, 0xb05f1e3d0237cbebull },
    { "scalar_192k", street::InstructionSet::scalar, 192000.0, 0x66435c697f925b00ull },
};
} // namespace

class StreetNanOutput : public ::testing::TestWithParam<NanRow>
{
};

TEST_P (StreetNanOutput, PassesOnTheRecordedNaNs)
{
#if ! TAMSEL_STREET_RELEASE_BUILD
    GTEST_SKIP() << "the recorded NaNs are those of the model's release build";
#endif
    const auto& row = GetParam();
    StreetModel model;
    ASSERT_TRUE (model.useInstructionSet (row.set));

    // FNV-1a over the bits of every output sample, left then right.
    uint64_t hash = 1469598103934665603ull;
    auto add = [&hash] (float x)
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        hash = (hash ^ bits) * 1099511628211ull;
    };
    streettest::runNanHeavyInput (model, row.sampleRate, [&add] (const float* left, const float* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            add (left[i]);
            add (right[i]);
        }
    });
    EXPECT_EQ (hash, row.outputHash) << std::hex << "0x" << hash;
}

INSTANTIATE_TEST_SUITE_P (Recordings, StreetNanOutput, ::testing::ValuesIn (nanRows), [] (const auto& info) { return std::string (info.param.name); });
