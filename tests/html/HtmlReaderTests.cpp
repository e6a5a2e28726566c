#include "ParagraphDump.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "html/Clipboard.h"
#include "html/HtmlReader.h"
#include "html/HtmlScan.h"
#include "html/HtmlWriter.h"

#include <gtest/gtest.h>

using namespace quarvel;
using quarvel::test::dump_paragraphs;

namespace {

std::string read(std::string_view html)
{
    return dump_paragraphs(html::html_to_paragraphs(html));
}

struct Case {
    char const* name;
    std::string html;
    std::string dump;
};

void check(std::span<Case const> cases)
{
    for (auto const& c : cases)
        EXPECT_EQ(read(c.html), c.dump) << c.name << "\n" << c.html;
}

}

TEST(HtmlReader, ParagraphsAndRunsAsBrowsersShowThem)
{
    Case const cases[] = {
        { "a paragraph", "<p>Hello</p>", "p \"Hello\"\n" },
        { "bold between plain", "<p>a<b>b</b>c</p>", "p \"a\" b:\"b\" \"c\"\n" },
        { "bold, italic, plain", "<p><b>one </b><i>two</i> three</p>", "p b:\"one \" i:\"two\" \" three\"\n" },
        { "underline is single", "<p><u>u</u></p>", "p u:\"u\"\n" },
        { "upper-case tags", "<P><B>x</B></P>", "p b:\"x\"\n" },
        { "html, head and body", "<html><head><meta charset=utf-8></head><body><p>a</p><p>b</p></body></html>", "p \"a\"\np \"b\"\n" },
        { "a top-level div", "<div>x</div>", "p \"x\"\n" },
        { "stray elements share a paragraph", "<span>a</span><span>b</span>", "p \"ab\"\n" },
        { "stray formatting", "<i>a</i><b>b</b>", "p i:\"a\" b:\"b\"\n" },
        { "a paragraph, then stray text", "<p>x</p><span>y</span>", "p \"x\"\np \"y\"\n" },
        { "a stray end tag", "<p>x</p></div><p>y</p>", "p \"x\"\np \"y\"\n" },
        { "an empty paragraph", "<p></p><p>x</p>", "p\np \"x\"\n" },
        { "nested blocks make one paragraph each", "<div>a<div>b</div>c</div>", "p \"a\"\np \"b\"\np \"c\"\n" },
        { "a list", "<ul><li>one</li><li></li><li><p>three</p></li></ul>", "p \"one\"\np\np \"three\"\n" },
        { "a table", "<table><tr><td>a</td><td></td></tr><tr><th>b</th></tr></table>", "p \"a\"\np\np \"b\"\n" },
        { "headings and text after them", "<h1>Title</h1>text", "p \"Title\"\np \"text\"\n" },
        { "definitions and quotes", "<dl><dt>term</dt><dd>meaning</dd></dl><blockquote>quoted</blockquote>", "p \"term\"\np \"meaning\"\np \"quoted\"\n" },
        { "a line break", "<p>a<br>b</p>", "p \"a\" <br> \"b\"\n" },
        { "an empty-element line break", "<p>a<br/>b</p>", "p \"a\" <br> \"b\"\n" },
        { "a break that ends a block shows nothing", "<p>a<br></p>", "p \"a\"\n" },
        { "two breaks at the end show one line", "<p>a<br><br></p>", "p \"a\" <br>\n" },
        { "a lone break is an empty line", "<br>", "p\n" },
        { "a break between blocks", "<p>a</p><br><p>b</p>", "p \"a\"\np\np \"b\"\n" },
        { "an empty paragraph with a break", "<p><br></p>", "p\n" },
        { "text without tags", "just text", "p \"just text\"\n" },
        { "nothing", "", "" },
        { "only blanks", " \n\t ", "" },
    };
    check(cases);
}

