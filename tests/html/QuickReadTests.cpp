// The one-pass reader against the full parser: the same paragraphs wherever it reads the HTML
// itself, and the clipboard HTML of the common programs read without the parser.
#include "ParagraphDump.h"

#include "html/HtmlReader.h"
#include "html/HtmlScan.h"
#include "html/ParagraphBuilder.h"
#include "html/SimpleHtml.h"
#include "stdx/Utf8.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using namespace quarvel;
using quarvel::test::dump_paragraphs;

namespace {

// A missing result gets a text of its own, so it differs from an empty list of paragraphs, which
// dumps as an empty string.
std::string dump(std::optional<std::vector<docx::Element>> const& paragraphs)
{
    return paragraphs ? dump_paragraphs(*paragraphs) : "(not read)";
}

// Whether the one-pass reader reads the HTML without the parser.
bool read_quickly(std::string_view html)
{
    // The builder is only there to receive the paragraphs; they are dropped, and the return value
    // alone is the answer.
    html::ParagraphBuilder builder;
    return html::read_simple_html(stdx::to_valid_utf8(html::strip_clipboard_header(html)), builder);
}

// Reads the same input in both modes and compares the dumps, so only differences that a dump shows
// are found. The message adds whether read_simple_html took the input, which tells where to look
// first when the two disagree.
void expect_same(std::string_view html)
{
    EXPECT_EQ(dump(html::read_html_paragraphs(html, html::HtmlParse::Quick)), dump(html::read_html_paragraphs(html, html::HtmlParse::Full)))
        << "quickly read: " << read_quickly(html) << "\n"
        << html;
}

}

TEST(QuickRead, ClipboardFixturesReadWithoutTheParser)
{
    auto const root = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests";
    for (auto const* name : { "html/data/word.html", "html/data/chrome.html", "html/data/libreoffice.html", "html/data/google-docs.html",
             "cursor/data/word-fragment.html", "cursor/data/browser-fragment.html", "cursor/data/libreoffice-fragment.html",
             "cursor/data/nbsp-fragment.html" }) {
        std::string html = quarvel::test::read_file(root / name);
        // An empty string would compare equal in both modes and prove nothing, so a fixture
        // without content stops the test.
        ASSERT_FALSE(html.empty()) << name;
        expect_same(html);
        // Tables are left to the parser.
        bool has_table = html.find("<TABLE") != std::string::npos || html.find("<table") != std::string::npos;
        // This works both ways: a fixture with a table must be refused by the one-pass reader, and
        // one without must be taken by it. The search above knows the tag only in all capitals or
        // all small letters, which a new fixture has to respect.
        EXPECT_EQ(read_quickly(html), !has_table) << name;
    }
}

