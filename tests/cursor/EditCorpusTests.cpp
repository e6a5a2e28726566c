/*
 * Applies a list of edits to corpus documents and checks that the text came out as expected and
 * that the result saves cleanly against a save made before any edit. For each document
 * middle_paragraph picks a caret, and text and paragraphs are typed in where there is too little
 * to work on. The texts of the caret's paragraph and the next two are then read once, and each
 * case edits its own clone and derives its expected text from them. A separate test deletes a
 * whole table.
 */
#include "EditFixture.h"

#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "docx/parts/Sections.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

// Works on a copy, so one caret can serve many edits. The delta goes to the last path entry and so
// counts siblings at the caret's own level.
Cursor offset_in(Cursor caret, uint32_t paragraph_delta, uint64_t char_i, bool after = false)
{
    caret.path.last() += paragraph_delta;
    caret.char_i = char_i;
    caret.is_after_character = after;
    return caret;
}

// The text before and from a character.
std::string head(std::string const& text, size_t n)
{
    // n counts code points, while substr wants bytes. If the first character takes two bytes in
    // UTF-8, n = 1 has to cut at byte 2, or the character would be split.
    return text.substr(0, stdx::code_point_offset(text, n));
}

std::string from(std::string const& text, size_t n)
{
    return text.substr(stdx::code_point_offset(text, n));
}

// A top-level body paragraph with two characters or more, looked for from the middle of the
// body on (then from its start); else the first paragraph.
std::optional<Cursor> middle_paragraph(docx::Docx const& document)
{
    auto const& body = document.document.body.children;
    // The caret will stand at position 1, and two characters give it one on each side, which the
    // delete and backspace case removes.
    auto fits = [&](size_t i) { return body[i].is(docx::Kind::P) && text_length(body[i]) >= 2; };
    std::optional<size_t> found;
    for (size_t i = body.size() / 2; i < body.size() && !found; ++i) {
        if (fits(i))
            found = i;
    }
    for (size_t i = 0; i < body.size() && !found; ++i) {
        if (fits(i))
            found = i;
    }
    // A body of empty paragraphs: the first one.
    for (size_t i = 0; i < body.size() && !found; ++i) {
        if (body[i].is(docx::Kind::P))
            found = i;
    }
    if (!found)
        return std::nullopt;
    // Position 1 is used even if the paragraph found is shorter; the caller has to type text into
    // it before it uses the caret.
    Cursor caret = body_at({ static_cast<uint32_t>(*found) }, 1);
    // Every element before the paragraph that ends a section moves the caret one section on. The
    // paragraph itself is not counted, because it still belongs to the section it may end.
    for (size_t i = 0; i < *found; ++i)
        caret.section_i += docx::ends_section(body[i]) ? 1 : 0;
    return caret;
}

// Makes the two elements after the caret's paragraph paragraphs, the second with text, typing them in
// where the document has none.
void ensure_following_paragraphs(docx::Docx& document, Cursor const& caret)
{
    // A reference, because the loop condition has to see the paragraphs that each pass adds.
    auto const& body = document.document.body.children;
    size_t const index = caret.path.last();
    auto is_paragraph = [&](size_t i) { return i < body.size() && body[i].is(docx::Kind::P); };
    // Each pass splits the caret's paragraph at its end and types into the new one, which pushes
    // earlier ones down. If nothing follows at first, one pass gives one paragraph and the second
    // moves it to index + 2, where its text ends the loop.
    while (!is_paragraph(index + 1) || !is_paragraph(index + 2) || text_length(body[index + 2]) == 0) {
        uint64_t length = text_length(body[index]);
        // After the last character, which is the end of the paragraph. The subtraction is
        // unsigned, so the paragraph must not be empty.
        auto next = at_caret(document, edit::SplitParagraph {}, offset_in(caret, 0, length - 1, true));
        ASSERT_TRUE(next);
        at_caret(document, edit::InsertText { "next" }, *next);
    }
}

std::string paragraph_text(docx::Docx const& document, size_t index)
{
    return element_text(document.document.body.children.at(index));
}

struct EditCase {
    char const* name;
    std::function<void(docx::Docx&, Cursor const&)> edit;
    // What the body's text at the caret's paragraph became, given the paragraph's text and the
    // next two paragraphs' before the edit.
    std::function<std::string(std::string const&, std::string const&, std::string const&)> expected;
    // Counted from the caret's paragraph on and joined with a slash. With 0 the text is not
    // compared and only the save is checked.
    uint32_t paragraphs_to_compare;
};

