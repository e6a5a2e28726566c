/*
 * Feeds characters one at a time, each with its own format, to an HtmlWriter and compares the
 * finished HTML with exact strings. The tests are mostly tables of named cases; write makes a new
 * writer for each case, pushes the characters and takes the result, so no open tag carries over
 * from one case to the next. Expectations that are not fatal let the rest of a table run after a
 * mismatch, with the case's name in the message. Because the comparison is exact, a change in tag
 * order, quoting or escaping shows up here even where a browser would display the same.
 */
#include "html/HtmlWriter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quarvel;
using html::HtmlWriter;
using html::RunFormat;

namespace {

RunFormat const plain {};
RunFormat const bold { .bold = true };
RunFormat const italic { .italic = true };
RunFormat const bold_italic { .bold = true, .italic = true };
RunFormat const underline { .underline = true };
// The channels are red, green, blue and alpha, with alpha 255 for opaque.
stdx::Color const red { 255, 0, 0, 255 };
stdx::Color const blue { 0, 0, 255, 255 };

// The arguments of one push_char call, so that a case can be written as a list.
struct Char {
    char32_t character;
    RunFormat format;
};

std::string write(std::vector<Char> const& characters)
{
    HtmlWriter writer;
    for (auto const& c : characters)
        writer.push_char(c.character, c.format);
    // Finishing takes the writer as an rvalue, so it must be the last use of it.
    return std::move(writer).finish();
}

}