TEST(QuickRead, SameParagraphsAsTheParser)
{
    // Each entry aims at a rule of HTML parsing that a single pass can easily get wrong: blanks
    // before the body, end tags left out, the first line feed after pre, formatting closed in
    // crossed order and carried on, odd comment endings, character references without a semicolon
    // or out of range, and input that stops within a tag. The table asks only for equal
    // paragraphs, not that the one-pass reader takes the entry, so markup it leaves to the parser
    // may stand here too.
    char const* const cases[] = {
        "<p>a</p>",
        "text before <p>and a paragraph</p> and after",
        "  \n <p>x</p>",
        "<!DOCTYPE html><html><head><title>t</title><style>p { x }</style></head><body><p>a</p></body></html>",
        "<html>\r\n<head>\r\n<meta charset=utf-8>\r\n</head>\r\n<body lang=EN-GB>\r\n<p class=MsoNormal>one\r\ntwo</p>\r\n</body>\r\n</html>\r\n",
        "<html><body><p>a</p></body></html>\n\n",
        "<html><body><p>a</body>\n<p>b</p>",
        "<html><body><p>a</p></body></html><p>after</p>",
        "<html> <head> </head> <body style='white-space:pre'> x </body></html>",
        "<html style='white-space:pre'> <head></head> \n<body>x</body></html>",
        "<head> <o:p/> <o:p>visible</o:p></head>",
        "<head><meta name=a></head> <meta name=b> <link rel=x> text",
        "<head></head><style>hidden</style><p>shown</p>",
        "<p>a<p>b<div>c</div>d</p>",
        "<p><span>a</p>b",
        "<p>a</p></p><p>b</p>",
        "</p>",
        "<div><p>a</div>b",
        "<ul><li>one<li>two<ul><li>inner</ul><li>three</ul>",
        "<dl><dt>t<dd>d<dt>t2</dl>",
        "<h1>a<h2>b</h1>c</h2>d",
        "<h1>a</h3>b",
        "<pre>\nfirst</pre><pre>\r\n\r\nsecond</pre><pre><!-- -->\nthird</pre>",
        "<pre>a\tb\n c</pre>",
        "<listing>\nx</listing>",
        "<b>bold <i>both</i></b> plain",
        "<b>bold <i>both</b> italic</i>",
        "<p><b>a</p><p>b</p>",
        "<b><b><b><b>deep</b></b></b></b> after",
        "<b class=x><b class=x><b class=x><b class=x>four</b></b></b></b> after",
        "<a href=x>one <a href=y>two</a></a>",
        "<nobr>a<nobr>b</nobr></nobr>",
        "</b>stray end<b>x</b>",
        "<span>a<o:p>b<x:y>c</o:p>d</x:y>e</span>",
        "<span>a</div>b</span>",
        "<u>u<span style='text-decoration:none'>still</span></u>",
        "<p style=\"font-weight:bold\">b</p><p style='font-style:italic;display:none'>gone</p>",
        "<p STYLE=\"font-weight:bold\" style='font-style:italic'>first style counts</p>",
        "<p style>empty</p><p style=>missing</p><p style=font-weight:700>unquoted</p>",
        "<p style='font-family:\"Arial\",\r\nsans-serif;white-space:\r\npre'> a  b </p>",
        "<p style=\"font-weight:&#98;old\">reference in a style</p>",
        "a &amp; b &lt; c &gt; d &quot; e &apos; f &nbsp; g &#65; &#x42; &#X43; &#8212;",
        "a & b &c &am; &amp &#; &#x; &#65 &#0; &#128; &#x110000; &#xD800; &#9; &#13;",
        "&copy; &hellip; &notit; &AMP;",
        "tab\there\fform feed",
        "controls \x01 \x7F \xC2\x80 \xEF\xB7\x90 \xEF\xBF\xBE",
        "nul \0 inside",
        "<!--> <!---> <!-- a -- b --> <!-- c --!> <!----> shown <!-- unterminated",
        "<!-- x --!x -- y -->after",
        "<![if !supportLists]>1.<![endif]> item <?php x ?> end",
        "a < b",
        "<p>a</>b</ p>c",
        "<p>a<br>b<br/>c<br></br>d</p>",
        "<p>a<img src=x alt='y'>b<wbr>c<hr>d</p>",
        "<p>a<image src=x>b</p>",
        "<table><tr><td>a</td></tr></table>",
        "<p>a<table><tr><td>b</td></tr></table>",
        "<form><p>a</p></form>",
        "<svg><p>a</p></svg><math>b</math>",
        "<select><option>a</select>",
        "<textarea>\na</textarea><xmp>b</xmp>",
        "<noscript><p>a</p></noscript><p>b</p>",
        "<script>var a = '</p>';</script><p>b</p>",
        "<script><!-- </script> --></script><p>c</p>",
        "<iframe><p>hidden</p></iframe><noembed>x</noembed>shown",
        "<template><p>a</p></template>b",
        "<html><body><html lang=x><p>a</p>",
        "<body><body style='display:none'>a",
        "<frameset><frame></frameset>",
        "<p>cut off <b",
        "<p>cut off <b class='x",
        "<p a=\"1\"b='2'c=3 / d>x</p>",
        "<p a=x\"y>x</p>",
        "<p <a>x</p>",
        "<P><B>UPPER</B></P>",
        "<blockquote>q<center>c</center><address>a</address></blockquote>",
        "<main>m<p>p</main>after",
        "<details><summary>s</summary>d</details>",
        "<p>a<button>b</button></p>",
        "<ruby>a<rt>b</rt></ruby>",
        "<p>before</body>after",
        "</body></html>text",
        "</br>",
        "<br>",
        "",
        "   ",
        "<b>1<b>2<b>3</b></b></b><b>4</b>",
        "<font face=x><p>a</p></font>b",
        "<i><div>a</div></i>",
        "<p>\xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80</p>",
        "<base href=x><basefont><bgsound><menuitem>a",
        "<li>a<p>b<li>c",
        "<dd>a<div>b<dt>c",
    };
    // The conversion from a character pointer measures the text up to its first nul, so these
    // inputs end there.
    for (char const* html : cases)
        expect_same(html);
    // A nul inside.
    expect_same(std::string_view("a\0b<p>c</p>", 11));
}