std::vector<EditCase> edit_cases()
{
    // The caret is at position 1 of p, so head(p, 1) and from(p, 1) are the text on either side of
    // it. With p = abc, enter gives a/bc and the page break gives a, a line feed, then /bc, as the
    // break itself counts as a character of the first paragraph.
    return {
        { "type", [](docx::Docx& d, Cursor const& c) { at_caret(d, edit::InsertText { "Qz" }, c); },
            [=](auto const& p, auto const&, auto const&) { return head(p, 1) + "Qz" + from(p, 1); }, 1 },
        { "enter", [](docx::Docx& d, Cursor const& c) { at_caret(d, edit::SplitParagraph {}, c); },
            [=](auto const& p, auto const&, auto const&) { return head(p, 1) + "/" + from(p, 1); }, 2 },
        { "page break", [](docx::Docx& d, Cursor const& c) { at_caret(d, edit::InsertPageBreak {}, c); },
            [=](auto const& p, auto const&, auto const&) { return head(p, 1) + "\n/" + from(p, 1); }, 2 },
        { "section break", [](docx::Docx& d, Cursor const& c) { at_caret(d, edit::InsertSectionBreak {}, c); },
            [=](auto const& p, auto const&, auto const&) { return head(p, 1) + "/" + from(p, 1); }, 2 },
        { "tab and line break",
            [](docx::Docx& d, Cursor const& c) {
                at_caret(d, edit::InsertTab {}, c);
                // The tab has taken position 1, so the break goes in at 2. At 1 it would land
                // before the tab.
                at_caret(d, edit::InsertLineBreak {}, offset_in(c, 0, 2));
            },
            [=](auto const& p, auto const&, auto const&) { return head(p, 1) + "\t\n" + from(p, 1); }, 1 },
        { "delete and backspace",
            [](docx::Docx& d, Cursor const& c) {
                at_caret(d, edit::DeleteForward {}, c);
                // Deleting forward leaves the text before the caret alone, so the same position
                // still holds: with abc, b goes first, then a, and c remains.
                at_caret(d, edit::DeleteBackward {}, c);
            },
            [=](auto const& p, auto const&, auto const&) { return from(p, 2); }, 1 },
        { "join", [](docx::Docx& d, Cursor const& c) { at_caret(d, edit::DeleteBackward {}, offset_in(c, 1, 0)); },
            [](auto const& p, auto const& q, auto const&) { return p + q; }, 1 },
        { "range over three paragraphs", [](docx::Docx& d, Cursor const& c) { over_range(d, edit::InsertText { "R" }, c, offset_in(c, 2, 1)); },
            [=](auto const& p, auto const&, auto const& r) { return head(p, 1) + "R" + from(r, 1); }, 1 },
        { "range to a paragraph's end", [](docx::Docx& d, Cursor const& c) { over_range(d, edit::DeleteForward {}, c, offset_in(c, 1, 0)); },
            [=](auto const& p, auto const& q, auto const&) { return head(p, 1) + q; }, 1 },
        { "hyperlink", [](docx::Docx& d, Cursor const& c) { at_caret(d, edit::InsertHyperlink { "link", "https://example.com/a?b=1&c=2" }, c); },
            [=](auto const& p, auto const&, auto const&) { return head(p, 1) + "link" + from(p, 1); }, 1 },
        { "table",
            [](docx::Docx& d, Cursor const& c) {
                // The typed word goes with its row, so the table left at the caret's index has no
                // text, and p follows it whole: that gives a slash and then p.
                auto cell = at_caret(d, edit::InsertTable { 2, 2 }, c);
                ASSERT_TRUE(cell);
                at_caret(d, edit::InsertText { "cell" }, *cell);
                at_caret(d, edit::DeleteTableRow {}, *cell);
            },
            [](auto const& p, auto const&, auto const&) { return "/" + p; }, 2 },
        { "header and footer", [](docx::Docx& d, Cursor const& c) { at_caret(d, edit::EditHeader {}, c); }, [](auto const& p, auto const&, auto const&) { return p; }, 1 },
        { "bold over a range", [](docx::Docx& d, Cursor const& c) { over_range(d, edit::ToggleRunProperties { docx::parse_fixed_element("<w:rPr><w:b/></w:rPr>") }, c, offset_in(c, 1, 1)); },
            [](auto const& p, auto const& q, auto const&) { return p + "/" + q; }, 2 },
        { "paragraph format",
            [](docx::Docx& d, Cursor const& c) {
                over_range(d, edit::SetProperties { PropertyChange::paragraph(docx::parse_fixed<docx::PPr>("<w:pPr><w:jc w:val=\"center\"/></w:pPr>")) }, c, offset_in(c, 2, 0));
            },
            [](auto const& p, auto const& q, auto const& r) { return p + "/" + q + "/" + r; }, 3 },
        { "paste", [](docx::Docx& d, Cursor const& c) { at_caret(d, edit::PasteHtml { "", "<p><b>P1</b></p><p><i>P2</i></p>" }, c); },
            [=](auto const& p, auto const&, auto const&) { return head(p, 1) + "P1/P2" + from(p, 1); }, 2 },
        { "footnote and comment over a range",
            [](docx::Docx& d, Cursor const& c) {
                // A footnote reference counts as text, so the paragraph no longer reads as p, and
                // this case compares no paragraphs.
                at_caret(d, edit::InsertFootnote {}, c);
                over_range(d, edit::InsertComment {}, offset_in(c, 0, 0), offset_in(c, 1, 1));
            },
            [](auto const& p, auto const&, auto const&) { return p; }, 0 },
    };
}

}

class EditCorpus : public ::testing::TestWithParam<char const*> { };

