#include "document/Search.h"

#include "DocumentFixture.h"
#include "document/LoadDocx.h"
#include "document/LoweredText.h"
#include "cursor/StoryWalk.h"
#include "cursor/ElementText.h"
#include "stdx/Concat.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarvel::document {

using cursor::test::body_at;
using cursor::test::make_document;

namespace {

DocumentHandle search_document_with(std::string_view body)
{
    return DocumentHandle::make(test::record_with(body));
}

std::string paragraphs(std::initializer_list<std::string_view> texts)
{
    std::string body;
    for (auto text : texts)
        body += test::paragraph_xml(text);
    return body;
}

using Match = std::pair<cursor::Cursor, cursor::Cursor>;

}

TEST(Search, FindsMatchesWithTheirCursors)
{
    struct Case {
        char const* name;
        std::string body;
        char const* query;
        bool match_case;
        std::vector<Match> expected;
    };
    Case const cases[] = {
        { "two paragraphs", paragraphs({ "xab", "aby" }), "ab", false,
            { { body_at({ 0 }, 1), body_at({ 0 }, 3) }, { body_at({ 1 }, 0), body_at({ 1 }, 2) } } },
        { "case folded", paragraphs({ "ab Ab" }), "AB", false, { { body_at({ 0 }, 0), body_at({ 0 }, 2) }, { body_at({ 0 }, 3), body_at({ 0 }, 5) } } },
        { "match case", paragraphs({ "ab Ab" }), "AB", true, {} },
        { "no overlap", paragraphs({ "aaaa" }), "aa", false, { { body_at({ 0 }, 0), body_at({ 0 }, 2) }, { body_at({ 0 }, 2), body_at({ 0 }, 4) } } },
        { "empty query", paragraphs({ "aaaa" }), "", false, {} },
        { "table cell", stdx::concat({ "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>in cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>", paragraphs({ "after" }) }), "cell", false,
            { { body_at({ 0, 0, 0, 0 }, 3), body_at({ 0, 0, 0, 0 }, 7) } } },
        // After İ, whose lower case is two characters, a match still lands on its own characters.
        { "after dotted capital I", paragraphs({ "\xC4\xB0stanbul kontrakt" }), "kontrakt", false, { { body_at({ 0 }, 9), body_at({ 0 }, 17) } } },
        { "the dotted capital itself", paragraphs({ "a\xC4\xB0" "b" }), "i\xCC\x87" "b", false, { { body_at({ 0 }, 1), body_at({ 0 }, 3) } } },
    };
    for (auto const& c : cases) {
        auto handle = search_document_with(c.body);
        SearchState state;
        state.match_case = c.match_case;
        auto results = state.search(handle, c.query);
        EXPECT_EQ(results.matches, c.expected) << c.name;
        EXPECT_EQ(results.previews.size(), results.matches.size()) << c.name;
        EXPECT_EQ(results.query, c.query);
        EXPECT_EQ(results.document, handle);
    }
}

TEST(Search, HeadersNotesAndCommentsAreNotTheBody)
{
    auto handle = search_document_with(paragraphs({ "body text" }));
    {
        auto record = handle.write();
        record->docx.footnotes.children.push_back(make_document(paragraphs({ "note text" })).document.body.children[0].clone());
    }
    SearchState state;
    EXPECT_TRUE(state.search(handle, "note").matches.empty());
    EXPECT_EQ(state.search(handle, "body").matches.size(), 1u);
}

