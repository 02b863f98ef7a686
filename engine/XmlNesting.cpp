/*
 * Decides whether XML text opens more elements inside one another than a limit, in one linear pass
 * that allocates nothing. Scanner holds the text, its end and a read position. xmlNestsWithin
 * drives it: plain characters are stepped over, comments, CDATA and other "<!" or "<?" constructs
 * are skipped to their closing token, start tags raise the depth and end tags lower it.
 */
#include "XmlNesting.h"
#include <cstring>

namespace tamsel::state
{
namespace
{
class Scanner
{
public:
    Scanner (const char* textToScan, size_t numBytes) noexcept : text (textToScan), end (numBytes)
    {
        // The end moves to the first zero byte, so nothing past it is ever scanned.
        if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
            end = (size_t) (zero - text);
    }

    bool atEnd() const noexcept { return position >= end; }
    char current() const noexcept { return text[position]; }
    void advance() noexcept { ++position; }

    bool startsWith (const char* token) const noexcept
    {
        const auto length = std::strlen (token);
        // The remaining length is checked first, so memcmp never reads past the end.
        return end - position >= length && std::memcmp (text + position, token, length) == 0;
    }

    void skipPast (const char* token) noexcept
    {
        while (! atEnd() && ! startsWith (token))
            ++position;

        // A token never found leaves the position at the end, which stops the caller's loop.
        position = atEnd() ? end : position + std::strlen (token);
    }

    // Moves past the '>' that closes a tag, ignoring any inside quoted attribute
    // values; returns whether the tag closed itself with "/>".
    bool skipTag() noexcept
    {
        char quote = 0;
        char previous = 0;

        for (; ! atEnd(); ++position)
        {
            const auto c = current();

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                ++position;
                return previous == '/';
            }

            previous = c;
        }

        // A tag left unclosed at the end returns false, so the caller counts it as opened.
        return false;
    }

private:
    const char* text;
    size_t end;
    size_t position = 0;
};
} // namespace

bool xmlNestsWithin (const char* text, size_t numBytes, int maximumDepth) noexcept
{
    Scanner scanner (text, numBytes);
    int depth = 0;

    // Only a start tag that does not close itself raises the depth: with a limit of 1,
    // "<a><b/></a>" passes, while "<a><b>" fails at "<b>".
    while (! scanner.atEnd())
    {
        if (scanner.current() != '<')
            scanner.advance();
        else if (scanner.startsWith ("<!--"))
            scanner.skipPast ("-->");
        else if (scanner.startsWith ("<![CDATA["))
            scanner.skipPast ("]]>");
        else if (scanner.startsWith ("<?") || scanner.startsWith ("<!"))
            scanner.skipPast (">");
        else if (scanner.startsWith ("</"))
        {
            // The end tag's name is never compared with the open element's.
            --depth;
            scanner.skipPast (">");
        }
        else if (! scanner.skipTag() && ++depth > maximumDepth)
            return false;
    }

    return true;
}
} // namespace tamsel::state