TEST(HtmlWriter, WritesParagraphsWithTagsWhereTheFormatChanges)
{
    struct Case {
        char const* name;
        std::vector<Char> characters;
        std::string html;
    };
    // Both underline flags are set on purpose: the case below expects two u elements, the double
    // one outermost and the single one inside the strike.
    RunFormat everything { .color = red, .underline = true, .strike = true, .double_underline = true, .bold = true, .italic = true };
    // A line feed separates paragraphs and does not end one, so n line feeds give n + 1
    // paragraphs: "ab", two feeds and "cd" give three, the middle one empty, and no input at all
    // still gives one. The feed's own format leaves no tag, as the bold feed after "ab" shows.
    // Formats do not stay open across a paragraph: they are closed before its end and opened again
    // in the next. The surrogate comes out as the UTF-8 bytes of U+FFFD.
    Case const cases[] = {
        { "nothing", {}, "<p></p>" },
        { "plain", { { 'a', plain }, { 'b', plain } }, "<p>ab</p>" },
        { "two line feeds", { { 'a', plain }, { 'b', plain }, { '\n', plain }, { '\n', plain }, { 'c', plain }, { 'd', plain } }, "<p>ab</p><p></p><p>cd</p>" },
        { "a last line feed", { { 'a', plain }, { 'b', plain }, { '\n', bold } }, "<p>ab</p><p></p>" },
        { "bold closes at the paragraph's end", { { 'a', plain }, { 'b', bold } }, "<p>a<b>b</b></p>" },
        { "bold and italic", { { 'x', bold_italic } }, "<p><b><i>x</i></b></p>" },
        { "bold then italic", { { 'x', bold }, { 'y', italic } }, "<p><b>x</b><i>y</i></p>" },
        { "everything", { { 'x', everything } },
            "<p><u style='text-underline:double;'><font color=\"#ff0000\"><s><u><b><i>x</i></b></u></s></font></u></p>" },
        { "a colour change", { { 'a', { .color = red } }, { 'b', { .color = blue } } }, "<p><font color=\"#ff0000\">a</font><font color=\"#0000ff\">b</font></p>" },
        { "coloured then plain", { { 'a', { .color = red } }, { 'b', plain } }, "<p><font color=\"#ff0000\">a</font>b</p>" },
        { "plain then coloured", { { 'a', plain }, { 'b', { .color = blue } } }, "<p>a<font color=\"#0000ff\">b</font></p>" },
        { "formatting across a line feed", { { 'x', bold }, { '\n', bold }, { 'y', bold } }, "<p><b>x</b></p><p><b>y</b></p>" },
        { "escaping", { { 'a', plain }, { '<', plain }, { 'b', plain }, { ' ', plain }, { '&', plain }, { ' ', plain }, { 'c', plain }, { '>', plain } },
            "<p>a&lt;b &amp; c&gt;</p>" },
        { "quotes and non-breaking spaces unchanged", { { '"', plain }, { 0xA0, plain }, { '\'', plain } }, "<p>\"\xc2\xa0'</p>" },
        { "characters beyond the first plane", { { 0x1F600, plain }, { 0xE9, bold } }, "<p>\xf0\x9f\x98\x80<b>\xc3\xa9</b></p>" },
        { "a surrogate is replaced", { { 0xD800, plain } }, "<p>\xef\xbf\xbd</p>" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(write(c.characters), c.html) << c.name;
}

// Tags written with crossed ends are read back by browsers with the formatting of the first
// one lost; each change closes down to the tag that changed and opens the others again.
TEST(HtmlWriter, TagsAlwaysNest)
{
    struct Case {
        char const* name;
        std::vector<Char> characters;
        std::string html;
    };
    // In the first case bold ends at z while italic, opened inside it, goes on: both are closed
    // and italic alone is opened again. In the second, underline lies outside bold, so ending it
    // closes and reopens a bold that did not change.
    Case const cases[] = {
        { "bold, bold italic, italic", { { 'x', bold }, { 'y', bold_italic }, { 'z', italic } }, "<p><b>x<i>y</i></b><i>z</i></p>" },
        { "underline under bold ends", { { 'x', { .underline = true, .bold = true } }, { 'y', bold } }, "<p><u><b>x</b></u><b>y</b></p>" },
        { "a colour change under bold", { { 'x', { .color = red, .bold = true } }, { 'y', { .color = blue, .bold = true } } },
            "<p><font color=\"#ff0000\"><b>x</b></font><font color=\"#0000ff\"><b>y</b></font></p>" },
        { "italic opened inside underline", { { 'a', underline }, { 'b', { .underline = true, .italic = true } }, { 'c', underline } }, "<p><u>a<i>b</i>c</u></p>" },
    };
    for (auto const& c : cases) {
        auto html = write(c.characters);
        EXPECT_EQ(html, c.html) << c.name;
        // Every closing tag closes the innermost open one.
        std::vector<std::string> open;
        // A stack of open names is kept while going from one '<' to the next. Text cannot confuse
        // the scan, since the writer escapes its '<'. A name ends at a blank or '>', so a font tag
        // with a colour gives "font" and "</b>" gives "/b". Elements without an end tag, such as
        // br, would stay on the stack, so cases with line breaks do not belong in this table.
        for (size_t position = html.find('<'); position != std::string::npos; position = html.find('<', position + 1)) {
            size_t end = html.find_first_of(" >", position);
            std::string name = html.substr(position + 1, end - position - 1);
            if (name.starts_with('/')) {
                // This has to stop the test, as reading the back of an empty vector is undefined.
                ASSERT_FALSE(open.empty()) << c.name;
                EXPECT_EQ(open.back(), name.substr(1)) << c.name;
                open.pop_back();
            } else {
                open.push_back(name);
            }
        }
        EXPECT_TRUE(open.empty()) << c.name;
    }
}

std::vector<Char> plain_text(std::u32string_view text, RunFormat format = {})
{
    std::vector<Char> characters;
    for (char32_t c : text)
        characters.push_back({ c, format });
    return characters;
}

// A reader of HTML collapses runs of blanks, drops blanks at the ends of lines and shows a tab
// as a blank; such blanks go in spans that keep them.
TEST(HtmlWriter, BlanksAReaderWouldCollapseAreKept)
{
    // Only the opening tag; the cases write the closing one themselves.
    std::string const keep = "<span style=\"white-space:pre-wrap\">";
    struct Case {
        char const* name;
        std::vector<Char> characters;
        std::string html;
    };
    // The first list is taken by value and appended to, so calls can be nested to join three
    // pieces.
    auto with = [](std::vector<Char> a, std::vector<Char> const& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A single blank between words stays bare, whatever its format. A bold blank followed by a
    // plain one is still a run of two to a reader, so both are kept, each in a span inside the
    // tags of its own format. The carriage return goes as a reference because an HTML parser turns
    // a raw one into a line feed.
    Case const cases[] = {
        { "one blank between words", plain_text(U"a b"), "<p>a b</p>" },
        { "two blanks", plain_text(U"a  b"), "<p>a" + keep + "  </span>b</p>" },
        { "blanks at the ends", plain_text(U" a "), "<p>" + keep + " </span>a" + keep + " </span></p>" },
        { "a tab", plain_text(U"a\tb"), "<p>a" + keep + "\t</span>b</p>" },
        { "a form feed and a carriage return", plain_text(U"a\f\rb"), "<p>a" + keep + "&#12;&#13;</span>b</p>" },
        { "only blanks", plain_text(U"  "), "<p>" + keep + "  </span></p>" },
        { "blanks of two formats", with(with(plain_text(U"a"), plain_text(U" ", bold)), plain_text(U" b")),
            "<p>a<b>" + keep + " </span></b>" + keep + " </span>b</p>" },
        { "a bold blank between words", with(with(plain_text(U"a"), plain_text(U" ", bold)), plain_text(U"b")), "<p>a<b> </b>b</p>" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(write(c.characters), c.html) << c.name;
}

TEST(HtmlWriter, LineBreaks)
{
    // A '|' in the text stands for a line break; everything else is pushed in bold.
    auto write_with_breaks = [](std::u32string_view text) {
        HtmlWriter writer;
        for (char32_t c : text) {
            if (c == U'|')
                writer.push_line_break();
            else
                writer.push_char(c, bold);
        }
        return std::move(writer).finish();
    };
    EXPECT_EQ(write_with_breaks(U"a|b"), "<p><b>a<br>b</b></p>");
    // A break that ends a paragraph is followed by another, as readers show no line for one.
    EXPECT_EQ(write_with_breaks(U"a|"), "<p><b>a<br><br></b></p>");
    // A break carries no format, so with no character pushed no bold tag is opened.
    EXPECT_EQ(write_with_breaks(U"|"), "<p><br><br></p>");
    // Blanks before a break end a line: they are kept.
    EXPECT_EQ(write_with_breaks(U"a |b"), "<p><b>a<span style=\"white-space:pre-wrap\"> </span><br>b</b></p>");
}

// Eight digits read as another colour in HTML's legacy colour rule (opaque red as magenta);
// colours go as six digits of the unmultiplied channels.
TEST(HtmlWriter, ColoursAreSixHexDigits)
{
    EXPECT_EQ(write({ { 'x', { .color = red } } }), "<p><font color=\"#ff0000\">x</font></p>");
    // Half-transparent green, premultiplied: the channel is unmultiplied.
    EXPECT_EQ(write({ { 'x', { .color = stdx::Color { 0, 64, 0, 128 } } } }), "<p><font color=\"#008000\">x</font></p>");
}