TEST(Search, PreviewsShowHalfTheContextOnEachSide)
{
    std::string const letters = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
    struct Case {
        size_t offset;
        std::string before;
    };
    Case const cases[] = {
        { 25, stdx::concat({ "\xE2\x80\xA6", letters.substr(5, 20) }) },
        { 20, letters.substr(0, 20) },
        { 5, letters.substr(0, 5) },
    };
    for (auto const& c : cases) {
        std::string text = letters;
        text.replace(c.offset, 3, "XYZ");
        auto handle = search_document_with(paragraphs({ text }));
        SearchState state;
        state.match_case = true;
        auto results = state.search(handle, "XYZ");
        ASSERT_EQ(results.previews.size(), 1u) << c.offset;
        EXPECT_EQ(results.previews[0].before, c.before) << c.offset;
        EXPECT_EQ(results.previews[0].text, "XYZ");
    }
    // Context across a paragraph end keeps the texts apart by one blank, without the line feed.
    auto handle = search_document_with(paragraphs({ "one", "two" }));
    auto results = SearchState().search(handle, "ne");
    ASSERT_EQ(results.previews.size(), 1u);
    EXPECT_EQ(results.previews[0].after, " two");
    EXPECT_EQ(results.matches[0].second, body_at({ 0 }, 3));
    // Cells likewise, and a match after a paragraph end keeps its blank before it.
    auto cells = search_document_with("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>the agreement</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Review date</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        + paragraphs({ "end" }));
    auto in_cells = SearchState().search(cells, "review");
    ASSERT_EQ(in_cells.previews.size(), 1u);
    EXPECT_EQ(in_cells.previews[0].before + in_cells.previews[0].text + in_cells.previews[0].after, "the agreement Review date end");
}

TEST(Search, StepsThroughTheMatchesOfItsOwnDocument)
{
    auto handle = search_document_with(paragraphs({ "ab ab ab" }));
    auto other = search_document_with(paragraphs({ "ab" }));
    SearchState state;
    // Several entries (a caller's fault) select from the document's own entry.
    state.results = std::vector<DocumentSearchResults> { state.search(other, "ab"), state.search(handle, "ab") };
    state.current = 2;
    EXPECT_TRUE(state.select_match(handle));
    EXPECT_EQ(handle.read()->selection.primary, body_at({ 0 }, 6));
    EXPECT_TRUE(handle.read()->selection.active);
    EXPECT_TRUE(state.next_match(handle));
    EXPECT_EQ(state.current, 0u);
    EXPECT_EQ(handle.read()->selection.primary, body_at({ 0 }, 0));
    EXPECT_TRUE(state.previous_match(handle));
    EXPECT_EQ(state.current, 2u);
    state.current = 7;
    EXPECT_FALSE(state.select_match(handle));
    EXPECT_FALSE(state.select_match(search_document_with(paragraphs({ "x" }))));

    // A match whose start equals its end selects nothing active.
    SearchState empty_match;
    DocumentSearchResults results;
    results.document = handle;
    results.searched_at = handle.read()->stamp();
    results.matches.push_back({ body_at({ 0 }, 1), body_at({ 0 }, 1) });
    results.previews.push_back({});
    empty_match.results = std::vector<DocumentSearchResults> { results };
    EXPECT_TRUE(empty_match.select_match(handle));
    EXPECT_FALSE(handle.read()->selection.active);
}

TEST(Search, RussianCorpusMatchesEqualABruteForceSearch)
{
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::corpus_dir() / "docx" / "poi" / "bug65649.docx"));
    ASSERT_FALSE(bytes->empty());
    auto loaded = load_docx("bug65649.docx", bytes);
    ASSERT_FALSE(loaded.is_error()) << loaded.error().chain();
    auto handle = DocumentHandle::make(loaded.release_value());

    std::string const query = "\xD0\xBA\xD0\xBE\xD0\xBD\xD1\x82\xD1\x80\xD0\xB0\xD0\xBA\xD1\x82"; // контракт
    SearchState state;
    auto results = state.search(handle, "\xD0\x9A\xD0\x9E\xD0\x9D\xD0\xA2\xD0\xA0\xD0\x90\xD0\x9A\xD0\xA2"); // КОНТРАКТ

    // Paragraph by paragraph: every occurrence of the lowered query in the lowered text.
    std::vector<Match> expected;
    cursor::for_each_paragraph(handle.read()->docx.document.body.children, cursor::Story::body(), [&](docx::P const& paragraph, std::optional<cursor::Cursor> const& start) {
        if (!start)
            return;
        std::string const text = cursor::elements_text(paragraph.children);
        std::string const lowered = LoweredText::of(text).text();
        ASSERT_EQ(lowered.size(), text.size()) << "Russian text keeps its length in lower case";
        for (size_t at = lowered.find(query); at != std::string::npos; at = lowered.find(query, at + query.size())) {
            auto first = *start;
            first.char_i = stdx::count_code_points(std::string_view(text).substr(0, at));
            auto last = first;
            last.char_i += 8;
            expected.emplace_back(first, last);
        }
    });
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(results.matches, expected);
}