TEST_P(EditCorpus, EveryEditSavesClean)
{
    auto opened = open_corpus_document(GetParam());
    ASSERT_TRUE(opened);
    // Taken before the paragraphs below are typed in, so these count as edits too when a save is
    // measured against it.
    auto unedited = opened->save_to_bytes(docx::Docx::SaveMode::SaveAs);
    ASSERT_FALSE(unedited.is_error());
    auto caret = middle_paragraph(*opened);
    ASSERT_TRUE(caret) << "no paragraph to edit";
    // This has to come before ensure_following_paragraphs, which subtracts one from the length of
    // this paragraph.
    if (text_length(opened->document.body.children[caret->path.last()]) < 2)
        at_caret(*opened, edit::InsertText { "start" }, offset_in(*caret, 0, 0));
    ensure_following_paragraphs(*opened, *caret);
    size_t const index = caret->path.last();
    std::string const p = paragraph_text(*opened, index);
    std::string const q = paragraph_text(*opened, index + 1);
    std::string const r = paragraph_text(*opened, index + 2);
    // The range over three paragraphs ends at position 1 of the third one, which therefore needs a
    // character.
    ASSERT_GE(text_length(opened->document.body.children[index + 2]), 1u);
    for (auto const& c : edit_cases()) {
        SCOPED_TRACE(c.name);
        // Without a clone for each case, the first edit would make the caret and p, q and r wrong
        // for the next one.
        docx::Docx document = opened->clone();
        c.edit(document, *caret);
        std::string got;
        for (uint32_t k = 0; k < c.paragraphs_to_compare; ++k) {
            if (k > 0)
                got.push_back('/');
            got.append(element_text(document.document.body.children.at(index + k)));
        }
        if (c.paragraphs_to_compare > 0) {
            EXPECT_EQ(got, c.expected(p, q, r));
        }
        auto report = quarvel::test::check_clean_save(document, *unedited);
        EXPECT_TRUE(report.clean()) << report.to_string();
        // For scripts/libreoffice-check.sh: QUARVEL_EDITED_OUT names a folder for the saves.
        if (char const* out = std::getenv("QUARVEL_EDITED_OUT"); out && *out) {
            // A slash left in the name would point into a subfolder. For pandoc/tables.docx and
            // the page break case the file is pandoc_tables.docx-page_break.docx.
            std::string file = std::string(GetParam()) + "-" + c.name + ".docx";
            for (char& ch : file) {
                if (ch == '/' || ch == ' ')
                    ch = '_';
            }
            std::ofstream(std::filesystem::path(out) / file, std::ios::binary) << report.bytes;
        }
    }
}

TEST(EditCorpusTables, TablesAreDeletedWhole)
{
    auto opened = open_corpus_document("pandoc/tables.docx");
    ASSERT_TRUE(opened);
    auto& body = opened->document.body.children;
    // The iterator belongs to the list as it is now; it is used only to work out the table's
    // index, before the edit changes the list.
    auto table = std::find_if(body.begin(), body.end(), [](docx::Element const& element) { return element.is(docx::Kind::Tbl); });
    ASSERT_NE(table, body.end());
    auto unedited = opened->save_to_bytes(docx::Docx::SaveMode::SaveAs);
    ASSERT_FALSE(unedited.is_error());
    size_t const tables = std::count_if(body.begin(), body.end(), [](docx::Element const& element) { return element.is(docx::Kind::Tbl); });
    // The first paragraph of the table, wherever its cells keep it.
    std::optional<Cursor> inside;
    for_each_paragraph(body, Story::body(), [&](docx::P const&, std::optional<Cursor> const& at) {
        // A depth above 0 leaves out paragraphs that stand directly in the body, and the first
        // path entry must be the table's index. Paragraphs that come without a cursor are passed
        // over.
        if (!inside && at && at->path.depth > 0 && at->path.offsets[0] == static_cast<uint32_t>(table - body.begin()))
            inside = at;
    });
    ASSERT_TRUE(inside);
    auto after = at_caret(*opened, edit::DeleteTable {}, *inside);
    ASSERT_TRUE(after);
    // body refers to the document's own list, so this counts after the edit. Exactly one table
    // less means that the table went whole and no other top-level table went with it.
    EXPECT_EQ(std::count_if(body.begin(), body.end(), [](docx::Element const& element) { return element.is(docx::Kind::Tbl); }), static_cast<long>(tables) - 1);
    auto report = quarvel::test::check_clean_save(*opened, *unedited);
    EXPECT_TRUE(report.clean()) << report.to_string();
}

INSTANTIATE_TEST_SUITE_P(Corpus, EditCorpus,
    ::testing::Values("pandoc/tables.docx", "pandoc/track_changes_insertion.docx", "poi/bookmarks.docx", "poi/bug57031.docx", "poi/sample.docx", "poi/Headers.docx",
        "python-docx/features_steps_test_files_hdr-header-footer.docx", "python-docx/features_steps_test_files_sct-first-page-hdrftr.docx", "mammoth/footnotes.docx",
        "poi/bug65649.docx"),
    corpus_case_name);
