/*
 * Checks how text is cut into tokens and how each token and character is tied to a cursor, for
 * packages built from plain text and from a document's stories. The tokenizer tests compare tokens
 * and character classes with written-out values. The story tests parse small bodies or open corpus
 * documents, build a package, and hand it with its document to a shared check that looks up the
 * paragraph behind a character position and compares the text there. That check needs the document
 * unchanged since the package was built, because positions are paths into its tree.
 */
#include "comparison/TokenPackage.h"

#include "cursor/CursorFixture.h"
#include "cursor/ElementText.h"
#include "docx/elements/paragraph/P.h"
#include "stdx/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace quarvel;
using namespace quarvel::comparison;
using cursor::Cursor;
using cursor::Story;

// Line breaks are tokens too, so nothing is put between tokens here: code point k of the result is
// the character that char_positions[k] places.
std::string joined(TokenPackage const& package)
{
    std::string out;
    for (auto const& token : package.tokens)
        out += token;
    return out;
}

// Cursor offsets count code points, not bytes, so text has to be split this way before it can be
// indexed by char_i.
std::vector<char32_t> code_points(std::string_view text)
{
    std::vector<char32_t> out;
    for (size_t offset = 0; offset < text.size();) {
        // A byte that does not decode gives U+FFFD and moves on by one, so the loop also ends on
        // malformed text.
        auto decoded = stdx::decode_utf8(text, offset);
        out.push_back(decoded ? decoded->code_point : 0xFFFD);
        offset += decoded ? decoded->length : 1;
    }
    return out;
}

// Every character position names a paragraph of the document whose text has that character at
// that offset (a line break stands at the paragraph's end), and every token starts where its
// first character lies.
void expect_positions_hold(TokenPackage const& package, docx::Docx const& document)
{
    auto text = code_points(joined(package));
    // The loop below asks for a position per character, so differing counts must stop the check
    // here. The assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(package.char_positions.size(), text.size());
    std::optional<Cursor> last_paragraph;
    std::vector<char32_t> own;
    for (uint64_t k = 0; k < text.size(); ++k) {
        Cursor at = package.char_position(k);
        // Neighbouring characters mostly share a paragraph, so its text is looked up and decoded
        // again only when the cursor moves to another one.
        if (!last_paragraph || !last_paragraph->same_paragraph(at)) {
            auto const* paragraph = cursor::paragraph_at(at, document);
            ASSERT_NE(paragraph, nullptr) << "character " << k;
            own = code_points(cursor::elements_text(paragraph->children));
            last_paragraph = at;
        }
        // An offset equal to the length is valid: it is where the paragraph's line break stands.
        // For "Hi" the letters are at 0 and 1 and the break at 2.
        ASSERT_LE(at.char_i, own.size()) << "character " << k;
        char32_t expected = at.char_i == own.size() ? U'\n' : own[at.char_i];
        EXPECT_EQ(text[k], expected) << "character " << k;
    }
    ASSERT_EQ(package.token_count(), package.tokens.size());
    uint64_t k = 0;
    for (size_t t = 0; t < package.tokens.size(); ++t) {
        // Here k is the sum of the lengths of the tokens before t. The tokens "Hi", "\n", "you",
        // "|" must start at characters 0, 2, 3 and 6.
        EXPECT_EQ(package.token_first_chars[t], k);
        k += stdx::count_code_points(package.tokens[t]);
    }
}

}