// Every character's position in the index is its paragraph's start, as the story walk gives
// it, moved by the characters before it: in cells of nested tables, past section breaks, after
// characters of several bytes. A paragraph's start costs the index a few dozen bytes.
TEST(Search, TheIndexPlacesEveryCharacterAsTheStoryWalkDoes)
{
    std::string const section_break = "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>end of one</w:t></w:r></w:p>";
    std::string const nested = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>outer \xC3\xA9</w:t></w:r></w:p>"
                               "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner \xE2\x82\xAC cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                               "<w:p/></w:tc></w:tr></w:tbl>";
    std::string body = stdx::concat({ paragraphs({ "first", "" }), section_break, nested, paragraphs({ "\xC4\xB0stanbul", "last" }) });
    auto document = make_document(body);
    SearchIndex index;
    build_search_index(cursor::Story::body(), document.document.body.children, index);

    std::vector<cursor::Cursor> expected;
    cursor::for_each_paragraph(document.document.body.children, cursor::Story::body(), [&](docx::P const& paragraph, std::optional<cursor::Cursor> const& start) {
        ASSERT_TRUE(start);
        // Its characters, then its end.
        size_t const characters = stdx::count_code_points(cursor::elements_text(paragraph.children)) + 1;
        for (size_t i = 0; i < characters; ++i) {
            auto at = *start;
            at.char_i = i;
            expected.push_back(at);
        }
    });
    ASSERT_EQ(index.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(index.position(i), expected[i]) << i;
    // Sections and depths do differ among them.
    EXPECT_EQ(expected.back().section_i, 1u);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](auto const& at) { return at.path.depth == 6; }));

    // A large body: its paragraphs' starts stay small beside their text.
    std::string many;
    for (int i = 0; i < 20'000; ++i)
        many += test::paragraph_xml(std::to_string(i));
    auto large = make_document(many);
    SearchIndex big;
    build_search_index(cursor::Story::body(), large.document.body.children, big);
    ASSERT_EQ(big.paragraphs.size(), 20'000u);
    size_t const starts = big.paragraphs.capacity() * sizeof(SearchIndex::Paragraph) + big.path_offsets.capacity() * sizeof(uint32_t) + big.stories.capacity() * sizeof(cursor::Story);
    EXPECT_LT(starts / big.paragraphs.size(), 100u);
    EXPECT_EQ(big.position(big.size() - 1), body_at({ 19'999 }, 5));
}

TEST(LoweredText, MapsLoweredOffsetsBackToTheSource)
{
    // "İx": İ (2 bytes) lowers to i + combining dot (3 bytes).
    auto lowered = LoweredText::of("\xC4\xB0x");
    EXPECT_EQ(lowered.text(), "i\xCC\x87x");
    EXPECT_EQ(lowered.source_start(0), 0u);
    EXPECT_EQ(lowered.source_start(1), 0u);
    EXPECT_EQ(lowered.source_end(1), 2u);
    EXPECT_EQ(lowered.source_start(3), 2u);
    EXPECT_EQ(lowered.source_end(4), 3u);
    // A final sigma lowers by its context.
    EXPECT_EQ(LoweredText::of("\xCE\x9F\xCE\xA3").text(), "\xCE\xBF\xCF\x82");
}

// A text box's paragraphs (here in a .doc) stay apart in the text the assistant reads and in
// the text the search looks through: no match runs from one into the next.
TEST(Search, TextBoxParagraphsStayApart)
{
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests/doc/data/textbox-two-paragraphs.doc"));
    auto record = load_doc("/textbox-two-paragraphs.doc", bytes);
    ASSERT_FALSE(record.is_error()) << record.error().chain();
    auto blocks = record->plain_text_blocks();
    ASSERT_FALSE(blocks.empty());
    EXPECT_NE(blocks[0].text.find("This is a paragraph one.\nThis is the paragraph two."), std::string::npos) << blocks[0].text;
    auto handle = DocumentHandle::make(std::move(*record));
    SearchState state;
    EXPECT_TRUE(state.search(handle, "one.This").matches.empty());
    EXPECT_FALSE(state.search(handle, "paragraph two").matches.empty());
}

}
