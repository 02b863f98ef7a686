#include "LeadingNumber.h"
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace tamsel::state
{
namespace
{
// ASCII letters only, in either case, as JUCE compares them here.
bool startsWithLetters (juce::String::CharPointerType text, const char* lowerCaseLetters)
{
    for (; *lowerCaseLetters != 0; ++lowerCaseLetters, ++text)
    {
        auto c = *text;

        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';

        if (c != (juce::juce_wchar) *lowerCaseLetters)
            return false;
    }

    return true;
}

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// Far beyond any double's decimal exponent (about -324 to 309) and far from the
// limits of the integer that holds it.
constexpr int64_t exponentLimit = 100000;

// Enough significant digits to round any decimal text correctly: the exact halfway
// point between two doubles never needs more than 767. The digits dropped beyond
// these count only as "something non-zero follows".
constexpr size_t digitsKept = 800;
} // namespace

double readLeadingNumber (const juce::String& textToRead)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    auto text = textToRead.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*text == '-' || *text == '+')
    {
        negative = *text == '-';
        ++text;
    }

    if (startsWithLetters (text, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    if (startsWithLetters (text, "inf"))
        return negative ? -infinity : infinity;

    // The significant digits, without leading zeros, and the power of ten of the
    // first one: the value is 0.digits times 10^exponent.
    std::string digits;
    bool nonZeroDropped = false;
    int64_t exponent = 0;
    bool anyDigit = false;
    bool pointSeen = false;

    for (;; ++text)
    {
        const auto c = *text;

        if (c == '.' && ! pointSeen)
        {
            pointSeen = true;
            continue;
        }

        if (! isDigit (c))
            break;

        anyDigit = true;

        if (digits.empty() && c == '0')
        {
            if (pointSeen && exponent > -exponentLimit)
                --exponent;

            continue;
        }

        if (! pointSeen && exponent < exponentLimit)
            ++exponent;

        if (digits.size() < digitsKept)
            digits.push_back ((char) c);
        else
            nonZeroDropped = nonZeroDropped || c != '0';
    }

    if (! anyDigit)
        return 0.0;

    if (*text == 'e' || *text == 'E')
    {
        auto afterE = text + 1;
        bool negativeExponent = false;

        if (*afterE == '-' || *afterE == '+')
        {
            negativeExponent = *afterE == '-';
            ++afterE;
        }

        // "4e" and "4e-" are 4: the exponent counts only with a digit.
        int64_t written = 0;

        for (; isDigit (*afterE); ++afterE)
            if (written < exponentLimit)
                written = written * 10 + (int64_t) (*afterE - '0');

        exponent += negativeExponent ? -written : written;
    }

    if (digits.empty())
        return negative ? -0.0 : 0.0;

    // 0.1 * 10^310 is already beyond the largest double; 10^-324 rounds to zero.
    if (exponent > 310)
        return negative ? -infinity : infinity;

    if (exponent < -330)
        return negative ? -0.0 : 0.0;

    if (nonZeroDropped)
        digits.push_back ('1');

    const auto written = "0." + digits + "e" + std::to_string (exponent);
    double value = 0.0;
    const auto [end, error] = std::from_chars (written.data(), written.data() + written.size(), value);

    if (error == std::errc::result_out_of_range)
        value = exponent > 0 ? infinity : 0.0;

    return negative ? -value : value;
}
} // namespace tamsel::state