TEST(Tokenizer, Cases)
{
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    // A run of one repeated separator stays a single token, as in "..." or two spaces, while
    // different separators next to each other are split, as in ", ". Line breaks are the exception
    // and stay one token apiece. Tabs, carriage returns, braces, the en dash and the no-break
    // space count as word characters, so they do not split a word.
    std::vector<Case> const cases = {
        { "a  b", { "a", "  ", "b" } },
        { "a, b", { "a", ",", " ", "b" } },
        { "wait...now", { "wait", "...", "now" } },
        { "a--b", { "a", "--", "b" } },
        { "a\n\nb", { "a", "\n", "\n", "b" } },
        { "(a)", { "(", "a", ")" } },
        { "it\u2019s", { "it", "\u2019", "s" } },
        { "a\u2013b", { "a\u2013b" } },
        { "{x}", { "{x}" } },
        { "a\tb", { "a\tb" } },
        { "20.000", { "20", ".", "000" } },
        { "\u00A35", { "\u00A3", "5" } },
        { "\u2019\u2019\u201C", { "\u2019\u2019", "\u201C" } },
        { "a\u2014\u2014b\u2026", { "a", "\u2014\u2014", "b", "\u2026" } },
        { "x\u00A0y\rz", { "x\u00A0y\rz" } },
        { "~~!", { "~~", "!" } },
        { "", {} },
    };
    for (Case const& c : cases) {
        auto package = TokenPackage::from_text(c.text);
        EXPECT_EQ(package.tokens, c.tokens) << "'" << c.text << "'";
    }
}

TEST(Tokenizer, SeparatorClass)
{
    std::u32string separators;
    for (char32_t c = 0; c < 0x3000; ++c) {
        if (token_class(c) == TokenClass::Separator)
            separators += c;
    }
    // The total guards the characters not named below: adding one to the class or dropping one
    // from it, anywhere under U+3000, changes the count.
    EXPECT_EQ(separators.size(), 38u);
    EXPECT_EQ(token_class(U'{'), TokenClass::Word);
    EXPECT_EQ(token_class(U'}'), TokenClass::Word);
    EXPECT_EQ(token_class(U'\t'), TokenClass::Word);
    EXPECT_EQ(token_class(U'\n'), TokenClass::LineBreak);
    EXPECT_EQ(token_class(U'\r'), TokenClass::Word);
    // The bar is a separator by class, yet from_text reads it as a paragraph boundary and gives
    // "\n" for it. A bar token comes from a story, where it stands for a drawing.
    EXPECT_EQ(token_class(U'|'), TokenClass::Separator);
    EXPECT_EQ(token_class(U'\u00A0'), TokenClass::Word);
    EXPECT_EQ(token_class(U'\u2013'), TokenClass::Word);
}

TEST(TokenPackage, FromTextPositions)
{
    auto package = TokenPackage::from_text("x|y");
    ASSERT_EQ(package.tokens, (std::vector<std::string> { "x", "\n", "y" }));
    ASSERT_EQ(package.token_count(), 3u);
    // Plain text has no document behind it, so the bar-separated piece takes the place of a body
    // paragraph: its index is the single path offset, and char_i restarts at 0 in each piece.
    auto expect_at = [&](Cursor const& cursor, uint32_t piece, uint64_t char_i) {
        EXPECT_EQ(cursor.container, Story::body());
        EXPECT_EQ(cursor.path.depth, 0);
        EXPECT_EQ(cursor.path.offsets[0], piece);
        EXPECT_EQ(cursor.char_i, char_i);
        EXPECT_FALSE(cursor.is_after_character);
        EXPECT_EQ(cursor.section_i, 0u);
    };
    expect_at(package.token_start(0), 0, 0);
    // The line break belongs to the piece it ends, so it lies at offset 1 of piece 0, just after
    // "x".
    expect_at(package.token_start(1), 0, 1);
    expect_at(package.token_start(2), 1, 0);

    auto doubled = TokenPackage::from_text("a||b");
    ASSERT_EQ(doubled.tokens, (std::vector<std::string> { "a", "\n", "\n", "b" }));
    // The piece between the two bars is empty, so its line break is at offset 0 of piece 1, and
    // "b" moves on to piece 2.
    expect_at(doubled.token_start(2), 1, 0);
    expect_at(doubled.token_start(3), 2, 0);

    auto empty = TokenPackage::from_text("");
    EXPECT_TRUE(empty.tokens.empty());
    EXPECT_TRUE(empty.char_positions.empty());
    EXPECT_EQ(empty.token_count(), 0u);

    // Characters are code points: the offset after a two-byte character is 1.
    auto accented = TokenPackage::from_text("\u00E9t\u00E9 x|y");
    // The characters are three letters, a space, "x", the line break and "y". The space is
    // therefore at 3, the break at 5 and "y" at offset 0 of the next piece, which makes seven
    // positions although the text has more bytes.
    expect_at(accented.token_start(1), 0, 3);
    expect_at(accented.char_position(5), 0, 5);
    expect_at(accented.char_position(6), 1, 0);
    ASSERT_EQ(accented.char_positions.size(), 7u);
}