TEST(HtmlReader, WhiteSpaceCollapsesExceptInPre)
{
    Case const cases[] = {
        { "line feeds and blanks", "<p>\n  a\n</p>", "p \"a\"\n" },
        { "carriage returns", "<p>line\r\nbreak</p>", "p \"line break\"\n" },
        { "across elements", "<p>  a  <b> b </b>  c </p>", "p \"a \" b:\"b \" \"c\"\n" },
        { "a line feed reference is white space too", "<p>a&#10;b</p>", "p \"a b\"\n" },
        { "non-breaking spaces stay", "<p>a&nbsp;&nbsp;b</p>", "p \"a\xc2\xa0\xc2\xa0" "b\"\n" },
        { "pre keeps blanks, lines and tabs", "<pre>\n  a\n\tb  </pre>", "p \"  a\" <br> <tab> \"b  \"\n" },
        { "white-space: pre-wrap", "<p style=\"white-space:pre-wrap\">a  b</p>", "p \"a  b\"\n" },
        { "white-space: pre-line", "<p style=\"white-space: pre-line\">a   b\nc</p>", "p \"a b\" <br> \"c\"\n" },
        { "white-space: normal inside pre", "<pre><span style=\"white-space:normal\">a   b</span></pre>", "p \"a b\"\n" },
    };
    check(cases);
}

TEST(HtmlReader, FormatsCoverTheWholeContent)
{
    Case const cases[] = {
        { "bold goes on after a nested italic", "<b>one <i>two</i> three</b>", "p b:\"one \" bi:\"two\" b:\" three\"\n" },
        { "nested bold and italic", "<p><b><i>x</i>y</b></p>", "p bi:\"x\" b:\"y\"\n" },
        { "an empty bold formats nothing after it", "<p><b></b></p><p>x</p>", "p\np \"x\"\n" },
        { "strong and em", "<p><strong>s</strong><em>e</em></p>", "p b:\"s\" i:\"e\"\n" },
        { "an unclosed bold", "<p><b>x", "p b:\"x\"\n" },
        { "deeper nesting", "<p>1 <b>2 <i>3 <u>4</u></i> 5</b> 6</p>", "p \"1 \" b:\"2 \" bi:\"3 \" biu:\"4\" b:\" 5\" \" 6\"\n" },
        { "our own crossed tags of old", "<p><b>x<i>y</b>z</i></p>", "p b:\"x\" bi:\"y\" i:\"z\"\n" },
    };
    check(cases);
}

TEST(HtmlReader, InlineStylesApplyAsBrowsersApplyThem)
{
    Case const cases[] = {
        { "font-weight values", "<span style=\"font-weight:700\">a</span><span style=\"font-weight: bold !important\">b</span><span style=\"FONT-WEIGHT:600\">c</span><span style=\"font-weight:500\">d</span>",
            "p b:\"abc\" \"d\"\n" },
        { "a wrapper that is not bold", "<b style=\"font-weight:normal\" id=\"docs-internal-guid-1\">x<span style=\"font-weight:700\">y</span></b>", "p \"x\" b:\"y\"\n" },
        { "lighter inside strong", "<strong><span style=\"font-weight:lighter\">x</span>y</strong>", "p \"x\" b:\"y\"\n" },
        { "bolder on normal", "<span style=\"font-weight:bolder\">x</span>", "p b:\"x\"\n" },
        { "font-style", "<span style=\"font-style:italic\">a</span><em style=\"font-style:normal\">b</em><span style=\"font-style: oblique 10deg\">c</span>", "p i:\"a\" \"b\" i:\"c\"\n" },
        { "an underline cannot be taken away", "<u><span style=\"text-decoration:none\">a</span></u>", "p u:\"a\"\n" },
        { "a u whose own decoration is none", "<u style=\"text-decoration:none\">b</u>", "p \"b\"\n" },
        { "several decorations", "<span style=\"text-decoration: underline line-through\">c</span><span style=\"text-decoration-line:underline\">d</span>", "p u:\"cd\"\n" },
        { "the font shorthand", "<span style=\"font: italic bold 12px Arial\">x</span>", "p bi:\"x\"\n" },
        { "the font shorthand resets the weight", "<b><span style='font:7.0pt \"Times New Roman\"'>y</span></b>", "p \"y\"\n" },
        { "a semicolon in a quoted family", "<span style=\"font-family:'a;b'; font-weight:bold\">x</span>", "p b:\"x\"\n" },
        { "Word's own properties are not CSS", "<b style='mso-bidi-font-weight:normal'>x</b>", "p b:\"x\"\n" },
        { "display: none hides", "<p>x</p><div style=\"display:none\">hidden</div>", "p \"x\"\n" },
    };
    check(cases);
}

