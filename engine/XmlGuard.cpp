#include "XmlGuard.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cstdint>
#include <cstring>

// The walk below mirrors JUCE 7.0.5's XML reader step by step; another version may
// read differently, so an upgrade must review the walk first.
static_assert (JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5,
               "XmlGuard.cpp mirrors JUCE 7.0.5's XmlDocument: review it against this JUCE's reader, then update this check");

namespace tamsel::state
{
namespace
{
// The length of the well-formed UTF-8 sequence that starts the bytes, or 0: overlong
// forms, surrogates, code points above U+10FFFF, stray continuation bytes and cut
// sequences are all refused, since JUCE's decoder reads each of them as something
// else (C0 BC as '<', a cut sequence by skipping the bytes that follow).
size_t utf8SequenceLength (const unsigned char* bytes, size_t available) noexcept
{
    const auto lead = bytes[0];

    if (lead < 0x80)
        return 1;

    size_t length = 0;
    uint32_t codePoint = 0;
    uint32_t smallest = 0;

    if ((lead & 0xe0) == 0xc0)
    {
        length = 2;
        codePoint = lead & 0x1fu;
        smallest = 0x80;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
        length = 3;
        codePoint = lead & 0x0fu;
        smallest = 0x800;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    }
    else
    {
        return 0;
    }

    if (length > available)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;

        codePoint = (codePoint << 6) | (bytes[i] & 0x3fu);
    }

    if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;

    return length;
}

bool isShortestFormUtf8 (const unsigned char* bytes, size_t numBytes) noexcept
{
    for (size_t position = 0; position < numBytes;)
    {
        const auto length = utf8SequenceLength (bytes + position, numBytes - position);

        if (length == 0)
            return false;

        position += length;
    }

    return true;
}

bool isValidCharacter (uint64_t codePoint) noexcept
{
    return codePoint > 0 && codePoint <= 0x10ffff && (codePoint < 0xd800 || codePoint > 0xdfff);
}

int hexDigitValue (unsigned char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Walks valid UTF-8 text along the same path as JUCE 7.0.5's XmlDocument: the same
// skipping of white space, comments and processing instructions, the same reading of
// tags, attributes, quoted values, character references, CDATA and text, and the same
// recovery after malformed markup (which keeps reading, so it can still nest deeper).
// Where JUCE recurses, this recurses too, but never past the depth limit. Character
// classes (white space, letters in names) are JUCE's own, which follow the C library's
// locale, so both read a name or a gap alike.
class JuceReaderWalk
{
public:
    JuceReaderWalk (const unsigned char* textToRead, size_t numBytes, int maximumDepthToAllow) noexcept
        : text (textToRead), end (numBytes), maximumDepth (maximumDepthToAllow)
    {
    }

    XmlVerdict run() noexcept
    {
        if (end == 0)
            return XmlVerdict::safe; // JUCE refuses empty text

        // The header. skipNextWhiteSpace has already taken any leading "<?...?>", as in JUCE.
        skipNextWhiteSpace();

        if (startsWith (input, "<?xml"))
        {
            const auto headerEnd = find (input, "?>");

            if (headerEnd == notFound)
                return XmlVerdict::safe; // a malformed header, which JUCE refuses

            input = headerEnd + 2;
            skipNextWhiteSpace();
        }

        // JUCE expands entities defined here, recursively and without a bound.
        if (startsWith (input, "<!DOCTYPE"))
            return XmlVerdict::declaration;

        readNextElement();
        return verdict;
    }

private:
    static constexpr size_t notFound = SIZE_MAX;

    unsigned char byteAt (size_t position) const noexcept { return position < end ? text[position] : 0; }

    uint32_t characterAt (size_t position) const noexcept
    {
        if (position >= end)
            return 0;

        const auto length = utf8SequenceLength (text + position, end - position);
        uint32_t c = text[position];

        if (length > 1)
        {
            c &= 0x7fu >> length;

            for (size_t i = 1; i < length; ++i)
                c = (c << 6) | (text[position + i] & 0x3fu);
        }

        return c;
    }

    // The text is valid UTF-8 by now, so every step is at least one byte; the bound
    // keeps the walk finite whatever happens.
    size_t after (size_t position) const noexcept
    {
        return position < end ? position + std::max<size_t> (1, utf8SequenceLength (text + position, end - position)) : end;
    }

    size_t before (size_t position) const noexcept
    {
        while (position > 0 && (text[--position] & 0xc0) == 0x80)
        {
        }

        return position;
    }

    bool startsWith (size_t position, const char* token) const noexcept
    {
        const auto length = std::strlen (token);
        return position <= end && end - position >= length && std::memcmp (text + position, token, length) == 0;
    }

    bool startsWithIgnoringCase (size_t position, const char* token) const noexcept
    {
        const auto length = std::strlen (token);

        if (position > end || end - position < length)
            return false;

        for (size_t i = 0; i < length; ++i)
        {
            auto c = text[position + i];

            if (c >= 'A' && c <= 'Z')
                c = (unsigned char) (c - 'A' + 'a');

            if (c != (unsigned char) token[i])
                return false;
        }

        return true;
    }

    size_t find (size_t from, const char* token) const noexcept
    {
        for (auto position = from; position < end; ++position)
            if (startsWith (position, token))
                return position;

        return notFound;
    }

    static bool isWhitespace (uint32_t c) noexcept
    {
        return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c);
    }

    static bool isIdentifierCharacter (uint32_t c) noexcept
    {
        if (c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';

        return juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) c);
    }