TEST(TokenPackage, FromStoryParagraphs)
{
    // The drawing counts as one character, a bar, at offset 3 after "you". The last paragraph gets
    // no line break, so "\n" separates paragraphs and does not close them.
    auto document = cursor::test::make_document("<w:p><w:r><w:t>Hi</w:t></w:r></w:p><w:p><w:r><w:t>you</w:t><w:drawing/></w:r></w:p>");
    auto package = TokenPackage::from_story(Story::body(), document);
    ASSERT_EQ(package.tokens, (std::vector<std::string> { "Hi", "\n", "you", "|" }));
    Cursor line_break = package.token_start(1);
    EXPECT_EQ(line_break.path.offsets[0], 0u);
    EXPECT_EQ(line_break.char_i, 2u);
    EXPECT_EQ(package.token_start(3).path.offsets[0], 1u);
    EXPECT_EQ(package.token_start(3).char_i, 3u);
    expect_positions_hold(package, document);

    // Stories the document lacks give empty packages.
    EXPECT_TRUE(TokenPackage::from_story(Story::footnote(7), document).tokens.empty());
    EXPECT_TRUE(TokenPackage::from_story(Story::header(cursor::HeaderFooterRef::from_id("rIdNone")), document).char_positions.empty());
}

TEST(TokenPackage, SectionBreaksCountForWhatFollows)
{
    // A sectPr in a paragraph's properties ends the section with that paragraph, so "two" still
    // belongs to section 0 and the table after it to section 1. The cell checks that blocks inside
    // a table take the section of the table's place in the body.
    auto document = cursor::test::make_document(
        "<w:p><w:r><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>two</w:t></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>three</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>four</w:t></w:r></w:p>");
    auto package = TokenPackage::from_story(Story::body(), document);
    ASSERT_EQ(joined(package), "one\ntwo\ncell\nthree\nfour");
    std::vector<std::pair<std::string, uint64_t>> sections;
    for (size_t t = 0; t < package.tokens.size(); ++t) {
        // Line breaks are left out to keep the list to the visible words.
        if (package.tokens[t] != "\n")
            sections.emplace_back(package.tokens[t], package.token_start(t).section_i);
    }
    EXPECT_EQ(sections, (std::vector<std::pair<std::string, uint64_t>> { { "one", 0 }, { "two", 0 }, { "cell", 1 }, { "three", 1 }, { "four", 2 } }));
    // Token 4 is "cell", after two words and two breaks. Its path runs through table, row, cell
    // and paragraph; depth counts the steps below the top-level block, hence 3, and the table is
    // the body's third block, hence offset 2.
    Cursor cell = package.token_start(4);
    EXPECT_EQ(cell.path.depth, 3);
    EXPECT_EQ(cell.path.offsets[0], 2u);
    expect_positions_hold(package, document);
}

