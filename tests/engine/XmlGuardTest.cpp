// The check that a state's XML text is safe to hand to JUCE's reader: nesting counted
// as that reader recurses, and the declarations, entities and byte sequences that no
// save holds refused.
#include <gtest/gtest.h>
#include "XmlGuard.h"
#include <string>

using tamsel::state::checkStateXml;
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

XmlVerdict check (const std::string& text, int maximumDepth = tamsel::state::maximumStateNesting)
{
    return checkStateXml (text.data(), text.size(), maximumDepth);
}

std::string verdictName (XmlVerdict verdict)
{
    switch (verdict)
    {
        case XmlVerdict::safe: return "safe";
        case XmlVerdict::notUtf8: return "notUtf8";
        case XmlVerdict::declaration: return "declaration";
        case XmlVerdict::entity: return "entity";
        case XmlVerdict::tooDeep: return "tooDeep";
        case XmlVerdict::neverEnds: return "neverEnds";
        case XmlVerdict::tooCostly: return "tooCostly";
    }
    return "?";
}
} // namespace

TEST (XmlGuard, CountsLevelsAsJucesReaderRecurses)
{
    struct Row
    {
        const char* name;
        std::string text;
        int depth; // the smallest limit that passes
    };

    const Row rows[] = {
        { "state", R"(<?xml version="1.0" encoding="UTF-8"?> <STATE><PARAM id="distance" value="16.0"/></STATE>)", 1 },
        { "selfClosingDoNotNest", "<A/><B/><C x='1'/>", 0 },
        { "nested", "<A><B><C></C></B></A>", 3 },
        { "siblings", "<A><B></B><B></B><B></B></A>", 2 },
        { "openAtTheEnd", "<A><B><C>", 3 },
        { "quotedCloseInsideAttribute", "<A x=\"/>\"><B y='>'></B></A>", 2 },
        { "commentsSkipped", "<A><!-- <B><C><D> --></A>", 1 },
        { "cdataSkipped", "<A><![CDATA[<B><C>]]></A>", 1 },
        { "processingInstructionsSkipped", "<?pi <B>?><A><?pi <C>?></A>", 1 },
        { "textAfterZeroIgnored", std::string ("<A>\0<B><C><D>", 13), 1 },
        { "gapBeforeTheName", "<R>< A>< B></B></A></R>", 3 },
        // A quote that opens no attribute value ends its tag in error; JUCE reads on
        // after it, and the elements behind it nest.
        { "strayQuote", "<R><A \"><B><C></C></B></R>", 3 },
        // "<!-->" opens a comment that only a later "-->" ends; the close tags inside
        // it close nothing.
        { "commentBeginningWithArrow", "<R><!--></N></N>--><A><B></B></A></R>", 3 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (check (row.text, row.depth), XmlVerdict::safe);

        if (row.depth > 0)
        {
            EXPECT_EQ (check (row.text, row.depth - 1), XmlVerdict::tooDeep);
        }
    }
}

TEST (XmlGuard, RefusesWhatNoSaveHolds)
{
    struct Row
    {
        const char* name;
        std::string text;
        XmlVerdict verdict;
    };

    const Row rows[] = {
        { "empty", "", XmlVerdict::safe },
        { "doctype", "<!DOCTYPE A><A/>", XmlVerdict::declaration },
        { "doctypeAfterHeader", "<?xml version=\"1.0\"?>\n<!DOCTYPE A [<!ENTITY a \"&a;\">]><A x=\"&a;\"/>", XmlVerdict::declaration },
        { "entityDeclarationInside", "<A><!ENTITY x \"y\"></A>", XmlVerdict::declaration },
        { "lowerCaseDoctypeInside", "<A><!doctype x></A>", XmlVerdict::declaration },
        { "declarationInsideAComment", "<!-- <!DOCTYPE A> --><A/>", XmlVerdict::safe },
        { "undefinedEntityInAValue", "<A x=\"&x;\"/>", XmlVerdict::entity },
        { "undefinedEntityInText", "<A>&x;</A>", XmlVerdict::entity },
        { "ampersandWithoutAName", "<A>a & b;</A>", XmlVerdict::entity },
        { "referenceToASurrogate", "<A x=\"&#xD800;\"/>", XmlVerdict::entity },
        { "referenceBeyondUnicode", "<A x=\"&#x110000;\"/>", XmlVerdict::entity },
        { "referenceToZero", "<A x=\"&#0;\"/>", XmlVerdict::entity },
        { "referenceWithoutDigits", "<A x=\"&#x;\"/>", XmlVerdict::entity },
        { "referenceWithALetter", "<A x=\"&#12a;\"/>", XmlVerdict::entity },
        { "referenceWithTooManyDigits", "<A x=\"&#x000000041;\"/>", XmlVerdict::entity },
        { "decimalReferenceWithTooManyDigits", "<A x=\"&#0000000000065;\"/>", XmlVerdict::entity },
        { "textEndingInsideAReference", "<A x=\"&#x", XmlVerdict::entity },
        { "predefinedAndCharacterReferences", "<A x=\"&amp;&LT;&#65;&#x1F600;&#000000000065;\">&gt;&quot;&apos;</A>", XmlVerdict::safe },
        { "ampersandsWhereNothingExpands", "<A><!-- &x; --><![CDATA[&x;]]><?pi &x;?></A &x;>", XmlVerdict::safe },
        { "overlongLessThan", "<A x=\"\xc0\xbc\"/>", XmlVerdict::notUtf8 },
        { "overlongThreeBytes", "<A x=\"\xe0\x80\xbc\"/>", XmlVerdict::notUtf8 },
        { "overlongFourBytes", "<A x=\"\xf0\x80\x80\xbc\"/>", XmlVerdict::notUtf8 },
        { "surrogate", "<A x=\"\xed\xa0\x80\"/>", XmlVerdict::notUtf8 },
        { "beyondUnicode", "<A x=\"\xf4\x90\x80\x80\"/>", XmlVerdict::notUtf8 },
        { "cutSequenceAtTheEnd", "<A x=\"\"/>\xe2\x82", XmlVerdict::notUtf8 },
        { "cutSequenceBeforeAQuote", "<A x=\"\xe2\x82\"/>", XmlVerdict::notUtf8 },
        { "strayContinuationByte", "<A x=\"\x80\"/>", XmlVerdict::notUtf8 },
        { "byteFF", "<A x=\"\xff\"/>", XmlVerdict::notUtf8 },
        { "validMultiByte", "<A x=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\"/>", XmlVerdict::safe },
        { "badBytesAfterTheZero", std::string ("<A/>\0\xff\xc0\xbc", 8), XmlVerdict::safe },
        { "processingInstructionBeforeText", "<A><?pi?>text</A>", XmlVerdict::neverEnds },
        { "processingInstructionBeforeSpaceAndText", "<A>a <?pi <N> ?> b</A>", XmlVerdict::neverEnds },
        { "processingInstructionBeforeAnElement", "<A> <?pi?> <B/></A>", XmlVerdict::safe },
        { "commentBeforeText", "<A><!-- c -->text</A>", XmlVerdict::safe },

        // What costs JUCE's reader and writer more than in proportion to the text.
        { "referencesInValuesAtTheLimit", "<A x=\"" + repeated ("&amp;", tamsel::state::maximumStateReferences) + "\"/>", XmlVerdict::safe },
        { "oneReferenceTooMany", "<A x=\"&lt;\"><B y=\"" + repeated ("&#65;", tamsel::state::maximumStateReferences) + "\"/></A>",
          XmlVerdict::tooCostly },
        { "referencesInTextAreNotCounted", "<A>" + repeated ("&amp;", 2 * tamsel::state::maximumStateReferences) + "</A>", XmlVerdict::safe },
        { "attributesAtTheLimit", "<A" + attributes (tamsel::state::maximumAttributesPerElement) + "/>", XmlVerdict::safe },
        { "oneAttributeTooMany", "<A" + attributes (tamsel::state::maximumAttributesPerElement + 1) + "/>", XmlVerdict::tooCostly },
        { "namesAtTheLimit", "<R>" + repeated ("<B/>", tamsel::state::maximumStateNames - 1) + "</R>", XmlVerdict::safe },
        { "oneNameTooMany", "<R>" + repeated ("<B/>", tamsel::state::maximumStateNames) + "</R>", XmlVerdict::tooCostly },
        { "attributeNamesCount", "<R>" + repeated ("<B c=''/>", tamsel::state::maximumStateNames / 2) + "</R>", XmlVerdict::tooCostly },
    };

    for (const auto& row : rows)
        EXPECT_EQ (verdictName (check (row.text)), verdictName (row.verdict)) << row.name;
}