TEST(HtmlReader, WhatIsNeverText)
{
    Case const cases[] = {
        { "a style sheet", "<style>p { color: red }</style><p>x</p>", "p \"x\"\n" },
        { "scripts, templates, titles", "<title>T</title><script>alert(1)</script><p>x</p><noscript>n</noscript><template><p>t</p></template>", "p \"x\"\n" },
        { "comments", "<!-- a comment --><p>x<!-- inside --></p>", "p \"x\"\n" },
        { "a conditional comment ends nothing", "<p>a</p><![if !supportLists]><p>b</p><![endif]>", "p \"a\"\np \"b\"\n" },
        { "links are their text", "<p>a <a href=\"javascript:alert(1)\">link</a> b <a href=\"https://example.com\">c</a></p>", "p \"a link b c\"\n" },
        { "images are nothing", "<p>a<img src=\"x.png\" alt=\"picture\">b</p>", "p \"ab\"\n" },
        { "iframes", "<p>a</p><iframe src=\"x\">inner</iframe>", "p \"a\"\n" },
    };
    check(cases);
}

TEST(HtmlReader, EntitiesAndEncodings)
{
    Case const cases[] = {
        { "the XML entities", "<p>a&amp;b &lt;c&gt; &quot;d&quot; &apos;</p>", "p \"a&b <c> \"d\" '\"\n" },
        { "named entities of HTML", "<p>&nbsp;&copy;&eacute;&mdash;</p>", "p \"\xc2\xa0\xc2\xa9\xc3\xa9\xe2\x80\x94\"\n" },
        { "an ampersand alone", "<p>a & b &c</p>", "p \"a & b &c\"\n" },
        { "character references", "<p>&#x1F600;&#128512;&#65</p>", "p \"\xf0\x9f\x98\x80\xf0\x9f\x98\x80" "A\"\n" },
        { "bad UTF-8", "<p>a\xff" "b</p>", "p \"a\xef\xbf\xbd" "b\"\n" },
        { "NUL characters", std::string("<p>a\0b</p>", 10), "p \"ab\"\n" },
        // As pasted plain text drops them: a document cannot hold them (XML 1.0), and kept
        // they would be shown but not saved.
        { "references to controls and noncharacters", "<p>a&#2;b&#x1F;c&#xFFFE;d&#xFFFF;e&#2f</p>", "p \"abcdef\"\n" },
        { "controls as they stand: the parser's replacement, but a form feed kept in pre", "<p>a\x01" "b</p><pre>c\x0c" "d\x1b" "e</pre>",
            "p \"a\xef\xbf\xbd" "b\"\np \"cd\xef\xbf\xbd" "e\"\n" },
        { "a paragraph of controls alone is an empty one", "<p>&#1;&#2;</p><p>x</p>", read("<p></p><p>x</p>") },
        { "a Windows clipboard description", "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000160\r\nStartFragment:0000000141\r\nEndFragment:0000000152\r\n<html><body><!--StartFragment--><p>x</p><!--EndFragment--></body></html>",
            "p \"x\"\n" },
        { "a description with a source address", "Version:1.0\r\nStartHTML:000000149\r\nEndHTML:000000200\r\nSourceURL:https://example.com/a?b=1\r\n<p>y</p>", "p \"y\"\n" },
    };
    check(cases);
}

