/*
 * Runs tables of raw and expected text through the escaping and unescaping functions, then checks
 * that one undoes the other. Each appending call starts from a buffer that already holds
 * something, so a function that cleared or rewrote earlier content would fail. Decoding is checked
 * along three routes for the same input: a returned string, an append, and a write into memory
 * sized by a count made beforehand.
 */
#include "xml/Escape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::xml {
namespace {

struct EscapeCase {
    std::string_view in;
    std::string_view out;
};

TEST(Escape, EscapesTextAndDropsWhatXmlCannotHold)
{
    // The row of control bytes passes its length, 8, because a view made from the bare literal
    // would end at the leading NUL. Some literals are split, as in "a\x80" "b", since a hex escape
    // would otherwise take the following letter as another digit.
    std::vector<EscapeCase> const cases {
        { "", "" },
        { "plain text", "plain text" },
        { "a & b < c > d \" e ' f", "a &amp; b &lt; c &gt; d &quot; e &apos; f" },
        { "&amp;", "&amp;amp;" },
        { "tab\tlf\ncr\r  blanks ", "tab\tlf\ncr\r  blanks " },
        { std::string_view("\x00\x01\x08\x0B\x0C\x1F|\x7F", 8), "|\x7F" },
        { "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80" },
        { "\xC2\x80\xC2\x9F\xEF\xBF\xBD\xF4\x8F\xBF\xBF", "\xC2\x80\xC2\x9F\xEF\xBF\xBD\xF4\x8F\xBF\xBF" },
        // U+FFFE and U+FFFF.
        { "a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c", "abc" },
        // Bytes of no well-formed sequence: stray continuation, overlong, surrogate, truncated,
        // above U+10FFFF, never-used bytes.
        { "a\x80" "b", "ab" },
        { "\xC0\xAF\xC1\xBF", "" },
        { "\xE0\x80\xAF" "x", "x" },
        { "\xED\xA0\x80" "x", "x" },
        { "\xE2\x82" "x\xE2", "x" },
        { "\xF0\x9F\x98" "<", "&lt;" },
        { "\xF4\x90\x80\x80", "" },
        { "\xF5\x80\x80\x80\xFE\xFF", "" },
        // A broken sequence costs only its own bytes.
        { "\xC3\xC3\xA4", "\xC3\xA4" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "in: " << c.in);
        // This raw '<' must come out unchanged: only the appended part is escaped.
        std::string out = "<";
        append_escaped_text(out, c.in);
        std::string expected = "<";
        expected += c.out;
        EXPECT_EQ(out, expected);
    }
}

TEST(Escape, AttributeValuesKeepTheirReferences)
{
    // Only the double quote is replaced here. An '&' stays, so a value that already holds "&amp;"
    // is not escaped twice.
    std::vector<EscapeCase> const cases {
        { "", "" },
        { "Times New Roman", "Times New Roman" },
        { "a \"b\" c", "a &quot;b&quot; c" },
        { "\"", "&quot;" },
        { "&amp; &lt; < > ' &#x41;", "&amp; &lt; < > ' &#x41;" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "in: " << c.in);
        std::string out = "v=\"";
        append_attribute_value(out, c.in);
        std::string expected = "v=\"";
        expected += c.out;
        EXPECT_EQ(out, expected);
    }
}

TEST(Escape, UnescapesReferences)
{
    std::vector<EscapeCase> const cases {
        { "", "" },
        { "no references", "no references" },
        { "a&amp;b", "a&b" },
        { "&lt;&gt;&quot;&apos;&amp;", "<>\"'&" },
        { "&amp;amp;", "&amp;" },
        { "&#65;&#x41;&#x20AC;&#128512;&#xe4;&#xE4;", "AA\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA4\xC3\xA4" },
        { "&#9;&#10;&#13;&#32;", "\t\n\r " },
        { "&#0000065;&#x0000041;", "AA" },
        { "&#x10FFFF;", "\xF4\x8F\xBF\xBF" },
        // Unknown or malformed references are kept as written.
        { "&nbsp; &AMP; &amp &am;", "&nbsp; &AMP; &amp &am;" },
        { "&#; &#x; &#X41; &#65 &#6a; &#xG;", "&#; &#x; &#X41; &#65 &#6a; &#xG;" },
        { "&#0; &#1; &#xD800; &#xFFFE; &#x110000; &#99999999999999999999;",
            "&#0; &#1; &#xD800; &#xFFFE; &#x110000; &#99999999999999999999;" },
        { "&", "&" },
        { "&&amp;&", "&&&" },
        { "a & b", "a & b" },
        { "&#", "&#" },
        { "&#x", "&#x" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "in: " << c.in);
        EXPECT_EQ(unescape(c.in), c.out);
        // Appended after what a buffer holds, and written in place at the size counted first.
        std::string appended = "kept";
        append_unescaped(appended, c.in);
        EXPECT_EQ(appended, "kept" + std::string(c.out));
        // The buffer below is sized from the expected text, so a wrong count ends the test before
        // anything is written.
        ASSERT_EQ(unescaped_size(c.in), c.out.size());
        // One byte more than needed: the last '#' survives only if the call writes no terminator
        // and nothing past its count.
        std::string written(c.out.size() + 1, '#');
        EXPECT_EQ(unescape_into(written.data(), c.in), c.out.size());
        EXPECT_EQ(written, std::string(c.out) + "#");
    }
}

TEST(Escape, UnescapeUndoesEscape)
{
    // Holds only characters that escaping keeps, because dropped bytes could not come back.
    std::string_view const plain = "if a < b && c > \"d\" then 'e'\t\xC3\xA4\n";
    std::string escaped;
    append_escaped_text(escaped, plain);
    EXPECT_EQ(unescape(escaped), plain);
}

}
}