TEST(QuickRead, RandomMarkupReadsAsTheParserReadsIt)
{
    // The pieces are joined without regard to nesting, so most results are unbalanced, and
    // neighbours can form something new: "<" followed by "text" reads as the start of a tag. A
    // piece that comes up in the list more often would also be picked more often.
    char const* const pieces[] = {
        "<p>", "</p>", "<div>", "</div>", "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<strong>", "</strong>", "<em>", "</em>",
        "<span>", "</span>", "<span style='font-weight:bold'>", "<span style=\"display:none\">", "<span style='white-space:pre'>",
        "<o:p>", "</o:p>", "<x:y/>", "<br>", "<br/>", "</br>", "<h1>", "</h1>", "<h2>", "</h2>", "<ul>", "</ul>", "<ol>", "</ol>",
        "<li>", "</li>", "<dl>", "<dt>", "<dd>", "</dd>", "<pre>", "</pre>", "<a href=x>", "</a>", "<font color=red>", "</font>",
        "<html>", "</html>", "<head>", "</head>", "<body>", "</body>", "<title>t</title>", "<style>s{}</style>", "<meta charset=utf-8>",
        "<!-- c -->", "<!DOCTYPE html>", "<![if x]>", "<hr>", "<img src=x>", "<blockquote>", "</blockquote>", "<table>", "<td>",
        "text", "Word", " ", "  ", "\n", "\r\n", "\r", "\t", "&amp;", "&nbsp;", "&#65;", "&lt;", "&", "&x;", "\xC3\xA9", "<", "-->",
        "<p style='font-style:italic'>", "<b style='font-weight:normal'>", "<p style=\"text-decoration:underline\">", "<nobr>", "</nobr>",
        "<center>", "</center>", "<script>x</script>", "<noscript>", "<sub>", "</sub>", "<address>", "</address>", "<listing>",
        "<p/>", "<span/>", "<b/>", "</p >", "<P STYLE=font-weight:bold>", "<!---->", "<![CDATA[x]]>", "&#x20;", "\f", "<wbr>",
        "<main>", "</main>", "<h3>", "</h4>", "</dt>", "<p style='white-space:pre-line'>", "<a>", "</img>", "<xmp>", "</body >",
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", "<p style='font:italic bold 12pt Arial'>", "<i style='font-style:normal'>",
    };
    // The seed is fixed unless the environment sets one, so a failure comes back on the next run.
    // The generator's numbers are laid down by the C++ standard but those of the distributions are
    // not, so another standard library can build other markup from the same seed.
    std::mt19937 random(std::getenv("QUARVEL_QUICK_READ_SEED") ? std::atoi(std::getenv("QUARVEL_QUICK_READ_SEED")) : 26);
    // Both bounds are included, hence the size less one.
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    // At least one piece, so the empty input is left to the table above.
    std::uniform_int_distribution<int> length(1, 40);
    int quickly = 0;
    // QUARVEL_QUICK_READ_ROUNDS and QUARVEL_QUICK_READ_SEED run it longer, or on other markup.
    int const rounds = std::getenv("QUARVEL_QUICK_READ_ROUNDS") ? std::atoi(std::getenv("QUARVEL_QUICK_READ_ROUNDS")) : 4000;
    for (int round = 0; round < rounds; ++round) {
        std::string html;
        for (int n = length(random); n > 0; --n)
            html += pieces[pick(random)];
        expect_same(html);
        // The input is read once more for the count, since expect_same does not return whether the
        // one-pass reader took it.
        quickly += read_quickly(html) ? 1 : 0;
        // A failed expectation does not end the test by itself. Leaving here keeps the output to
        // the first markup that differs; the count below can then fail as well, merely because few
        // rounds were run.
        if (HasFailure())
            break;
    }
    // Most of it is read without the parser, so the comparison means something.
    EXPECT_GT(quickly, rounds / 5);
}
