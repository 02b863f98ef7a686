// The check that a state's XML text is what JUCE's writer writes, within the limits:
// what it accepts, what it refuses and why, and where each count reaches its limit.
#include <gtest/gtest.h>
#include "XmlGuard.h"
#include <string>

using tamsel::state::checkStateXml;
using tamsel::state::XmlLimits;
using tamsel::state::XmlVerdict;

namespace
{
// Joins times copies of text; a count of zero or less gives an empty string, and repeated ("<N>",
// 3) gives "<N><N><N>". The rows use it to build texts whose counts land exactly on a cap.
std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Builds count empty-valued attributes, each led by a space so the result can follow an element
// name: attributes (2) gives a0="" a1="" with a space before each. The names all differ, so an
// element built from it carries count attributes and count attribute names.
std::string attributes (int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += " a" + std::to_string (i) + "=\"\"";
    return result;
}

// The declaration as JUCE's writer puts it first; rows place it after space, after text, twice, or
// before a doctype, to mark which positions are allowed.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// A save in the writer's shape, used by both suites. Its depth is 1, since only STATE stays open
// while PARAM closes itself, and it has 4 names: STATE, PARAM, id and value.
const std::string save = declaration + " <STATE><PARAM id=\"distance\" value=\"16.0\"/></STATE>";

// Passes the size along with the bytes, so a text holding a zero byte reaches the checker whole;
// by default the limits are XmlLimits' own defaults.
XmlVerdict check (const std::string& text, const XmlLimits& limits = {})
{
    return checkStateXml (text.data(), text.size(), limits);
}

// Turns a verdict into its enumerator's name, so a failing check prints two readable names; a
// value matching no case falls through to "?".
const char* verdictName (XmlVerdict verdict)
{
    switch (verdict)
    {
        case XmlVerdict::plain: return "plain";
        case XmlVerdict::notAscii: return "notAscii";
        case XmlVerdict::markup: return "markup";
        case XmlVerdict::reference: return "reference";
        case XmlVerdict::tooDeep: return "tooDeep";
        case XmlVerdict::tooCostly: return "tooCostly";
    }
    return "?";
}

// One case: its name, the input text, and the verdict the checker must give.
struct VerdictRow
{
    // Becomes the test's suffix through the naming lambda, so it must hold only letters, digits
    // and underscores.
    const char* name;
    // A std::string, so texts built with an explicit length keep the bytes after an embedded zero.
    std::string text;
    XmlVerdict verdict;
};

// GoogleTest finds this for the parameter; printing only the name keeps the long cap texts out of
// its messages.
void PrintTo (const VerdictRow& row, std::ostream* os) { *os << row.name; }

class XmlVerdicts : public testing::TestWithParam<VerdictRow>
{
};
} // namespace

TEST_P (XmlVerdicts, JudgesTheText)
{
    // The streamed text is cut to its first 200 characters, since rows built at the caps run far
    // longer.
    EXPECT_STREQ (verdictName (check (GetParam().text)), verdictName (GetParam().verdict)) << GetParam().text.substr (0, 200);
}

