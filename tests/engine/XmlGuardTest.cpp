// The check that a state's XML text is plain XML within the limits: what it accepts,
// what it refuses and why, and where each count reaches its limit.
#include <gtest/gtest.h>
#include "XmlGuard.h"
#include <string>

using tamsel::state::checkStateXml;
using tamsel::state::XmlLimits;
using tamsel::state::XmlVerdict;

namespace
{
std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

std::string attributes (int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += " a" + std::to_string (i) + "=\"\"";
    return result;
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string save = declaration + " <STATE><PARAM id=\"distance\" value=\"16.0\"/></STATE>";

XmlVerdict check (const std::string& text, const XmlLimits& limits = {})
{
    return checkStateXml (text.data(), text.size(), limits);
}

const char* verdictName (XmlVerdict verdict)
{
    switch (verdict)
    {
        case XmlVerdict::plain: return "plain";
        case XmlVerdict::notUtf8: return "notUtf8";
        case XmlVerdict::malformed: return "malformed";
        case XmlVerdict::declaration: return "declaration";
        case XmlVerdict::processingInstruction: return "processingInstruction";
        case XmlVerdict::reference: return "reference";
        case XmlVerdict::tooDeep: return "tooDeep";
        case XmlVerdict::tooCostly: return "tooCostly";
        case XmlVerdict::attributeTwice: return "attributeTwice";
    }
    return "?";
}

struct VerdictRow
{
    const char* name;
    std::string text;
    XmlVerdict verdict;
};

void PrintTo (const VerdictRow& row, std::ostream* os) { *os << row.name; }

class XmlVerdicts : public testing::TestWithParam<VerdictRow>
{
};
} // namespace

TEST_P (XmlVerdicts, JudgesTheText)
{
    EXPECT_STREQ (verdictName (check (GetParam().text)), verdictName (GetParam().verdict)) << GetParam().text.substr (0, 200);
}

INSTANTIATE_TEST_SUITE_P (
    XmlGuardPlain, XmlVerdicts,
    testing::Values (
        VerdictRow { "ASave", save, XmlVerdict::plain },
        VerdictRow { "NoDeclaration", "<STATE><PARAM id=\"distance\" value=\"40\"/></STATE>", XmlVerdict::plain },
        VerdictRow { "DeclarationInFull", "<?xml version='1.1' encoding='latin-1' standalone='yes' ?><A/>", XmlVerdict::plain },
        VerdictRow { "DeclarationStandaloneOnly", "<?xml version=\"1.0\" standalone=\"no\"?><A/>", XmlVerdict::plain },
        VerdictRow { "CommentsAndSpaceAround", "<!-- a -->\n<A/>\r\n<!-- b --> \t", XmlVerdict::plain },
        VerdictRow { "CommentHoldingMarkup", "<A><!-- <B><!DOCTYPE x><?pi?>&x; - --></A>", XmlVerdict::plain },
        VerdictRow { "EmptyComment", "<A><!----></A>", XmlVerdict::plain },
        VerdictRow { "TextAndComments", "<A>text <!-- c --> more &gt; &#65;<B/>tail ]] > --></A>", XmlVerdict::plain },
        VerdictRow { "SpaceInTags", "<A\n\ta = 'x'  b\t=\"y\"  ><B /></A\n>", XmlVerdict::plain },
        VerdictRow { "NameCharacters", "<_a:b-c.d9 x.y-z_:1=''></_a:b-c.d9>", XmlVerdict::plain },
        VerdictRow { "QuotesInsideTheOtherQuotes", "<A x='\"' y=\"'\" z=\">/\"/>", XmlVerdict::plain },
        VerdictRow { "AllReferences", "<A x=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x1F600;&#x10FFFF;&#1114111;&#0065;&#x0041;\"/>",
                     XmlVerdict::plain },
        VerdictRow { "MultiByteCharacters", "<A x=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\">\xc3\xa9</A>",
                     XmlVerdict::plain },
        VerdictRow { "BadBytesAfterTheZero", std::string ("<A/>\0\xff\xc0\xbc<!DOCTYPE", 16), XmlVerdict::plain }),
    [] (const auto& row) { return std::string (row.param.name); });

INSTANTIATE_TEST_SUITE_P (
    XmlGuardRefused, XmlVerdicts,
    testing::Values (
        VerdictRow { "Empty", "", XmlVerdict::malformed },
        VerdictRow { "SpaceOnly", " \n", XmlVerdict::malformed },
        VerdictRow { "DeclarationOnly", declaration, XmlVerdict::malformed },
        VerdictRow { "ElementNeverClosed", "<A><B></B>", XmlVerdict::malformed },
        VerdictRow { "TagCutShort", "<A x=\"1\"", XmlVerdict::malformed },
        VerdictRow { "ValueCutShort", "<A x=\"1", XmlVerdict::malformed },
        VerdictRow { "WrongEndTag", "<A><B></C></A>", XmlVerdict::malformed },
        VerdictRow { "EndTagWithoutAStart", "<A/></A>", XmlVerdict::malformed },
        VerdictRow { "TwoElements", "<A/><B/>", XmlVerdict::malformed },
        VerdictRow { "TextBeforeTheElement", "x<A/>", XmlVerdict::malformed },
        VerdictRow { "TextAfterTheElement", "<A/>x", XmlVerdict::malformed },
        VerdictRow { "SpaceBeforeTheName", "< A/>", XmlVerdict::malformed },
        VerdictRow { "NoSpaceBetweenAttributes", "<A x=\"1\"y=\"2\"/>", XmlVerdict::malformed },
        VerdictRow { "AttributeWithoutAValue", "<A x/>", XmlVerdict::malformed },
        VerdictRow { "UnquotedValue", "<A x=1/>", XmlVerdict::malformed },
        VerdictRow { "StrayQuote", "<R><A \"><B><C></C></B></R>", XmlVerdict::malformed },
        VerdictRow { "LessThanInAValue", "<A x=\"<\"/>", XmlVerdict::malformed },
        VerdictRow { "NameStartingWithADigit", "<1A/>", XmlVerdict::malformed },
        VerdictRow { "NameBeyondAscii", "<A\xc3\xa9/>", XmlVerdict::malformed },
        VerdictRow { "AttributeNameBeyondAscii", "<A \xc3\xa9=\"\"/>", XmlVerdict::malformed },
        VerdictRow { "CdataEndInText", "<A>]]></A>", XmlVerdict::malformed },
        VerdictRow { "DoubleHyphenInAComment", "<A><!-- a -- b --></A>", XmlVerdict::malformed },
        VerdictRow { "CommentEndingInAHyphen", "<A><!-- a ---></A>", XmlVerdict::malformed },
        VerdictRow { "CommentBeginningWithArrowNeverEnds", "<A/><!-->", XmlVerdict::malformed },
        VerdictRow { "SpaceBeforeTheDeclaration", " " + declaration + "<A/>", XmlVerdict::processingInstruction },
        VerdictRow { "DeclarationWithoutVersion", "<?xml encoding=\"UTF-8\"?><A/>", XmlVerdict::malformed },
        VerdictRow { "VersionWithoutADigit", "<?xml version=\"1.\"?><A/>", XmlVerdict::malformed },
        VerdictRow { "VersionTwo", "<?xml version=\"2.0\"?><A/>", XmlVerdict::malformed },
        VerdictRow { "QuestionMarkInAValue", "<?xml version=\"1.0\" encoding=\"?>\"?><A/>", XmlVerdict::malformed },
        VerdictRow { "StandaloneMaybe", "<?xml version=\"1.0\" standalone=\"maybe\"?><A/>", XmlVerdict::malformed },
        VerdictRow { "UnknownPseudoAttribute", "<?xml version=\"1.0\" x=\"y\"?><A/>", XmlVerdict::malformed },

        VerdictRow { "Doctype", "<!DOCTYPE A><A/>", XmlVerdict::declaration },
        VerdictRow { "DoctypeAfterTheDeclaration", declaration + "\n<!DOCTYPE A [<!ENTITY a \"&a;\">]><A x=\"&a;\"/>",
                     XmlVerdict::declaration },
        VerdictRow { "EntityDeclarationInside", "<A><!ENTITY x \"y\"></A>", XmlVerdict::declaration },
        VerdictRow { "CdataSection", "<A><![CDATA[x]]></A>", XmlVerdict::declaration },
        VerdictRow { "ProcessingInstructionBefore", "<?pi?><A/>", XmlVerdict::processingInstruction },
        VerdictRow { "ProcessingInstructionInside", "<A><?pi?>text</A>", XmlVerdict::processingInstruction },
        VerdictRow { "ProcessingInstructionAfter", "<A/><?pi?>", XmlVerdict::processingInstruction },
        VerdictRow { "SecondDeclaration", declaration + declaration + "<A/>", XmlVerdict::processingInstruction },
        VerdictRow { "DeclarationNameGoesOn", "<?xml-model href=\"x\"?><A/>", XmlVerdict::processingInstruction },

        VerdictRow { "UndefinedEntityInAValue", "<A x=\"&x;\"/>", XmlVerdict::reference },
        VerdictRow { "UndefinedEntityInText", "<A>&x;</A>", XmlVerdict::reference },
        VerdictRow { "EntityInCapitals", "<A x=\"&LT;\"/>", XmlVerdict::reference },
        VerdictRow { "EntityWithoutSemicolon", "<A x=\"&amp\"/>", XmlVerdict::reference },
        VerdictRow { "AmpersandAlone", "<A>a & b;</A>", XmlVerdict::reference },
        VerdictRow { "ReferenceToASurrogate", "<A x=\"&#xD800;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceBeyondUnicode", "<A x=\"&#x110000;\"/>", XmlVerdict::reference },
        VerdictRow { "DecimalReferenceBeyondUnicode", "<A x=\"&#1114112;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceToZero", "<A x=\"&#0;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceWithoutDigits", "<A x=\"&#x;\"/>", XmlVerdict::reference },
        VerdictRow { "ReferenceWithALetter", "<A x=\"&#12a;\"/>", XmlVerdict::reference },
        VerdictRow { "HexReferenceWithCapitalX", "<A x=\"&#X41;\"/>", XmlVerdict::reference },
        VerdictRow { "HexReferenceWithSevenDigits", "<A x=\"&#x0000041;\"/>", XmlVerdict::reference },
        VerdictRow { "DecimalReferenceWithEightDigits", "<A x=\"&#00000065;\"/>", XmlVerdict::reference },
        VerdictRow { "TextEndingInsideAReference", "<A x=\"&#x", XmlVerdict::reference },

        VerdictRow { "AttributeTwice", "<A x=\"1\" y=\"2\" x=\"3\"/>", XmlVerdict::attributeTwice },
        VerdictRow { "AttributeTwiceBelowTheRoot", "<A><B v='1' v='1'/></A>", XmlVerdict::attributeTwice },

        VerdictRow { "OverlongLessThan", "<A x=\"\xc0\xbc\"/>", XmlVerdict::notUtf8 },
        VerdictRow { "OverlongThreeBytes", "<A x=\"\xe0\x80\xbc\"/>", XmlVerdict::notUtf8 },
        VerdictRow { "OverlongFourBytes", "<A x=\"\xf0\x80\x80\xbc\"/>", XmlVerdict::notUtf8 },
        VerdictRow { "Surrogate", "<A x=\"\xed\xa0\x80\"/>", XmlVerdict::notUtf8 },
        VerdictRow { "BeyondUnicode", "<A x=\"\xf4\x90\x80\x80\"/>", XmlVerdict::notUtf8 },
        VerdictRow { "CutSequenceAtTheEnd", "<A>\xe2\x82", XmlVerdict::notUtf8 },
        VerdictRow { "OverlongInAComment", "<A><!-- \xc0\xbc --></A>", XmlVerdict::notUtf8 },
        VerdictRow { "OverlongInText", "<A>\xc0\xbc" "B></A>", XmlVerdict::notUtf8 },
        VerdictRow { "BytesBeyondAsciiAfterTheElement", "<A/>\xc3\xa9", XmlVerdict::malformed },
        VerdictRow { "CutSequenceBeforeAQuote", "<A x=\"\xe2\x82\"/>", XmlVerdict::notUtf8 },
        VerdictRow { "StrayContinuationByte", "<A x=\"\x80\"/>", XmlVerdict::notUtf8 },
        VerdictRow { "ByteFF", "<A x=\"\xff\"/>", XmlVerdict::notUtf8 }),
    [] (const auto& row) { return std::string (row.param.name); });

namespace
{
// A text, the limit it tests and the smallest value of that limit that accepts it:
// one less must refuse it with the verdict given.
struct LimitRow
{
    const char* name;
    std::string text;
    int XmlLimits::*limit;
    int smallestAccepting;
    XmlVerdict beyond;
};

void PrintTo (const LimitRow& row, std::ostream* os) { *os << row.name; }

class XmlLimitCounts : public testing::TestWithParam<LimitRow>
{
};
} // namespace

TEST_P (XmlLimitCounts, AcceptAtTheLimitAndRefuseBelow)
{
    const auto& row = GetParam();
    XmlLimits limits;
    limits.*row.limit = row.smallestAccepting;
    EXPECT_STREQ (verdictName (check (row.text, limits)), "plain");
    limits.*row.limit = row.smallestAccepting - 1;
    EXPECT_STREQ (verdictName (check (row.text, limits)), verdictName (row.beyond));
}

INSTANTIATE_TEST_SUITE_P (
    XmlGuardLimits, XmlLimitCounts,
    testing::Values (
        LimitRow { "DepthOfASave", save, &XmlLimits::maximumDepth, 1, XmlVerdict::tooDeep },
        LimitRow { "DepthCountsOpenElements", "<A><B><C></C></B><D/></A>", &XmlLimits::maximumDepth, 3, XmlVerdict::tooDeep },
        LimitRow { "DepthOfSiblings", "<A><B></B><B></B><B><C/></B></A>", &XmlLimits::maximumDepth, 2, XmlVerdict::tooDeep },
        LimitRow { "DepthNotInComments", "<A><!-- <B><C><D> --></A>", &XmlLimits::maximumDepth, 1, XmlVerdict::tooDeep },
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
        LimitRow { "ReferencesNotInComments", "<A>&amp;<!-- &amp; &lt; --></A>", &XmlLimits::maximumReferences, 1, XmlVerdict::tooCostly },
        LimitRow { "ReferencesAtTheCap", "<A x=\"" + repeated ("&amp;", tamsel::state::maximumStateReferences) + "\"/>",
                   &XmlLimits::maximumReferences, tamsel::state::maximumStateReferences, XmlVerdict::tooCostly }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (XmlGuard, DepthAndAttributesNeverPassTheirCaps)
{
    // Limits above the caps are held to them: the check keeps that many names.
    XmlLimits generous;
    generous.maximumDepth = 1000;
    generous.maximumAttributes = 1000;
    const auto depth = tamsel::state::maximumStateNesting + 1;
    EXPECT_STREQ (verdictName (check (repeated ("<N>", depth) + repeated ("</N>", depth), generous)), "tooDeep");
    EXPECT_STREQ (verdictName (check ("<A" + attributes (tamsel::state::maximumAttributesPerElement + 1) + "/>", generous)),
                  "tooCostly");
}