    size_t endOfName (size_t position) const noexcept
    {
        while (isIdentifierCharacter (characterAt (position)) && position < end)
            position = after (position);

        return position;
    }

    bool stopped() const noexcept { return verdict != XmlVerdict::safe; }

    bool countName() noexcept
    {
        if (++names <= maximumStateNames)
            return true;

        verdict = XmlVerdict::tooCostly;
        return false;
    }

    uint32_t readNextChar() noexcept
    {
        if (input >= end)
        {
            outOfData = true;
            return 0;
        }

        const auto c = characterAt (input);
        input = after (input);
        return c;
    }

    void skipNextWhiteSpace() noexcept
    {
        for (;;)
        {
            while (input < end && isWhitespace (characterAt (input)))
                input = after (input);

            if (input >= end)
            {
                outOfData = true;
                return;
            }

            if (byteAt (input) == '<' && startsWith (input + 1, "!--"))
            {
                const auto close = find (input + 4, "-->");

                if (close == notFound)
                {
                    input += 4;
                    outOfData = true;
                    return;
                }

                input = close + 3;
                continue;
            }

            if (byteAt (input) == '<' && byteAt (input + 1) == '?')
            {
                const auto close = find (input + 2, "?>");

                if (close == notFound)
                {
                    input += 2;
                    outOfData = true;
                    return;
                }

                input = close + 2;
                continue;
            }

            return;
        }
    }