// Texts that must pass. The byte check stops at the first zero byte, so "<A/>" followed by a zero
// and bad bytes passes. A reference passes when it is one of the five lowercase named entities, or
// is numeric up to U+10FFFF with at most six hex or seven decimal digits, leading zeros counted.
// Grammar faults, such as a wrong end tag, two roots or a cut value, are left to the reader.
INSTANTIATE_TEST_SUITE_P (
    XmlGuardPlain, XmlVerdicts,
    testing::Values (
        VerdictRow { "ASave", save, XmlVerdict::plain },
        VerdictRow { "NoDeclaration", "<STATE><PARAM id=\"distance\" value=\"40\"/></STATE>", XmlVerdict::plain },
        VerdictRow { "SpaceBeforeTheDeclaration", " \r\n\t" + declaration + "<A/>", XmlVerdict::plain },
        VerdictRow { "DeclarationInFull", "<?xml version='1.1' encoding='latin-1' standalone='yes' ?><A/>", XmlVerdict::plain },
        // The reader skips the declaration to its first "?>" without reading it.
        VerdictRow { "DeclarationHoldingMarkup", "<?xml version=\"<!DOCTYPE &x; <?pi\"?><A/>", XmlVerdict::plain },
        VerdictRow { "SpaceInTags", "<A\n\ta = 'x'  b\t=\"y\"  ><B /></A\n>", XmlVerdict::plain },
        VerdictRow { "NameCharacters", "<_a:b-c.d9 x.y-z_:1=''></_a:b-c.d9>", XmlVerdict::plain },
        VerdictRow { "QuotesInsideTheOtherQuotes", "<A x='\"' y=\"'\" z=\">/\"/>", XmlVerdict::plain },
        VerdictRow { "MarkupCharactersInText", "<A>a > b \"c\" 'd' = e /> ]]></A>", XmlVerdict::plain },
        VerdictRow { "AllReferences", "<A x=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x1F600;&#x10FFFF;&#1114111;&#0065;&#x0041;\">&#233;</A>",
                     XmlVerdict::plain },
        VerdictRow { "BadBytesAfterTheZero", std::string ("<A/>\0\xff\xc0\xbc<!DOCTYPE", 16), XmlVerdict::plain },
        // The grammar is the reader's to judge.
        VerdictRow { "Empty", "", XmlVerdict::plain },
        VerdictRow { "WrongEndTag", "<A><B></C></A>", XmlVerdict::plain },
        VerdictRow { "TwoElements", "<A/><B/>", XmlVerdict::plain },
        VerdictRow { "ValueCutShort", "<A x=\"1", XmlVerdict::plain }),
    [] (const auto& row) { return std::string (row.param.name); });

