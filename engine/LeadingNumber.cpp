#include "LeadingNumber.h"
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tamsel::state
{
namespace
{
// Whether the number written in [first, last), which no double holds, is at least 1:
// the place of its first digit other than zero plus its exponent (read as far as it
// tells the side) is not negative.
bool isAtLeastOne (const char* first, const char* last)
{
    const auto* e = std::find_if (first, last, [] (char c) { return c == 'e' || c == 'E'; });
    int32_t exponent = 0;

    if (e != last && std::from_chars (e + (e[1] == '+' ? 2 : 1), last, exponent).ec != std::errc())
        exponent = e[1] == '-' ? INT32_MIN : INT32_MAX;

    const auto* point = std::find (first, e, '.');
    const auto* lead = std::find_if (first, e, [] (char c) { return c >= '1' && c <= '9'; });
    return (int64_t) exponent + (lead < point ? point - lead - 1 : point - lead) >= 0;
}
} // namespace

double readLeadingNumber (const juce::String& textToRead)
{
    const auto* text = juce::CharPointer_UTF8 (textToRead.toRawUTF8()).findEndOfWhitespace().getAddress();
    const auto negative = *text == '-';
    text += *text == '-' || *text == '+' ? 1 : 0;

    // from_chars takes no '+' and a '-' only where this sign was the first; it reads
    // "nan" and "inf" in any letter case.
    double value = 0.0;
    const auto [stop, error] = std::from_chars (text, text + std::strlen (text), value);

    if (*text == '-' || error == std::errc::invalid_argument)
        return 0.0;

    if (error == std::errc::result_out_of_range)
        value = isAtLeastOne (text, stop) ? std::numeric_limits<double>::infinity() : 0.0;

    return negative ? -value : value;
}
} // namespace tamsel::state
