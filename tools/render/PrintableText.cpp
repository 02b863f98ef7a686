/*
 * Turns any bytes into text a terminal shows as plain characters. printable walks the input one
 * sequence at a time. decodeOne measures and checks the sequence at the front. A sequence that
 * decodes to a non-control code point is copied as it is, and anything else goes through
 * appendEscaped, byte by byte.
 */
#include "PrintableText.h"
#include <cstdint>

namespace tamsel::render
{
namespace
{
// The length of the well-formed UTF-8 sequence at the start of text and its code point,
// or 0 when it is not one (a stray or missing continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF).
int decodeOne (std::string_view text, std::uint32_t& codePoint)
{
    const auto lead = (unsigned char) text[0];
    // The lead byte's high bits give the length: 0xC3 (110xxxxx) gives 2, 0xE2 gives 3 and 0xF0
    // gives 4, while a continuation byte (0x80 to 0xBF) or 0xF8 and above gives 0.
    const auto length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
                                      : (lead >> 4) == 0xe   ? 3
                                      : (lead >> 3) == 0x1e  ? 4
                                                             : 0;

    if (length == 0 || text.size() < (std::size_t) length)
        return 0;

    // Keeps only the lead byte's payload bits: 0x7f >> 2 is 0x1f for two bytes, 0x0f for three and
    // 0x07 for four.
    codePoint = length == 1 ? lead : lead & (0x7fu >> length);

    for (int i = 1; i < length; ++i)
    {
        const auto next = (unsigned char) text[(std::size_t) i];

        if ((next & 0xc0) != 0x80)
            return 0;

        codePoint = (codePoint << 6) | (next & 0x3fu);
    }

    const std::uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };

    // Indexed by length, so C0 80, which decodes to 0, falls below the 0x80 a two-byte form must
    // reach and is refused as overlong.
    if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;

    return length;
}

bool isControl (std::uint32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0);
}

void appendEscaped (std::string& out, std::string_view bytes)
{
    constexpr char hex[] = "0123456789ABCDEF";

    for (const auto c : bytes)
    {
        const auto byte = (unsigned char) c;
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0xf];
    }
}
} // namespace

std::string printable (std::string_view utf8)
{
    std::string out;
    out.reserve (utf8.size());

    while (! utf8.empty())
    {
        std::uint32_t codePoint = 0;
        const auto length = decodeOne (utf8, codePoint);
        // A bad sequence advances by one byte only, so a valid character right after a stray byte
        // is still decoded and kept.
        const auto piece = utf8.substr (0, (std::size_t) (length > 0 ? length : 1));

        if (length == 0 || isControl (codePoint))
            appendEscaped (out, piece);
        else
            out += piece;

        utf8.remove_prefix (piece.size());
    }

    return out;
}
} // namespace tamsel::render