    // At a '&' in an attribute value or in text. Only the five predefined entities and
    // references to real characters pass: every other name is looked up in the DOCTYPE,
    // and JUCE's reading of a malformed reference can run past the end of the text.
    void readEntity() noexcept
    {
        ++input;

        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWithIgnoringCase (input, name))
            {
                input += std::strlen (name);
                return;
            }
        }

        if (byteAt (input) != '#')
        {
            verdict = XmlVerdict::entity;
            return;
        }

        ++input;
        const auto hex = byteAt (input) == 'x' || byteAt (input) == 'X';
        const int base = hex ? 16 : 10;
        const int maximumDigits = hex ? 8 : 12; // where JUCE gives up on the number
        uint64_t codePoint = 0;
        int digits = 0;

        if (hex)
            ++input;

        for (; byteAt (input) != ';'; ++input)
        {
            const auto digit = hexDigitValue (byteAt (input));

            if (digit < 0 || digit >= base || ++digits > maximumDigits)
            {
                verdict = XmlVerdict::entity;
                return;
            }

            codePoint = codePoint * (uint64_t) base + (uint64_t) digit;
        }

        ++input;

        if (digits == 0 || ! isValidCharacter (codePoint))
            verdict = XmlVerdict::entity;
    }

    void readQuotedString() noexcept
    {
        const auto quote = readNextChar();

        while (! outOfData && ! stopped())
        {
            const auto start = input;
            const auto c = readNextChar();

            if (c == quote)
                break;

            // JUCE steps back one character here, and at the end of the text one more.
            input = c == 0 ? before (input) : start;

            if (c == '&')
            {
                if (++references > maximumStateReferences)
                {
                    verdict = XmlVerdict::tooCostly;
                    return;
                }

                readEntity();
                continue;
            }

            for (;;)
            {
                const auto character = characterAt (input);

                if (character == quote)
                {
                    input = after (input);
                    return;
                }

                if (character == '&')
                    break;

                if (character == 0)
                {
                    outOfData = true;
                    break;
                }

                input = after (input);
            }
        }
    }

    // Text between elements: returns false where JUCE stops reading the parent's children.
    bool readCharacters() noexcept
    {
        while (! stopped())
        {
            const auto c = byteAt (input);

            if (c == '<')
            {
                if (! startsWith (input + 1, "!--"))
                    return true;

                const auto close = find (input + 4, "-->");

                if (close == notFound)
                {
                    outOfData = true;
                    return false;
                }

                input = close + 3;
            }
            else if (c == 0)
            {
                outOfData = true;
                return false;
            }
            else if (c == '&')
            {
                readEntity();
            }
            else
            {
                while (byteAt (input) != '<' && byteAt (input) != '&' && byteAt (input) != 0)
                    input = after (input);

                if (byteAt (input) == 0)
                {
                    outOfData = true;
                    return false;
                }
            }
        }

        return false;
    }

    void readChildElements() noexcept
    {
        if (++depth > maximumDepth)
        {
            verdict = XmlVerdict::tooDeep;
            return;
        }

        while (! stopped())
        {
            const auto beforeWhitespace = input;
            skipNextWhiteSpace();

            if (outOfData)
                break;

            if (byteAt (input) == '<')
            {
                if (byteAt (input + 1) == '/')
                {
                    const auto close = find (input, ">");

                    if (close != notFound)
                        input = close + 1;

                    break;
                }

                if (byteAt (input + 1) == '!' && startsWith (input + 2, "[CDATA["))
                {
                    const auto close = find (input + 9, "]]>");

                    if (close == notFound)
                    {
                        input = end;
                        outOfData = true;
                    }
                    else
                    {
                        input = close + 3;
                    }
                }
                else if (! readNextElement())
                {
                    break;
                }
            }
            else
            {
                input = beforeWhitespace;

                if (! readCharacters())
                    break;

                // JUCE goes back to where the white space began. When that is a processing
                // instruction with text after it, it skips the instruction, finds the text,
                // goes back to the instruction and so on for ever.
                if (input == beforeWhitespace)
                {
                    verdict = XmlVerdict::neverEnds;
                    break;
                }
            }
        }

        --depth;
    }

    // Returns whether JUCE would make an element here.
    bool readNextElement() noexcept
    {
        skipNextWhiteSpace();

        if (outOfData || byteAt (input) != '<')
            return false;

        ++input;

        // Any other declaration (ENTITY, ELEMENT, a DOCTYPE out of place): JUCE finds
        // no tag name and fails; it is never part of a state.
        if (byteAt (input) == '!')
        {
            verdict = XmlVerdict::declaration;
            return false;
        }

        auto nameEnd = endOfName (input);

        if (nameEnd == input)
        {
            skipNextWhiteSpace();
            nameEnd = endOfName (input);

            if (nameEnd == input)
                return false;
        }

        input = nameEnd;
        int attributes = 0;

        if (! countName())
            return true;

        for (;;)
        {
            skipNextWhiteSpace();

            if (stopped())
                return true;

            const auto c = characterAt (input);

            if (c == '/' && byteAt (input + 1) == '>')
            {
                input += 2;
                break;
            }

            if (c == '>')
            {
                ++input;
                readChildElements();
                break;
            }

            if (! isIdentifierCharacter (c) || input >= end)
                break;

            input = endOfName (input);
            skipNextWhiteSpace();

            if (readNextChar() != '=')
                break;

            // JUCE keeps the attribute, and pools its name, only once a quote follows;
            // counting it from here on is never fewer than JUCE makes.
            if (! countName() || ++attributes > maximumAttributesPerElement)
            {
                verdict = XmlVerdict::tooCostly;
                return true;
            }

            skipNextWhiteSpace();

            if (byteAt (input) != '"' && byteAt (input) != '\'')
                break;

            readQuotedString();
        }

        return true;
    }

    const unsigned char* text;
    size_t end;
    int maximumDepth;
    size_t input = 0;
    bool outOfData = false;
    int depth = 0;
    int references = 0;
    int names = 0;
    XmlVerdict verdict = XmlVerdict::safe;
};
} // namespace

XmlVerdict checkStateXml (const char* text, size_t numBytes, int maximumDepth) noexcept
{
    // JUCE's reader stops at the first zero byte.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = (size_t) (zero - text);

    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    if (! isShortestFormUtf8 (bytes, numBytes))
        return XmlVerdict::notUtf8;

    return JuceReaderWalk (bytes, numBytes, maximumDepth).run();
}
} // namespace tamsel::state
