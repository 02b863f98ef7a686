#include "LeadingNumber.h"
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace tamsel::state
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// ASCII letters only, in either case.
bool startsWithLetters (const char* text, const char* lowerCaseLetters)
{
    for (; *lowerCaseLetters != 0; ++lowerCaseLetters, ++text)
        if (*text == 0 || (*text | 0x20) != *lowerCaseLetters)
            return false;

    return true;
}

const char* endOfDigits (const char* text)
{
    while (isDigit (*text))
        ++text;

    return text;
}

// Far beyond any double's decimal exponent (about -324 to 309) and far from the limits
// of the integer that holds it.
constexpr int64_t exponentLimit = 100000;

// The written exponent, stopped at the limit: enough to tell which way a number that
// no double holds lies.
int64_t readExponent (const char* digits, const char* digitsEnd, bool negative)
{
    int64_t exponent = 0;

    for (; digits != digitsEnd && exponent < exponentLimit; ++digits)
        exponent = exponent * 10 + (*digits - '0');

    return negative ? -exponent : exponent;
}

// Whether a decimal number whose significand is written in [first, last) (digits and
// at most one point, not all zeros) times 10^exponent is at least 1.
bool isAtLeastOne (const char* first, const char* last, int64_t exponent)
{
    const auto point = std::find (first, last, '.');
    const auto wholeDigits = std::find_if (first, point, [] (char c) { return c != '0'; });

    if (wholeDigits != point)
        return exponent + (point - wholeDigits) > 0;

    // Only zeros before the point: count those after it up to the first other digit.
    const auto fractionStart = point == last ? last : point + 1;
    const auto firstNonZero = std::find_if (fractionStart, last, [] (char c) { return c != '0'; });
    return exponent - (firstNonZero - fractionStart) > 0;
}
} // namespace

double readLeadingNumber (const juce::String& textToRead)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    const auto* text = juce::CharPointer_UTF8 (textToRead.toRawUTF8()).findEndOfWhitespace().getAddress();
    const auto negative = *text == '-';

    if (*text == '-' || *text == '+')
        ++text;

    if (startsWithLetters (text, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    if (startsWithLetters (text, "inf"))
        return negative ? -infinity : infinity;

    // The number's extent: digits, at most one point, and an exponent only where a
    // digit follows its 'e' and sign.
    const auto* wholeEnd = endOfDigits (text);
    const auto* end = *wholeEnd == '.' ? endOfDigits (wholeEnd + 1) : wholeEnd;

    if (end - text == (*wholeEnd == '.' ? 1 : 0))
        return 0.0; // no digit at all

    const auto* significandEnd = end;
    const char* exponentDigits = nullptr;

    if (*end == 'e' || *end == 'E')
    {
        const auto* afterSign = end + 1 + (end[1] == '-' || end[1] == '+' ? 1 : 0);

        if (isDigit (*afterSign))
        {
            exponentDigits = afterSign;
            end = endOfDigits (afterSign);
        }
    }

    double value = 0.0;
    const auto [stop, error] = std::from_chars (text, end, value);

    if (error == std::errc::result_out_of_range)
    {
        // Beyond the largest double or below the smallest: infinite or zero.
        const auto exponent = exponentDigits == nullptr ? 0 : readExponent (exponentDigits, end, exponentDigits[-1] == '-');
        value = isAtLeastOne (text, significandEnd, exponent) ? infinity : 0.0;
    }
    else if (error != std::errc() || stop != end)
    {
        value = 0.0; // not reached: the extent is a number that from_chars reads whole
    }

    return negative ? -value : value;
}
} // namespace tamsel::state