// Texts that must be refused, grouped by verdict. notAscii covers any byte outside printable ASCII
// except space, tab, CR and LF, so form feed and a byte order mark are included. markup covers a
// comment, doctype, CDATA section or processing instruction. It also covers a declaration anywhere
// but first after leading space, a '<' inside a tag or value, and an end tag while no element is
// open. reference covers any '&' that does not begin an accepted entity or numeric reference,
// including zero, surrogates and text ending midway.
INSTANTIATE_TEST_SUITE_P (
    XmlGuardRefused, XmlVerdicts,
    testing::Values (
        VerdictRow { "RawMultiByteCharacters", "<A x=\"\xc3\xa9\xe2\x82\xac\"/>", XmlVerdict::notAscii },
        VerdictRow { "ByteOrderMark", "\xef\xbb\xbf" + save, XmlVerdict::notAscii },
        VerdictRow { "OverlongLessThan", "<A x=\"\xc0\xbc\"/>", XmlVerdict::notAscii },
        VerdictRow { "ByteFF", "<A>\xff</A>", XmlVerdict::notAscii },
        VerdictRow { "ControlCharacter", "<A x=\"\x01\"/>", XmlVerdict::notAscii },
        VerdictRow { "FormFeedAsSpace", "<A\fx=\"1\"/>", XmlVerdict::notAscii },
        VerdictRow { "Delete", "<A>\x7f</A>", XmlVerdict::notAscii },
        VerdictRow { "NonAsciiInTheDeclaration", "<?xml version=\"1.0\" encoding=\"\xc3\xa9\"?><A/>", XmlVerdict::notAscii },
        VerdictRow { "NonAsciiAfterTheElement", "<A/>\xc3\xa9", XmlVerdict::notAscii },

        VerdictRow { "Comment", "<A><!-- a --></A>", XmlVerdict::markup },
        VerdictRow { "CommentBeforeTheElement", "<!-- a --><A/>", XmlVerdict::markup },
        VerdictRow { "Doctype", "<!DOCTYPE A><A/>", XmlVerdict::markup },
        VerdictRow { "DoctypeAfterTheDeclaration", declaration + "\n<!DOCTYPE A [<!ENTITY a \"&a;\">]><A x=\"&a;\"/>",
                     XmlVerdict::markup },
        VerdictRow { "CdataSection", "<A><![CDATA[x]]></A>", XmlVerdict::markup },
        VerdictRow { "ProcessingInstructionBefore", "<?pi?><A/>", XmlVerdict::markup },
        VerdictRow { "ProcessingInstructionInside", "<A><?pi?>text</A>", XmlVerdict::markup },
        VerdictRow { "ProcessingInstructionAfter", "<A/><?pi?>", XmlVerdict::markup },
        VerdictRow { "SecondDeclaration", declaration + declaration + "<A/>", XmlVerdict::markup },
        VerdictRow { "DeclarationNameGoesOn", "<?xml-model href=\"x\"?><A/>", XmlVerdict::markup },
        VerdictRow { "DeclarationAfterText", "x" + declaration + "<A/>", XmlVerdict::markup },
        VerdictRow { "LessThanInAValue", "<A x=\"<\"/>", XmlVerdict::markup },
        VerdictRow { "LessThanInATag", "<A <B/>", XmlVerdict::markup },
        // A quote that opens no value to a reader hides what follows from a scan that
        // takes it for one, unless no '<' may stand in a value.
        VerdictRow { "StrayQuote", "<R><A \"><B><C></C></B></R>", XmlVerdict::markup },
        VerdictRow { "EndTagFirst", "</A><A/>", XmlVerdict::markup },
        VerdictRow { "EndTagWithNothingOpen", "<A/></A><B>", XmlVerdict::markup },

        VerdictRow { "UndefinedEntityInAValue", "<A x=\"&x;\"/>", XmlVerdict::reference },
        VerdictRow { "UndefinedEntityInText", "<A>&x;</A>", XmlVerdict::reference },
        VerdictRow { "EntityInCapitals", "<A x=\"&LT;\"/>", XmlVerdict::reference },
        VerdictRow { "EntityWithoutSemicolon", "<A x=\"&amp\"/>", XmlVerdict::reference },
        VerdictRow { "AmpersandAlone", "<A>a & b;</A>", XmlVerdict::reference },
        VerdictRow { "AmpersandInATag", "<A & x=\"1\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceToASurrogate", "<A x=\"&#xD800;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceBeyondUnicode", "<A x=\"&#x110000;\"/>", XmlVerdict::reference },
        VerdictRow { "DecimalReferenceBeyondUnicode", "<A x=\"&#1114112;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceToZero", "<A x=\"&#0;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceWithoutDigits", "<A x=\"&#x;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceWithASign", "<A x=\"&#-65;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceWithALetter", "<A x=\"&#12a;\"/>", XmlVerdict::reference },
        VerdictRow { "HexReferenceWithCapitalX", "<A x=\"&#X41;\"/>", XmlVerdict::reference },
        VerdictRow { "HexReferenceWithSevenDigits", "<A x=\"&#x0000041;\"/>", XmlVerdict::reference },
        VerdictRow { "DecimalReferenceWithEightDigits", "<A x=\"&#00000065;\"/>", XmlVerdict::reference },
        VerdictRow { "TextEndingInsideAReference", "<A x=\"&#x", XmlVerdict::reference },
        VerdictRow { "TextEndingInAnAmpersand", "<A>&", XmlVerdict::reference },
        VerdictRow { "TextEndingAfterTheDigits", "<A x=\"&#65", XmlVerdict::reference }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
// A text, the limit it tests and the smallest value of that limit that accepts it:
// one less must refuse it with the verdict given.
struct LimitRow
{
    const char* name;
    std::string text;
    // A pointer to the one XmlLimits member the row tests, so one test body can lower any of the
    // int limits.
    int XmlLimits::* limit;
    // The count the text reaches on that limit: open elements for depth, names of elements and
    // attributes, the attributes of the fullest element, or references.
    int smallestAccepting;
    // The verdict one below the limit: tooDeep for depth, tooCostly for the other counts in these
    // rows.
    XmlVerdict beyond;
};

void PrintTo (const LimitRow& row, std::ostream* os) { *os << row.name; }

class XmlLimitCounts : public testing::TestWithParam<LimitRow>
{
};
} // namespace

// Every limit but the row's own stays at its default, so each text must keep its other counts
// within the defaults.
TEST_P (XmlLimitCounts, AcceptAtTheLimitAndRefuseBelow)
{
    const auto& row = GetParam();
    XmlLimits limits;
    // Writes through the member pointer, leaving the other members as they were.
    limits.*row.limit = row.smallestAccepting;
    EXPECT_STREQ (verdictName (check (row.text, limits)), "plain");
    // One below the smallest accepting value; when that value is 1, this is a limit of 0.
    limits.*row.limit = row.smallestAccepting - 1;
    EXPECT_STREQ (verdictName (check (row.text, limits)), verdictName (row.beyond));
}

// Worked counts: in "<A><B><C></C></B><D/></A>", A, B and C are open at once, giving 3, while D
// closes itself. After the root closes, depth falls to 0, so "<A></A><B><C></C></B>" needs 2. A
// "/>" or "/" inside a value ends no element. Names count element and attribute names but not end
// tags, values or text, so ten B elements with one attribute each, inside R, make 21. Attributes
// are counted per element, so the row needs three on B, not five in all. References in the
// declaration are not counted.
INSTANTIATE_TEST_SUITE_P (
    XmlGuardLimits, XmlLimitCounts,
    testing::Values (
        LimitRow { "DepthOfASave", save, &XmlLimits::maximumDepth, 1, XmlVerdict::tooDeep },
        LimitRow { "DepthCountsOpenElements", "<A><B><C></C></B><D/></A>", &XmlLimits::maximumDepth, 3, XmlVerdict::tooDeep },
        LimitRow { "DepthOfSiblings", "<A><B></B><B></B><B><C/></B></A>", &XmlLimits::maximumDepth, 2, XmlVerdict::tooDeep },
        LimitRow { "TagEndInAValue", "<A x='/>'><B/></A>", &XmlLimits::maximumDepth, 1, XmlVerdict::tooDeep },
        LimitRow { "SlashInAValueEndsNoElement", "<A x=\"/\"><B/></A>", &XmlLimits::maximumDepth, 1, XmlVerdict::tooDeep },
        LimitRow { "EndTagsAfterTheRoot", "<A></A><B><C></C></B>", &XmlLimits::maximumDepth, 2, XmlVerdict::tooDeep },
        LimitRow { "DepthAtTheCap", repeated ("<N>", tamsel::state::maximumStateNesting) + repeated ("</N>", tamsel::state::maximumStateNesting),
                   &XmlLimits::maximumDepth, tamsel::state::maximumStateNesting, XmlVerdict::tooDeep },
        LimitRow { "NamesOfASave", save, &XmlLimits::maximumNames, 4, XmlVerdict::tooCostly },
        LimitRow { "NamesOfElementsAndAttributes", "<R>" + repeated ("<B c=''/>", 10) + "</R>", &XmlLimits::maximumNames, 21,
                   XmlVerdict::tooCostly },
        LimitRow { "NamesAtTheCap", "<R>" + repeated ("<B/>", tamsel::state::maximumStateNames - 1) + "</R>",
                   &XmlLimits::maximumNames, tamsel::state::maximumStateNames, XmlVerdict::tooCostly },
        LimitRow { "AttributesOnOneElement", "<A b=''><B" + attributes (5) + "/></A>", &XmlLimits::maximumAttributes, 5,
                   XmlVerdict::tooCostly },
        LimitRow { "AttributesAtTheCap", "<A" + attributes (tamsel::state::maximumAttributesPerElement) + "/>",
                   &XmlLimits::maximumAttributes, tamsel::state::maximumAttributesPerElement, XmlVerdict::tooCostly },
        LimitRow { "ReferencesInValuesAndText", "<A x=\"&lt;&#65;\"><B y='&amp;'/>&gt;&#x41;</A>", &XmlLimits::maximumReferences,
                   5, XmlVerdict::tooCostly },
        LimitRow { "NamesNotInValuesOrText", "<A x='a=b c=d'>e=f</A>", &XmlLimits::maximumNames, 2, XmlVerdict::tooCostly },
        LimitRow { "AttributesCountedPerElement", "<A a='' b=''><B c='' d='' e=''/></A>", &XmlLimits::maximumAttributes, 3,
                   XmlVerdict::tooCostly },
        LimitRow { "ReferencesNotInTheDeclaration", "<?xml version=\"&amp;&amp;\"?><A>&amp;</A>", &XmlLimits::maximumReferences, 1,
                   XmlVerdict::tooCostly },
        LimitRow { "ReferencesAtTheCap", "<A x=\"" + repeated ("&amp;", tamsel::state::maximumStateReferences) + "\"/>",
                   &XmlLimits::maximumReferences, tamsel::state::maximumStateReferences, XmlVerdict::tooCostly }),
    [] (const auto& row) { return std::string (row.param.name); });
