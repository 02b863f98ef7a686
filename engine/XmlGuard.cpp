#include "XmlGuard.h"
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace tamsel::state
{
namespace
{
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What JUCE's writer writes; every other character it writes as a reference.
bool isWritten (char c) noexcept { return (c >= 0x20 && c <= 0x7e) || isSpace (c); }

bool startsWith (std::string_view text, size_t at, std::string_view token) noexcept
{
    return at <= text.size() && text.substr (at, token.size()) == token;
}

// The length of the reference at the '&' at, or 0 when it is none that a writer of XML
// writes. Its digits are read no further than one past the most allowed.
size_t referenceLength (std::string_view text, size_t at) noexcept
{
    for (std::string_view entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (startsWith (text, at, entity))
            return entity.size();

    if (! startsWith (text, at, "&#"))
        return 0;

    const auto hex = startsWith (text, at + 2, "x");
    const auto digits = std::min (at + (hex ? 3 : 2), text.size());
    const auto mostDigits = (size_t) (hex ? 6 : 7); // as many as U+10FFFF needs
    uint32_t code = 0;
    const auto* first = text.data() + digits;
    const auto [last, error] = std::from_chars (first, first + std::min (mostDigits + 1, text.size() - digits), code, hex ? 16 : 10);
    const auto end = (size_t) (last - text.data());

    if (error != std::errc() || end - digits > mostDigits || ! startsWith (text, end, ";")
        || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;

    return end + 1 - at;
}

// Where the markup begins: after white space and the XML declaration, which the reader
// skips to its first "?>" unread. One never finished is left to the reader, which
// refuses it.
size_t startOfMarkup (std::string_view text) noexcept
{
    const auto at = std::min (text.find_first_not_of (" \t\r\n"), text.size());

    if (! startsWith (text, at, "<?xml") || at + 5 >= text.size() || ! isSpace (text[at + 5]))
        return at;

    return std::min (text.find ("?>", at), text.size() - 2) + 2;
}
} // namespace

XmlVerdict checkStateXml (const char* bytes, size_t numBytes, const XmlLimits& limits) noexcept
{
    // The block's zero byte ends the text for JUCE's reader too.
    auto text = std::string_view (bytes, numBytes);
    text = text.substr (0, text.find ('\0'));
    const auto markupStart = startOfMarkup (text);

    if (! std::all_of (text.begin(), text.begin() + (std::ptrdiff_t) markupStart, isWritten))
        return XmlVerdict::notAscii;

    // No '<' may stand in a tag or a quoted value, so every '<' is met in text: the tags
    // counted are all that any reading of the text can find.
    enum
    {
        inText,
        inTag,
        inValue
    } state = inText;
    char quote = 0;
    auto endTag = false;
    int depth = 0, names = 0, attributes = 0, references = 0;

    for (auto at = markupStart; at < text.size(); ++at)
    {
        const auto c = text[at];

        switch (c)
        {
            case '&':
                if (const auto length = referenceLength (text, at); length == 0)
                    return XmlVerdict::reference;
                else if (++references > limits.maximumReferences)
                    return XmlVerdict::tooCostly;
                else
                    at += length - 1;
                break;

            case '<':
            {
                const auto next = at + 1 < text.size() ? text[at + 1] : '\0';
                endTag = next == '/';

                if (state != inText || next == '!' || next == '?' || (endTag && --depth < 0))
                    return XmlVerdict::markup;
                if (! endTag && ++names > limits.maximumNames)
                    return XmlVerdict::tooCostly;

                attributes = 0;
                state = inTag;
                break;
            }

            case '"':
            case '\'':
                if (state == inTag)
                    quote = c;
                if (state == inTag || (state == inValue && c == quote))
                    state = state == inTag ? inValue : inTag;
                break;

            case '=':
                if (state == inTag && (++attributes > limits.maximumAttributes || ++names > limits.maximumNames))
                    return XmlVerdict::tooCostly;
                break;

            case '>':
                if (state != inTag)
                    break;

                state = inText;

                if (! endTag && text[at - 1] != '/' && ++depth > limits.maximumDepth)
                    return XmlVerdict::tooDeep;
                break;

            default:
                if (! isWritten (c))
                    return XmlVerdict::notAscii;
        }
    }

    return XmlVerdict::plain;
}
} // namespace tamsel::state