TEST(TokenPackage, ContentDeeperThanACursorIsSkipped)
{
    // Tables nested eight deep: the paragraph of nesting n lies 3n levels down, so the last
    // two (21 and 24 levels) cannot be named by a cursor.
    std::string body;
    for (int n = 0; n <= 8; ++n) {
        // The text comes before the nested table in its cell, so the levels read in order from L0
        // down.
        body += "<w:p><w:r><w:t>L" + std::to_string(n) + "</w:t></w:r></w:p>";
        if (n < 8)
            body += "<w:tbl><w:tr><w:tc>";
    }
    for (int n = 0; n < 8; ++n)
        body += "</w:tc></w:tr></w:tbl>";
    body += "<w:p><w:r><w:t>end</w:t></w:r></w:p>";
    auto document = cursor::test::make_document(body);
    auto package = TokenPackage::from_story(Story::body(), document);
    // L6 lies 18 levels down and is kept, L7 and L8 are dropped with their line breaks, and "end"
    // shows that the walk goes on after the skipped content.
    EXPECT_EQ(joined(package), "L0\nL1\nL2\nL3\nL4\nL5\nL6\nend");
    Cursor end = package.token_start(package.tokens.size() - 1);
    EXPECT_EQ(end.path.depth, 0);
    // The body has three blocks, the L0 paragraph, the outer table and this one, so the skipped
    // paragraphs do not shift the index.
    EXPECT_EQ(end.path.offsets[0], 2u);
    expect_positions_hold(package, document);
}

TEST(TokenPackage, TextBoxParagraphsFollowTheirParagraph)
{
    auto opened = docx::Docx::open(quarvel::test::read_file(quarvel::test::corpus_dir() / "docx/mammoth/text-box.docx"));
    ASSERT_FALSE(opened.is_error());
    auto package = TokenPackage::from_story(Story::body(), *opened);
    // The paragraph's own text: the drawing's bar and the fallback picture's text; then the
    // text box's paragraph, nested in it, once in the drawing and once in the fallback.
    ASSERT_GE(package.tokens.size(), 12u);
    // The size was asserted first, as begin() + 12 would otherwise run past the end of a shorter
    // list.
    EXPECT_EQ(std::vector<std::string>(package.tokens.begin(), package.tokens.begin() + 12),
        (std::vector<std::string> { "|", "Datum", " ", "plane", "\n", "Datum", " ", "plane", "\n", "Datum", " ", "plane" }));
    EXPECT_EQ(package.token_start(1).path.depth, 0);
    // Tokens 5 and 9 are the first word of the two text box copies. Both are nested in the body's
    // first paragraph, so they share offset 0 at the top and differ further down, which lets a
    // cursor tell the copies apart.
    for (size_t token : { 5u, 9u }) {
        Cursor start = package.token_start(token);
        EXPECT_GT(start.path.depth, 0) << token;
        EXPECT_EQ(start.path.offsets[0], 0u) << token;
        EXPECT_EQ(start.char_i, 0u) << token;
    }
    EXPECT_NE(package.token_start(5).path, package.token_start(9).path);
    expect_positions_hold(package, *opened);
}

TEST(TokenPackage, TablesAndFootnotes)
{
    auto opened = docx::Docx::open(quarvel::test::read_file(quarvel::test::corpus_dir() / "docx/poi/form_footnotes.docx"));
    ASSERT_FALSE(opened.is_error());
    auto body = TokenPackage::from_story(Story::body(), *opened);
    ASSERT_FALSE(body.tokens.empty());
    bool in_cell = false;
    // Table, row, cell and paragraph put a cell's text at depth 3 or more; one such token is
    // enough to show that tables are walked.
    for (size_t t = 0; t < body.token_count(); ++t)
        in_cell = in_cell || body.token_start(t).path.depth >= 3;
    EXPECT_TRUE(in_cell);
    expect_positions_hold(body, *opened);

    auto note = TokenPackage::from_story(Story::footnote(2), *opened);
    std::string text = joined(note);
    EXPECT_TRUE(text.ends_with("test phrase")) << text;
    EXPECT_EQ(note.token_start(0).container, Story::footnote(2));
    expect_positions_hold(note, *opened);
}

TEST(TokenPackage, EveryCorpusBodyKeepsItsPositions)
{
    size_t checked = 0;
    for (auto const& path : quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx")) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        // Files that do not open are passed over, and the count at the end keeps the test from
        // succeeding because nearly all were skipped.
        if (opened.is_error())
            continue;
        auto package = TokenPackage::from_story(Story::body(), *opened);
        SCOPED_TRACE(path.string());
        expect_positions_hold(package, *opened);
        ++checked;
    }
    EXPECT_GT(checked, 50u);
}