TEST(HtmlReader, ParagraphsAreNewBlocksWithoutProperties)
{
    auto paragraphs = html::html_to_paragraphs("<p>a</p><p>b</p><p>c</p>");
    ASSERT_EQ(paragraphs.size(), 3u);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        auto const* paragraph = paragraphs[i].as<docx::P>();
        ASSERT_NE(paragraph, nullptr);
        EXPECT_EQ(paragraph->ppr(), nullptr);
        EXPECT_TRUE(paragraph->attributes.empty());
        if (i > 0) {
            EXPECT_GT(paragraph->block_id, paragraphs[i - 1].as<docx::P>()->block_id);
        }
        // Every run carries run properties, empty when nothing is set.
        for (auto const& child : paragraph->children)
            EXPECT_NE(child.as<docx::R>()->rpr(), nullptr);
    }
}

TEST(HtmlReader, OurOwnCopyPastesBack)
{
    // "Plain bold italic underline\nboth" with a format change per word, and colour and
    // strike-through that the paste does not keep.
    html::HtmlWriter writer;
    struct Word {
        std::string_view text;
        html::RunFormat format;
    };
    Word const words[] = {
        { "Plain ", {} },
        { "bold ", { .bold = true } },
        { "italic ", { .color = stdx::Color { 255, 0, 0, 255 }, .italic = true } },
        { "under & line", { .underline = true, .strike = true } },
        { "\n", {} },
        { "both", { .bold = true, .italic = true } },
        { " double", { .double_underline = true, .bold = true } },
        { "\n", {} },
    };
    for (auto const& word : words) {
        for (char c : word.text)
            writer.push_char(static_cast<unsigned char>(c), word.format);
    }
    std::string document = html::clipboard_html_document(std::move(writer).finish());
    EXPECT_EQ(read(document),
        "p \"Plain \" b:\"bold \" i:\"italic \" u:\"under & line\"\n"
        "p bi:\"both\" bu:\" double\"\n"
        "p\n");
}

TEST(HtmlScan, NestingBoundCountsWhatHtmlKeepsOpen)
{
    struct BoundCase {
        char const* name;
        std::string html;
        size_t bound;
    };
    BoundCase const cases[] = {
        { "flat", "<p>a</p><p>b</p>", 0 },
        { "nested", "<div><div><span>x</span></div></div>", 3 },
        { "void and self-closed elements", "<div><br><img src=x><p>a<p>b<li>c</div>", 1 },
        { "an end tag closes what lies above its element", "<div><span><b>x</div><div>y</div>", 3 },
        { "an end tag does not close across a block", "<span><div></span><span><div></span>", 4 },
        { "comments and script text", "<div><!-- <div><div> --><script>'<div><div>'</script></div>", 1 },
        { "a comment ended by --!>", "<!-- x --!><div><div></div></div>", 2 },
        { "quoted attributes", "<div title=\"<div>\"><div></div></div>", 2 },
        { "svg keeps style as elements", "<svg><style><g><g></g></g></style></svg>", 4 },
        { "tags cut off at the end", "<div><div", 1 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(html::html_nesting_bound(c.html, 256), c.bound) << c.name;
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<div>";
    EXPECT_EQ(html::html_nesting_bound(deep, 256), 257u);
}

TEST(HtmlScan, PlainTextOfHtml)
{
    EXPECT_EQ(html::html_plain_text("<html><head><title>T</title><style>p{}</style></head><body><p>one  <b>two</b></p>\n<p>three&amp;&nbsp;four</p><script>x</script><div>five<br>six</div></body></html>"),
        "one two\nthree&\xc2\xa0" "four\nfive\nsix");
    EXPECT_EQ(html::html_plain_text("Version:0.9\r\nStartHTML:1\r\n<p>x &unknown; &#x41;</p>"), "x &unknown; A");
}

TEST(TextParagraphs, OneParagraphPerLine)
{
    EXPECT_EQ(dump_paragraphs(html::text_to_paragraphs("a\tb\r\nc\rd\n")), "p \"a\" <tab> \"b\"\np \"c\"\np \"d\"\np\n");
    EXPECT_EQ(dump_paragraphs(html::text_to_paragraphs("")), "");
    EXPECT_EQ(dump_paragraphs(html::text_to_paragraphs("bad \xff")), "p \"bad \xef\xbf\xbd\"\n");
}
