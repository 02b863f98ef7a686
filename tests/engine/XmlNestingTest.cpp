// The nesting check that keeps a deeply nested state from overflowing the stack.
#include <gtest/gtest.h>
#include "XmlNesting.h"
#include <string>

using tamsel::state::xmlNestsWithin;

// Each row must pass at its depth and fail at one less, where depth counts only elements left
// open. Comments, CDATA, declarations and everything after a zero byte are skipped, so "<A><!--
// <B><C><D> --></A>" needs just 1.
TEST (XmlNesting, CountsOnlyElementsThatStayOpen)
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
        { "quotedCloseInsideAttribute", "<A x=\"/>\"><B y='>'></B></A>", 2 },
        { "commentsSkipped", "<A><!-- <B><C><D> --></A>", 1 },
        { "cdataSkipped", "<A><![CDATA[<B><C>]]></A>", 1 },
        { "declarationsSkipped", "<!DOCTYPE A><?pi <B>?><A/>", 0 },
        { "textAfterZeroIgnored", std::string ("<A>\0<B><C><D>", 13), 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_TRUE (xmlNestsWithin (row.text.data(), row.text.size(), row.depth));

        // A depth of 0 has no smaller limit to refuse.
        if (row.depth > 0)
            EXPECT_FALSE (xmlNestsWithin (row.text.data(), row.text.size(), row.depth - 1));
    }
}

// C's tag never reaches its '>', yet it still counts, so these three open tags need a limit of 3.
TEST (XmlNesting, UnclosedTagsAtTheEndStillCount)
{
    const std::string text = "<A><B><C";
    EXPECT_FALSE (xmlNestsWithin (text.data(), text.size(), 2));
    EXPECT_TRUE (xmlNestsWithin (text.data(), text.size(), 3));
}
