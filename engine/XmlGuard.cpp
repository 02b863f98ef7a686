#include "XmlGuard.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tamsel::state
{
namespace
{
// The length of the well-formed UTF-8 sequence that starts the bytes, or 0: overlong
// forms, surrogates, code points above U+10FFFF, stray continuation bytes and cut
// sequences are refused, since a lenient decoder reads each of them as something else
// (C0 BC as '<', a cut sequence by taking the bytes that follow).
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

bool isSpace (unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isLetter (unsigned char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit (unsigned char c) noexcept { return c >= '0' && c <= '9'; }
bool isNameStart (unsigned char c) noexcept { return isLetter (c) || c == '_' || c == ':'; }
bool isNameCharacter (unsigned char c) noexcept { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

int hexDigitValue (unsigned char c) noexcept
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A stretch of the text: where a name begins and how long it is.
struct Span
{
    size_t start = 0;
    size_t length = 0;
};

// One pass over the text, by XML's grammar restricted to the plain forms in XmlGuard.h.
// Names are ASCII, so everything outside text, values and comments is read byte by
// byte, and only these three hold other characters, whose UTF-8 is checked there. Open elements are kept on a stack of fixed size, and so are the
// attribute names of the element being read, so nothing is allocated.
class PlainXmlReader
{
public:
    PlainXmlReader (const unsigned char* textToRead, size_t numBytes, const XmlLimits& limitsToApply) noexcept
        : text (textToRead), end (numBytes), limits (limitsToApply)
    {
        limits.maximumDepth = std::min (limits.maximumDepth, maximumStateNesting);
        limits.maximumAttributes = std::min (limits.maximumAttributes, maximumAttributesPerElement);
    }

    XmlVerdict run() noexcept
    {
        if (startsWith ("<?xml") && isSpace (byteAt (position + 5)) && ! readDeclaration())
            return verdict;

        if (! skipMiscellany() || ! readElements() || ! skipMiscellany())
            return verdict;

        return position == end ? XmlVerdict::plain : XmlVerdict::malformed;
    }

private:
    unsigned char byteAt (size_t at) const noexcept { return at < end ? text[at] : 0; }

    bool startsWith (const char* token) const noexcept
    {
        const auto length = std::strlen (token);
        return end - position >= length && std::memcmp (text + position, token, length) == 0;
    }

    bool refuse (XmlVerdict why) noexcept
    {
        verdict = why;
        return false;
    }

    // Steps over one character of text, a value or a comment.
    bool skipCharacter() noexcept
    {
        if (text[position] < 0x80)
        {
            ++position;
            return true;
        }

        const auto length = utf8SequenceLength (text + position, end - position);

        if (length == 0)
            return refuse (XmlVerdict::notUtf8);

        position += length;
        return true;
    }

    bool skipSpace() noexcept
    {
        const auto from = position;

        while (position < end && isSpace (text[position]))
            ++position;

        return position > from;
    }

    bool expect (const char* token) noexcept
    {
        if (! startsWith (token))
            return refuse (XmlVerdict::malformed);

        position += std::strlen (token);
        return true;
    }

    bool readName (Span& name) noexcept
    {
        if (! isNameStart (byteAt (position)))
            return refuse (XmlVerdict::malformed);

        name.start = position;

        while (position < end && isNameCharacter (text[position]))
            ++position;

        name.length = position - name.start;
        return true;
    }

    bool sameName (const Span& a, const Span& b) const noexcept
    {
        return a.length == b.length && std::memcmp (text + a.start, text + b.start, a.length) == 0;
    }

    bool countName() noexcept
    {
        return ++names <= limits.maximumNames || refuse (XmlVerdict::tooCostly);
    }

    // S? '=' S?
    bool readEquals() noexcept
    {
        skipSpace();

        if (! expect ("="))
            return false;

        skipSpace();
        return true;
    }

    // A quoted value of the declaration, each of its characters accepted by the test.
    template <typename Accepts>
    bool readDeclarationValue (Accepts accepts, Span& value) noexcept
    {
        const auto quote = byteAt (position);

        if (quote != '"' && quote != '\'')
            return refuse (XmlVerdict::malformed);

        value.start = ++position;

        while (position < end && text[position] != quote && accepts (text[position], position - value.start))
            ++position;

        value.length = position - value.start;

        if (value.length == 0 || byteAt (position) != quote)
            return refuse (XmlVerdict::malformed);

        ++position;
        return true;
    }

    bool isValue (const Span& value, const char* expected) const noexcept
    {
        return value.length == std::strlen (expected) && std::memcmp (text + value.start, expected, value.length) == 0;
    }

    // '<?xml' version, then encoding and standalone where given, '?>'. Its values hold
    // no '?', so the declaration ends at its first "?>" for any reader.
    bool readDeclaration() noexcept
    {
        position = 5;
        skipSpace();

        const auto isVersion = [] (unsigned char c, size_t index)
        { return index == 0 ? c == '1' : index == 1 ? c == '.' : isDigit (c); };
        const auto isEncodingName = [] (unsigned char c, size_t index)
        { return isLetter (c) || (index > 0 && (isDigit (c) || c == '.' || c == '_' || c == '-')); };
        const auto isLetterOrDigit = [] (unsigned char c, size_t) { return isLetter (c) || isDigit (c); };
        Span value;

        if (! expect ("version") || ! readEquals() || ! readDeclarationValue (isVersion, value))
            return false;

        if (value.length < 3)
            return refuse (XmlVerdict::malformed); // "1" or "1." without a digit after the point

        auto spaced = skipSpace();

        if (spaced && startsWith ("encoding"))
        {
            if (! expect ("encoding") || ! readEquals() || ! readDeclarationValue (isEncodingName, value))
                return false;

            spaced = skipSpace();
        }

        if (spaced && startsWith ("standalone"))
        {
            if (! expect ("standalone") || ! readEquals() || ! readDeclarationValue (isLetterOrDigit, value))
                return false;

            if (! isValue (value, "yes") && ! isValue (value, "no"))
                return refuse (XmlVerdict::malformed);

            skipSpace();
        }

        return expect ("?>");
    }

    // After "<!--": the comment's text holds no "--", and "-->" ends it.
    bool readComment() noexcept
    {
        while (position < end)
        {
            if (startsWith ("--"))
            {
                if (byteAt (position + 2) != '>')
                    return refuse (XmlVerdict::malformed);

                position += 3;
                return true;
            }

            if (! skipCharacter())
                return false;
        }

        return refuse (XmlVerdict::malformed);
    }

    // At markup beginning "<!" or "<?" that is not an element: a comment is skipped,
    // anything else refused.
    bool readCommentOrRefuse() noexcept
    {
        if (startsWith ("<!--"))
        {
            position += 4;
            return readComment();
        }

        return refuse (startsWith ("<?") ? XmlVerdict::processingInstruction : XmlVerdict::declaration);
    }

    // White space and comments before and after the element.
    bool skipMiscellany() noexcept
    {
        for (;;)
        {
            skipSpace();

            if (! startsWith ("<!") && ! startsWith ("<?"))
                return true;

            if (! readCommentOrRefuse())
                return false;
        }
    }

    // At '&': one of XML's five entities, or a numeric reference to a character.
    bool readReference() noexcept
    {
        if (++references > limits.maximumReferences)
            return refuse (XmlVerdict::tooCostly);

        ++position;

        for (const auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (name))
            {
                position += std::strlen (name);
                return true;
            }
        }

        if (byteAt (position) != '#')
            return refuse (XmlVerdict::reference);

        ++position;
        const auto hex = byteAt (position) == 'x';
        const uint32_t base = hex ? 16 : 10;
        const int mostDigits = hex ? 6 : 7; // as many as U+10FFFF needs
        uint32_t codePoint = 0;
        int digits = 0;

        if (hex)
            ++position;

        for (; byteAt (position) != ';'; ++position)
        {
            const auto digit = hexDigitValue (byteAt (position));

            if (digit < 0 || (uint32_t) digit >= base || ++digits > mostDigits)
                return refuse (XmlVerdict::reference);

            codePoint = codePoint * base + (uint32_t) digit;
        }

        ++position;

        if (digits == 0 || codePoint == 0 || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return refuse (XmlVerdict::reference);

        return true;
    }

    // After the opening quote: up to the same quote, with no '<' and only references.
    bool readAttributeValue (unsigned char quote) noexcept
    {
        while (position < end)
        {
            const auto c = text[position];

            if (c == quote)
            {
                ++position;
                return true;
            }

            if (c == '<')
                return refuse (XmlVerdict::malformed);

            if (! (c == '&' ? readReference() : skipCharacter()))
                return false;
        }

        return refuse (XmlVerdict::malformed);
    }

    // After '<': the name, the attributes and the tag's end. opened tells whether the
    // element has content (">") or is empty ("/>").
    bool readStartTag (Span& name, bool& opened) noexcept
    {
        if (! readName (name) || ! countName())
            return false;

        int attributes = 0;

        for (;;)
        {
            const auto spaced = skipSpace();

            if (startsWith ("/>") || startsWith (">"))
            {
                opened = byteAt (position) == '>';
                position += opened ? 1 : 2;
                return true;
            }

            Span attribute;

            if (! spaced || ! readName (attribute) || ! countName())
                return false;

            if (attributes >= limits.maximumAttributes)
                return refuse (XmlVerdict::tooCostly);

            for (int i = 0; i < attributes; ++i)
                if (sameName (attributeNames[(size_t) i], attribute))
                    return refuse (XmlVerdict::attributeTwice);

            attributeNames[(size_t) attributes++] = attribute;

            if (! readEquals())
                return false;

            const auto quote = byteAt (position);

            if (quote != '"' && quote != '\'')
                return refuse (XmlVerdict::malformed);

            ++position;

            if (! readAttributeValue (quote))
                return false;
        }
    }

    // After "</": the name of the innermost open element, S? and '>'.
    bool readEndTag() noexcept
    {
        Span name;

        if (! readName (name) || ! sameName (name, openElements[(size_t) depth - 1]))
            return refuse (XmlVerdict::malformed);

        skipSpace();
        --depth;
        return expect (">");
    }

    // Text between tags: no "]]>", references only as above.
    bool readText() noexcept
    {
        while (position < end && text[position] != '<')
        {
            if (startsWith ("]]>"))
                return refuse (XmlVerdict::malformed);

            if (! (text[position] == '&' ? readReference() : skipCharacter()))
                return false;
        }

        return true;
    }

    // The element at the position and everything in it, without recursion. White
    // space, comments and any declaration before it have been read.
    bool readElements() noexcept
    {
        do
        {
            if (depth > 0 && ! readText())
                return false;

            if (byteAt (position) != '<' || (depth == 0 && startsWith ("</")))
                return refuse (XmlVerdict::malformed); // the end, text outside the element or a stray end tag

            if (startsWith ("</"))
            {
                position += 2;

                if (! readEndTag())
                    return false;

                continue;
            }

            if (startsWith ("<!") || startsWith ("<?"))
            {
                if (! readCommentOrRefuse())
                    return false;

                continue;
            }

            ++position;
            Span name;
            bool opened = false;

            if (! readStartTag (name, opened))
                return false;

            if (opened)
            {
                if (depth >= limits.maximumDepth)
                    return refuse (XmlVerdict::tooDeep);

                openElements[(size_t) depth++] = name;
            }
        } while (depth > 0);

        return true;
    }

    const unsigned char* text;
    size_t end;
    XmlLimits limits;
    size_t position = 0;
    int depth = 0;
    int names = 0;
    int references = 0;
    std::array<Span, (size_t) maximumStateNesting> openElements {};
    std::array<Span, (size_t) maximumAttributesPerElement> attributeNames {};
    XmlVerdict verdict = XmlVerdict::malformed;
};
} // namespace

XmlVerdict checkStateXml (const char* text, size_t numBytes, const XmlLimits& limits) noexcept
{
    // The text ends at the block's zero byte, which XML allows nowhere.
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = (size_t) (zero - text);

    return PlainXmlReader (reinterpret_cast<const unsigned char*> (text), numBytes, limits).run();
}
} // namespace tamsel::state
