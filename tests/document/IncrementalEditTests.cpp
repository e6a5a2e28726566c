// Edits made as the user makes them (through the edit transaction, which leaves the summary of
// what changed), each followed by the layout update that patches the stages and takes up the
// pages of before: the pages equal those of a whole layout of the edited model, on real
// documents.
#include "document/Editor.h"

#include "EditSequence.h"
#include "cursor/ops/Sections.h"
#include "document/LoadDocx.h"
#include "document/Search.h"
#include "docx/core/PartReader.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/numbering/Numbering.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/parts/Builders.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Sections.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutDump.h"
#include "rendering/PageCollector.h"
#include "rendering/fonts/FontSet.h"
#include "support/ClauseNumbering.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

namespace quarvel::document {

using quarvel::test::first_difference;

namespace {

using cursor::EditRequest;

// Frames of updates as the application runs them, until the pages are laid out: a frame that
// loaded a font shapes again with it.
void lay_out(rendering::LayoutContext& context, rendering::DocumentLayout& layout, docx::Docx& model, rendering::CanvasSink& canvas)
{
    for (int frame = 0; frame < 6; ++frame) {
        rendering::FontSet::prepare_frame(context, 1.0f, 2048);
        rendering::LayoutPackage::update(context, layout, model, canvas, 1.0f, 1.0f);
        if (context.fonts_changed) {
            layout.package.invalidate_shaped();
            layout.package.invalidate_paginated();
            continue;
        }
        if (layout.package.stage() == rendering::LayoutStage::Paginated && !layout.edit_summary && canvas.has_pages())
            return;
    }
}

std::string pages_dump(std::span<rendering::SharedPage const> pages)
{
    std::vector<rendering::PageLayout> copies;
    for (auto const& page : pages)
        copies.push_back(*page->layout());
    return rendering::LayoutDump::dump(copies, rendering::DumpIds::AsTheyAre);
}

// A corpus document, loaded and laid out as the window lays it out.
struct LaidOutCorpusDocument {
    DocumentHandle handle;
    rendering::LayoutContext context { rendering::LayoutContext::with_builtin_fonts() };
};

void lay_out_corpus_document(char const* path, LaidOutCorpusDocument& laid)
{
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::shared_corpus_file(path)));
    auto loaded = load_docx(path, bytes);
    ASSERT_FALSE(loaded.is_error()) << loaded.error().chain();
    laid.handle = DocumentHandle::make(loaded.release_value());
    auto document = laid.handle.write();
    document->layout.emplace();
    lay_out(laid.context, *document->layout, document->docx, document->canvas);
    ASSERT_TRUE(document->canvas.has_pages());
}

// The document's pages brought up to date from its layout, and the first difference from a
// whole layout of its model (nothing when they are equal).
std::string update_against_whole_layout(rendering::LayoutContext& context, OpenDocument& document)
{
    if (!document.layout)
        document.layout.emplace();
    lay_out(context, *document.layout, document.docx, document.canvas);
    rendering::DocumentLayout whole;
    rendering::PageCollector canvas;
    lay_out(context, whole, document.docx, canvas);
    return first_difference(pages_dump(document.canvas.pages()), pages_dump(canvas.pages));
}

// The kinds a user makes while writing: typing, pasting, a new paragraph, a page break, a
// table, deleting forward and back, a line break, a tab, bold and the like.
constexpr size_t writing_kinds[] = { 0, 1, 2, 3, 4, 9, 20, 21, 22, 23, 24 };

// One edit of a kind a user makes while writing, picked at random and applied through the
// editor; its kind.
size_t make_writing_edit(std::mt19937_64& random, Editor& editor, OpenDocument& document)
{
    size_t const kind = writing_kinds[random() % std::size(writing_kinds)];
    auto request = test::random_request(random, document.docx, kind);
    // At the caret, or over a range, as the user picked it: not a position from outside.
    document.cursor = request.target.start();
    apply_locked(editor, document, EditRequest(request.target, std::move(request.op)));
    return kind;
}

struct Case {
    char const* path;
    size_t steps;
};

// Long documents with tables and numbered clauses, and agreements with headings that keep
// with the next.
Case const cases[] = {
    { "docx/poi/bug65649.docx", 6 },
    { "docx/legal/common-paper-design-partner-agreement.docx", 30 },
    { "docx/legal/openagreements-restrictive-covenant-ohio.docx", 30 },
    { "docx/poi/ComplexNumberedLists.docx", 30 },
};

class EditsAsTyped : public testing::TestWithParam<Case> { };

TEST_P(EditsAsTyped, LeaveThePagesOfAWholeLayout)
{
    auto const [path, steps] = GetParam();
    LaidOutCorpusDocument laid;
    ASSERT_NO_FATAL_FAILURE(lay_out_corpus_document(path, laid));
    auto& [handle, context] = laid;
    Editor editor;
    std::mt19937_64 random(5);
    size_t patched_steps = 0;
    for (size_t step = 0; step < steps; ++step) {
        auto document = handle.write();
        size_t const kind = make_writing_edit(random, editor, *document);
        bool const patched = document->layout && document->layout->edit_summary;
        patched_steps += patched;
        auto const difference = update_against_whole_layout(context, *document);
        ASSERT_TRUE(difference.empty()) << path << " step " << step << " (kind " << kind << (patched ? ", patched" : "") << ")\n" << difference;
    }
    // Most of the steps went through the patched stages, not a whole layout.
    EXPECT_GT(patched_steps * 2, steps) << path;
}

// Several edits before one update, as one frame applies the keys typed in it with what the
// panes and the find bar queued: the summaries join, and the pages still equal a whole layout.
TEST_P(EditsAsTyped, SeveralEditsBeforeOneUpdateLeaveThePagesOfAWholeLayout)
{
    auto const [path, steps] = GetParam();
    LaidOutCorpusDocument laid;
    ASSERT_NO_FATAL_FAILURE(lay_out_corpus_document(path, laid));
    auto& [handle, context] = laid;
    Editor editor;
    std::mt19937_64 random(11);
    size_t patched_updates = 0;
    size_t const updates = std::max<size_t>(steps / 3, 2);
    for (size_t update = 0; update < updates; ++update) {
        auto document = handle.write();
        std::string kinds;
        for (size_t edit = 0; edit < 3; ++edit) {
            kinds += std::to_string(make_writing_edit(random, editor, *document)) + " ";
        }
        bool const patched = document->layout && document->layout->edit_summary;
        patched_updates += patched;
        auto const difference = update_against_whole_layout(context, *document);
        ASSERT_TRUE(difference.empty()) << path << " update " << update << " (kinds " << kinds << (patched ? "patched" : "") << ")\n" << difference;
    }
    EXPECT_GT(patched_updates * 2, updates) << path;
}

// Edits undone one step at a time back to the document as loaded, then redone to the end:
// each step lays out again only the blocks it changes, and its pages equal a whole layout
// of the model it restores.
TEST_P(EditsAsTyped, UndoAndRedoLeaveThePagesOfAWholeLayout)
{
    auto const [path, steps] = GetParam();
    LaidOutCorpusDocument laid;
    ASSERT_NO_FATAL_FAILURE(lay_out_corpus_document(path, laid));
    auto& [handle, context] = laid;
    Editor editor;
    std::mt19937_64 random(23);
    size_t const edits = std::min<size_t>(steps, 12);
    for (size_t step = 0; step < edits; ++step) {
        auto document = handle.write();
        make_writing_edit(random, editor, *document);
        lay_out(context, *document->layout, document->docx, document->canvas);
    }
    size_t moves = 0;
    size_t patched_moves = 0;
    auto check = [&](char const* what, void (*move)(OpenDocument&)) {
        for (size_t step = 0; step < edits; ++step) {
            auto document = handle.write();
            auto const position = document->history->position();
            move(*document);
            if (document->history->position() == position)
                break;
            ++moves;
            bool const patched = document->layout && document->layout->edit_summary;
            patched_moves += patched;
            auto const difference = update_against_whole_layout(context, *document);
            ASSERT_TRUE(difference.empty()) << path << ", " << what << " to " << document->history->position() << (patched ? ", patched" : "") << "\n" << difference;
            if (patched) {
                EXPECT_EQ(document->layout->edit_kept, rendering::LayoutStage::Shaped) << what << ": the stages were built again instead of patched";
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(check("undo", undo));
    EXPECT_EQ(handle.read()->history->position(), 0u);
    ASSERT_NO_FATAL_FAILURE(check("redo", redo));
    EXPECT_EQ(handle.read()->history->position(), handle.read()->history->entries().size());
    ASSERT_GT(moves, 0u);
    // Most steps patch the layout; a step that put in a section, a style or a note lays it
    // out whole.
    EXPECT_GT(patched_moves * 2, moves) << path;
}

INSTANTIATE_TEST_SUITE_P(IncrementalLayout, EditsAsTyped, testing::ValuesIn(cases), [](testing::TestParamInfo<Case> const& info) {
    return quarvel::test::as_test_name(info.param.path);
});

// The text of a canvas item's glyphs.
std::u32string item_text(cursor::CanvasItem const& item)
{
    std::u32string text;
    for (auto const& glyph : item.glyphs)
        text.push_back(static_cast<char32_t>(glyph.code_point));
    return text;
}

// Keys typed in cells of the report's 948-row table, over a hundred pages: one that keeps the
// row's height, letters that wrap the narrow "4 148,19" cell (its row grows and moves every
// later row and page), deletions that take it back, a key in the table's last row, and words
// that make a row at a page's foot too tall for it, so that it goes on on the next page. After
// each, the pages and the canvas's items are those of a whole layout of the edited model.
TEST(EditsAsTyped, KeysInALargeTablesCellsLeaveThePagesAndItemsOfAWholeLayout)
{
    LaidOutCorpusDocument laid;
    ASSERT_NO_FATAL_FAILURE(lay_out_corpus_document("docx/poi/bug65649.docx", laid));
    Editor editor;
    auto document = laid.handle.write();
    auto& canvas = document->canvas;
    // The cells: the narrow one, the last row's and one at the foot of a page in the table.
    std::optional<cursor::Cursor> narrow;
    std::optional<cursor::Cursor> last_row;
    std::optional<cursor::Cursor> page_foot;
    size_t const foot_page = canvas.pages().size() / 3;
    for (size_t i = 0; i < canvas.item_count(); ++i) {
        auto const& item = canvas.item(i);
        if (item.cursor.container.kind != cursor::StoryKind::Body || item.cursor.path.depth < 2 || item.glyphs.empty())
            continue;
        auto const text = item_text(item);
        if (!narrow && (text == U"4 148,19" || text == U"4\u00a0148,19"))
            narrow = item.glyph_cursor(item.glyphs.size());
    }
    ASSERT_TRUE(narrow);
    for (size_t i = 0; i < canvas.item_count(); ++i) {
        auto const& item = canvas.item(i);
        if (item.cursor.container.kind != cursor::StoryKind::Body || item.cursor.path.depth < 2 || item.cursor.path.offsets[0] != narrow->path.offsets[0])
            continue;
        if (canvas.page_of_item(i) == foot_page)
            page_foot = item.cursor;
        last_row = item.cursor;
    }
    ASSERT_TRUE(last_row && page_foot);
    ASSERT_GT(last_row->path.offsets[1], 900u) << "not the large table";
    page_foot->char_i = 0;

    // A step repeats its key, each laid out as the window lays it out, until the lines of the
    // edited paragraph grow (1), shrink (-1) or stay (0) against before, up to `keys` times;
    // its last key is checked against a whole layout.
    struct Step {
        char const* what;
        std::optional<cursor::Cursor> at; // else at the caret the last step left
        cursor::EditOp op;
        int keys;
        int lines;
    };
    auto lines_of = [&](cursor::Cursor const& at) {
        size_t lines = 0;
        for (size_t i = 0; i < canvas.item_count(); ++i)
            lines += canvas.item(i).cursor.same_paragraph(at);
        return lines;
    };
    std::string const words = "Words enough to make the row taller than the room left at the foot of its page, ";
    Step const steps[] = {
        { "a key that keeps the row's height", narrow, cursor::EditOp(cursor::edit::InsertText { "1" }), 1, 0 },
        { "a key taken back", std::nullopt, cursor::EditOp(cursor::edit::DeleteBackward {}), 1, 0 },
        { "the letter that wraps the cell", std::nullopt, cursor::EditOp(cursor::edit::InsertText { "a" }), 30, 1 },
        { "the deletion that unwraps it", std::nullopt, cursor::EditOp(cursor::edit::DeleteBackward {}), 1, -1 },
        { "a key in the last row", last_row, cursor::EditOp(cursor::edit::InsertText { "x" }), 1, 0 },
        { "words that push a row at a page's foot to the next page", page_foot, cursor::EditOp(cursor::edit::InsertText { words + words + words }), 1, 1 },
    };
    size_t const pages_before = canvas.pages().size();
    for (auto const& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.at)
            document->cursor = *step.at;
        cursor::Cursor const edited = document->cursor;
        size_t const lines_before = lines_of(edited);
        int change = 0;
        for (int key = 0; key < step.keys && (key == 0 || change != step.lines); ++key) {
            apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(document->cursor), step.op.clone()));
            ASSERT_TRUE(document->layout && document->layout->edit_summary) << "the edit left no summary to patch from";
            lay_out(laid.context, *document->layout, document->docx, canvas);
            EXPECT_GE(document->layout->edit_kept, rendering::LayoutStage::Shaped) << "the stages were built again instead of patched";
            size_t const lines = lines_of(edited);
            change = lines > lines_before ? 1 : lines < lines_before ? -1 : 0;
        }
        EXPECT_EQ(change, step.lines);
        rendering::DocumentLayout whole;
        cursor::Canvas whole_canvas;
        lay_out(laid.context, whole, document->docx, whole_canvas);
        auto const difference = first_difference(pages_dump(canvas.pages()), pages_dump(whole_canvas.pages()));
        ASSERT_TRUE(difference.empty()) << difference;
        ASSERT_EQ(canvas.item_count(), whole_canvas.item_count());
        auto const items = first_difference(canvas.dump(), whole_canvas.dump());
        ASSERT_TRUE(items.empty()) << items;
    }
    // The keys reached the cells: the narrow cell reads as it did, the words are in.
    auto const dump = canvas.dump();
    EXPECT_NE(dump.find("Words enough"), std::string::npos);
    EXPECT_GE(canvas.pages().size(), pages_before);
}

// Replace all, as the find bar sends it: one batch of replacements across the body's
// paragraphs and cells, laid out as a whole layout of the edited model lays it out.
TEST(EditsAsTyped, AReplaceAllLeavesThePagesOfAWholeLayout)
{
    char const* path = "docx/legal/common-paper-mutual-nda.docx";
    LaidOutCorpusDocument laid;
    ASSERT_NO_FATAL_FAILURE(lay_out_corpus_document(path, laid));
    auto& [handle, context] = laid;
    SearchState search;
    auto found = search.search(handle, "Standard");
    ASSERT_GT(found.matches.size(), 3u);
    cursor::edit::Batch batch;
    for (auto match = found.matches.rbegin(); match != found.matches.rend(); ++match)
        batch.requests.emplace_back(cursor::EditTarget::range(match->first, match->second), cursor::EditOp(cursor::edit::InsertStyledText { std::nullopt, "Std" }));
    Editor editor;
    auto document = handle.write();
    document->selection.primary = found.matches.front().first;
    document->selection.secondary = found.matches.front().second;
    document->selection.active = true;
    uint64_t const before = document->change_count();
    apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret({}), cursor::EditOp(std::move(batch))));
    // The old match's range is gone with its text: the caret stands after the first replacement,
    // and a view asked to show the match (at the count before) finds the document changed.
    EXPECT_FALSE(document->selection.active);
    EXPECT_FALSE(editor.scroll_target);
    EXPECT_NE(document->change_count(), before);
    lay_out(context, *document->layout, document->docx, document->canvas);
    rendering::DocumentLayout whole;
    rendering::PageCollector canvas;
    lay_out(context, whole, document->docx, canvas);
    auto const shown = pages_dump(document->canvas.pages());
    EXPECT_EQ(shown.find("Standard"), std::string::npos);
    EXPECT_TRUE(first_difference(shown, pages_dump(canvas.pages)).empty()) << first_difference(shown, pages_dump(canvas.pages));
}


// An agreement with footnotes and endnotes through its body, laid out.
struct NotedAgreement {
    DocumentHandle handle;
    rendering::LayoutContext context { rendering::LayoutContext::with_builtin_fonts() };
    Editor editor;
};

std::unique_ptr<NotedAgreement> noted_agreement()
{
    char const* path = "docx/legal/common-paper-design-partner-agreement.docx";
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::shared_corpus_file(path)));
    auto loaded = load_docx(path, bytes);
    EXPECT_FALSE(loaded.is_error()) << loaded.error().chain();
    if (loaded.is_error())
        return nullptr;
    auto agreement = std::make_unique<NotedAgreement>();
    agreement->handle = DocumentHandle::make(loaded.release_value());
    auto document = agreement->handle.write();
    auto const blocks = document->docx.document.body.children.size();
    // From the last block to the first, so that each caret still names its paragraph.
    for (size_t index = blocks - 1; index > 0; --index) {
        if (index % 3 != 1 || !document->docx.document.body.children[index].is(docx::Kind::P))
            continue;
        cursor::Cursor caret;
        caret.path.offsets[0] = static_cast<uint32_t>(index);
        document->cursor = caret;
        cursor::EditOp op = index % 2 ? cursor::EditOp(cursor::edit::InsertFootnote {}) : cursor::EditOp(cursor::edit::InsertEndnote {});
        apply_locked(agreement->editor, *document, EditRequest(cursor::EditTarget::caret(caret), std::move(op)));
    }
    EXPECT_GT(document->docx.footnotes.children.size(), 6u);
    EXPECT_GT(document->docx.endnotes.children.size(), 6u);
    document->layout.emplace();
    lay_out(agreement->context, *document->layout, document->docx, document->canvas);
    EXPECT_TRUE(document->canvas.has_pages());
    return agreement;
}

// The body's blocks as they would be written.
std::string body_xml(docx::Docx const& model)
{
    std::string xml;
    for (auto const& block : model.document.body.children)
        xml += docx::write_element_to_string(block);
    return xml;
}

std::string pasted_lines(size_t count)
{
    std::string text;
    for (size_t n = 0; n < count; ++n)
        text += "Pasted clause " + std::to_string(n) + ": the Supplier shall keep its books and records for six years.\n";
    return text;
}

// Plain text pasted before, between and after the notes: the patched pages are a whole
// layout's, and the notes after the paste keep their numbers.
TEST(EditsAsTyped, APlainTextPasteLeavesThePagesOfAWholeLayout)
{
    struct Place {
        double along;
        size_t lines;
    };
    for (auto place : { Place { 0.0, 40 }, Place { 0.5, 300 }, Place { 0.97, 120 } }) {
        SCOPED_TRACE(place.along);
        auto agreement = noted_agreement();
        ASSERT_TRUE(agreement);
        auto document = agreement->handle.write();
        cursor::Cursor caret;
        caret.path.offsets[0] = static_cast<uint32_t>(static_cast<double>(document->docx.document.body.children.size() - 1) * place.along);
        document->cursor = caret;
        apply_locked(agreement->editor, *document, EditRequest(cursor::EditTarget::caret(caret), cursor::EditOp(cursor::edit::InsertText { pasted_lines(place.lines) })));
        ASSERT_TRUE(document->layout && document->layout->edit_summary) << "the paste left no summary to patch the layout from";
        lay_out(agreement->context, *document->layout, document->docx, document->canvas);
        EXPECT_EQ(document->layout->edit_kept, rendering::LayoutStage::Shaped) << "the stages were built again instead of patched";

        rendering::DocumentLayout whole;
        rendering::PageCollector canvas;
        lay_out(agreement->context, whole, document->docx, canvas);
        auto const shown = pages_dump(document->canvas.pages());
        EXPECT_NE(shown.find("Pasted clause " + std::to_string(place.lines - 1)), std::string::npos);
        auto const difference = first_difference(shown, pages_dump(canvas.pages));
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

// A comment or a note put in before others, or a comment taken out before others, gives the
// later ones new ids, in paragraphs the edit did not touch (and a comment taken out takes its
// range's marks from them): the pages show each box and note with its own text, as a whole
// layout does, also after an undo and a redo.
TEST(EditsAsTyped, ACommentOrNoteThatRenumbersTheOthersLeavesThePagesOfAWholeLayout)
{
    struct Case {
        char const* name;
        bool noted;
        std::function<EditRequest(OpenDocument const&)> request;
    };
    auto at_block = [](size_t index) {
        cursor::Cursor caret;
        caret.path.offsets[0] = static_cast<uint32_t>(index);
        return caret;
    };
    Case const cases[] = {
        { "a comment before the others", false, [&](OpenDocument const&) { return EditRequest(cursor::EditTarget::caret(at_block(0)), cursor::EditOp(cursor::edit::InsertComment {})); } },
        { "the first comment taken out", false,
            [](OpenDocument const&) { return EditRequest(cursor::EditTarget::caret(cursor::Cursor::start_of(cursor::Story::comment(0))), cursor::EditOp(cursor::edit::DeleteComment {})); } },
        { "a footnote before the others", true, [&](OpenDocument const&) { return EditRequest(cursor::EditTarget::caret(at_block(1)), cursor::EditOp(cursor::edit::InsertFootnote {})); } },
        { "an endnote before the others", true, [&](OpenDocument const&) { return EditRequest(cursor::EditTarget::caret(at_block(1)), cursor::EditOp(cursor::edit::InsertEndnote {})); } },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        std::unique_ptr<NotedAgreement> agreement;
        LaidOutCorpusDocument laid;
        Editor editor;
        DocumentHandle handle;
        rendering::LayoutContext* context = nullptr;
        if (test_case.noted) {
            agreement = noted_agreement();
            ASSERT_TRUE(agreement);
            handle = agreement->handle;
            context = &agreement->context;
        } else {
            ASSERT_NO_FATAL_FAILURE(lay_out_corpus_document("docx/pandoc/comments.docx", laid));
            handle = laid.handle;
            context = &laid.context;
        }
        auto document = handle.write();
        auto request = test_case.request(*document);
        document->cursor = request.target.start();
        ASSERT_EQ(apply_locked(editor, *document, std::move(request)), ApplyOutcome::Applied);
        auto const difference = update_against_whole_layout(*context, *document);
        EXPECT_TRUE(difference.empty()) << difference;
        // Undone and done again, the ids go back and forth.
        undo(*document);
        auto const undone = update_against_whole_layout(*context, *document);
        EXPECT_TRUE(undone.empty()) << "after the undo: " << undone;
        redo(*document);
        auto const redone = update_against_whole_layout(*context, *document);
        EXPECT_TRUE(redone.empty()) << "after the redo: " << redone;
    }
}

// Thousands of lines pasted into the middle of real agreements whose footers show "Page N of
// M": the document grows from a few pages to hundreds, so that the canvas counts its pages a
// batch at a time while the next batch renders, and every footer is laid out again with the
// new count (the pages laid out by the paste moved over, not copied). The pages, the count
// written and the canvas's items are those of a whole layout.
TEST(EditsAsTyped, ALargePasteIntoAnAgreementLeavesThePagesAndItemsOfAWholeLayout)
{
    for (char const* path : { "docx/legal/openagreements-employment-offer-letter.docx", "docx/legal/openagreements-restrictive-covenant-ohio.docx" }) {
        SCOPED_TRACE(path);
        LaidOutCorpusDocument laid;
        lay_out_corpus_document(path, laid);
        Editor editor;
        auto document = laid.handle.write();
        size_t const pages_before = document->canvas.pages().size();
        cursor::Cursor caret;
        caret.path.offsets[0] = static_cast<uint32_t>(document->docx.document.body.children.size() / 2);
        document->cursor = caret;
        apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(caret), cursor::EditOp(cursor::edit::InsertText { pasted_lines(14'000) })));
        ASSERT_TRUE(document->layout && document->layout->edit_summary);
        lay_out(laid.context, *document->layout, document->docx, document->canvas);
        EXPECT_EQ(document->layout->edit_kept, rendering::LayoutStage::Shaped) << "the stages were built again instead of patched";
        size_t const pages = document->canvas.pages().size();
        EXPECT_GT(pages, 256u) << "the pages the canvas counts in one batch";
        EXPECT_GT(pages, 20 * pages_before);

        rendering::DocumentLayout whole;
        cursor::Canvas canvas;
        lay_out(laid.context, whole, document->docx, canvas);
        auto const shown = pages_dump(document->canvas.pages());
        EXPECT_NE(shown.find("Pasted clause 13999"), std::string::npos);
        EXPECT_NE(shown.find("of " + std::to_string(pages)), std::string::npos) << "the footers do not show the new count";
        auto const difference = first_difference(shown, pages_dump(canvas.pages()));
        EXPECT_TRUE(difference.empty()) << difference;
        EXPECT_EQ(document->canvas.item_count(), canvas.item_count());
        auto const items = first_difference(document->canvas.dump(), canvas.dump());
        EXPECT_TRUE(items.empty()) << items;
    }
}

// A paragraph put in before the page break that ends the first page of a long document: the
// pages after it are taken over as they were, but their blocks stand a block further down the
// body, so that the canvas counts every one of them again, past the batch it began with. Its
// items are those of a whole layout.
TEST(EditsAsTyped, AParagraphBeforeAPageBreakHasThePagesAfterItCountedAgain)
{
    docx::Docx model = docx::new_package();
    model.document.body.children.clear();
    docx::add_paragraph(model, docx::parse_fixed<docx::P>("<w:p><w:r><w:t>Title</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r></w:p>"));
    for (size_t n = 0; n < 18'000; ++n)
        docx::add_paragraph(model, docx::parse_fixed<docx::P>("<w:p><w:r><w:t>Clause " + std::to_string(n) + ": the Supplier shall keep its books.</w:t></w:r></w:p>"));
    auto handle = DocumentHandle::make(OpenDocument::from_docx("long.docx", std::move(model)));
    auto context = rendering::LayoutContext::with_builtin_fonts();
    Editor editor;
    auto document = handle.write();
    document->layout.emplace();
    lay_out(context, *document->layout, document->docx, document->canvas);
    std::vector<rendering::SharedPage> const before(document->canvas.pages().begin(), document->canvas.pages().end());
    ASSERT_GT(before.size(), 300u);

    cursor::Cursor caret;
    document->cursor = caret;
    apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(caret), cursor::EditOp(cursor::edit::InsertText { "Parties\n" })));
    lay_out(context, *document->layout, document->docx, document->canvas);
    EXPECT_EQ(document->layout->edit_kept, rendering::LayoutStage::Shaped);
    auto const& pages = document->canvas.pages();
    ASSERT_EQ(pages.size(), before.size());
    size_t taken_over = 0;
    for (size_t p = 0; p < pages.size(); ++p)
        taken_over += pages[p] == before[p] ? 1 : 0;
    EXPECT_GT(taken_over, 300u) << "the pages after the first were laid out again";

    rendering::DocumentLayout whole;
    cursor::Canvas canvas;
    lay_out(context, whole, document->docx, canvas);
    EXPECT_EQ(document->canvas.item_count(), canvas.item_count());
    auto const items = first_difference(document->canvas.dump(), canvas.dump());
    EXPECT_TRUE(items.empty()) << items;
}

// A clause of a numbered contract: three levels, a footnote every fifth paragraph.
docx::P contract_clause(docx::Docx& document, size_t n)
{
    size_t const level = n % 7 == 0 ? 0 : n % 3 == 0 ? 2 : 1;
    auto paragraph = docx::parse_fixed<docx::P>("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level)
        + "\"/><w:numId w:val=\"1\"/></w:numPr><w:spacing w:after=\"120\"/></w:pPr><w:r><w:t>Clause " + std::to_string(n)
        + ": the Supplier shall deliver the Goods to the Premises on the Delivery Date and in accordance with the Specification.</w:t></w:r></w:p>");
    if (n % 5 == 4) {
        int64_t const id = docx::add_footnote(document.footnotes, INT64_MAX);
        auto run = docx::Element::make<docx::R>();
        docx::add_footnote_reference(*run.as<docx::R>(), id);
        paragraph.children.push_back(std::move(run));
    }
    return paragraph;
}

// A header or footer of the first section holding one paragraph with a field, its result as
// last written `result`.
void field_part(docx::Docx& document, cursor::HeaderFooterKind kind, std::string_view field, std::string_view result = "1")
{
    cursor::create_header_footer_part(document, kind, docx::ST_HdrFtr::Default, 0);
    auto const side = kind == cursor::HeaderFooterKind::Header ? docx::HeaderFooterSide::Header : docx::HeaderFooterSide::Footer;
    auto* part = document.header_footer(docx::references_in_force(document).front().id(side, docx::ST_HdrFtr::Default));
    auto* root = part ? docx::as_part_root(*part) : nullptr;
    ASSERT_TRUE(root);
    root->children.clear();
    root->children.push_back(docx::parse_fixed_element("<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
        + std::string(field) + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + std::string(result) + "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
}

// A numbered contract of `clauses` clauses with a footnote every fifth, PAGE in the header and
// NUMPAGES in the footer.
docx::Docx numbered_contract(size_t clauses, std::string_view count_result = "1")
{
    docx::Docx model = docx::new_package();
    quarvel::test::add_clause_numbering(model);
    model.document.body.children.clear();
    field_part(model, cursor::HeaderFooterKind::Header, "PAGE");
    field_part(model, cursor::HeaderFooterKind::Footer, "NUMPAGES", count_result);
    for (size_t n = 0; n < clauses; ++n)
        docx::add_paragraph(model, contract_clause(model, n));
    return model;
}

// The pages of a layout paginated again from the start, the page-number results as written.
std::string repaginated_dump(rendering::LayoutContext& context, rendering::DocumentLayout& layout, docx::Docx& model)
{
    layout.package.invalidate_paginated();
    rendering::PageCollector canvas;
    lay_out(context, layout, model, canvas);
    return pages_dump(canvas.pages);
}

// Thousands of lines pasted at the start of a numbered clause of a contract with footnotes
// before and after it, PAGE in the header and NUMPAGES in the footer: every pasted paragraph
// takes the clause's numbering, the notes after it keep their numbers, the page count moves
// from tens of pages to hundreds, and the patched pages are a whole layout's. The paste is
// shaped on four threads, the whole layout on one.
TEST(EditsAsTyped, APasteOfThousandsOfNumberedParagraphsLeavesThePagesOfAWholeLayout)
{
    auto handle = DocumentHandle::make(OpenDocument::from_docx("contract.docx", numbered_contract(240)));
    auto context = rendering::LayoutContext::with_builtin_fonts();
    context.shaping_threads = 4;
    Editor editor;
    auto document = handle.write();
    document->layout.emplace();
    lay_out(context, *document->layout, document->docx, document->canvas);
    size_t const pages_before = document->canvas.pages().size();
    ASSERT_GT(pages_before, 10u);

    cursor::Cursor caret;
    caret.path.offsets[0] = 120;
    document->cursor = caret;
    document->layout->shaping = {};
    apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(caret), cursor::EditOp(cursor::edit::InsertText { pasted_lines(4'000) })));
    ASSERT_TRUE(document->layout && document->layout->edit_summary);
    lay_out(context, *document->layout, document->docx, document->canvas);
    EXPECT_EQ(document->layout->edit_kept, rendering::LayoutStage::Shaped) << "the stages were built again instead of patched";
    EXPECT_GE(document->layout->shaping.blocks, 4'000u);
    EXPECT_GT(document->layout->shaping.threads, 1u) << "one thread shaped the pasted paragraphs";
    EXPECT_GT(document->canvas.pages().size(), 5 * pages_before);

    auto serial = rendering::LayoutContext::with_builtin_fonts();
    serial.shaping_threads = 1;
    rendering::DocumentLayout whole;
    rendering::PageCollector canvas;
    lay_out(serial, whole, document->docx, canvas);
    auto const shown = pages_dump(document->canvas.pages());
    EXPECT_NE(shown.find("Pasted clause 3999"), std::string::npos);
    auto const difference = first_difference(shown, pages_dump(canvas.pages));
    EXPECT_TRUE(difference.empty()) << difference;

    // The footers showing the new count were laid out again on the pages: a pagination from
    // the start, with the counts written, gives the same pages.
    auto const again = first_difference(shown, repaginated_dump(serial, whole, document->docx));
    EXPECT_TRUE(again.empty()) << again;
    EXPECT_NE(shown.find("Page " + std::to_string(document->canvas.pages().size())), std::string::npos);
}

// A footer whose page count was written over many lines: the count written makes it one line,
// the body takes the room it leaves, and the pages are those of a pagination from the start.
TEST(EditsAsTyped, AFooterThatTheCountMakesShorterLeavesItsRoomToTheBody)
{
    std::string long_result;
    for (int n = 0; n < 400; ++n)
        long_result += "9 ";
    auto model = numbered_contract(240, long_result);
    auto context = rendering::LayoutContext::with_builtin_fonts();
    rendering::DocumentLayout tall;
    rendering::PageCollector tall_canvas;
    auto shorter = numbered_contract(240);
    lay_out(context, tall, model, tall_canvas);
    rendering::DocumentLayout layout;
    rendering::PageCollector canvas;
    lay_out(context, layout, shorter, canvas);
    // Both end with the count written: as many pages, whatever the footer held before.
    ASSERT_TRUE(tall_canvas.has_pages());
    EXPECT_EQ(tall_canvas.pages.size(), canvas.pages.size());
    auto const shown = pages_dump(tall_canvas.pages);
    EXPECT_EQ(shown.find("9 9 9"), std::string::npos);
    auto const again = first_difference(shown, repaginated_dump(context, tall, model));
    EXPECT_TRUE(again.empty()) << again;
}

// Thousands of pasted lines and a key typed after them, undone and redone: the key's undo
// shapes its paragraph alone, the paste's undo takes the pasted blocks out without shaping the
// agreement again and gives back the room they took in the stages' lists, and its redo shapes
// what it puts back; each time the pages equal a whole layout and the model is the one of that
// step.
TEST(EditsAsTyped, AnUndoOfALargePasteLaysOutOnlyTheBlocksItChanges)
{
    auto agreement = noted_agreement();
    ASSERT_TRUE(agreement);
    auto& [handle, context, editor] = *agreement;
    constexpr size_t lines = 5'000;
    std::string before_paste;
    std::string before_key;
    std::string after_key;
    {
        auto document = handle.write();
        before_paste = body_xml(document->docx);
        cursor::Cursor caret;
        caret.path.offsets[0] = static_cast<uint32_t>(document->docx.document.body.children.size() / 2);
        document->cursor = caret;
        apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(caret), cursor::EditOp(cursor::edit::InsertText { pasted_lines(lines) })));
        lay_out(context, *document->layout, document->docx, document->canvas);
        before_key = body_xml(document->docx);
        apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::InsertText { "Z" })));
        lay_out(context, *document->layout, document->docx, document->canvas);
        after_key = body_xml(document->docx);
    }
    ASSERT_NE(before_key, after_key);
    struct Step {
        char const* what;
        void (*move)(OpenDocument&);
        std::string const* body;
        size_t least_shaped;
        size_t most_shaped;
    };
    Step const steps[] = {
        { "the key's undo", undo, &before_key, 1, 4 },
        { "the paste's undo", undo, &before_paste, 0, 4 },
        { "the paste's redo", redo, &before_key, lines, lines + 4 },
        { "the key's redo", redo, &after_key, 1, 4 },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.what);
        auto document = handle.write();
        auto const shaped_before = document->layout->shaping.blocks;
        step.move(*document);
        ASSERT_TRUE(document->layout && document->layout->edit_summary) << "the layout was dropped instead of patched";
        lay_out(context, *document->layout, document->docx, document->canvas);
        EXPECT_EQ(document->layout->edit_kept, rendering::LayoutStage::Shaped);
        EXPECT_TRUE(body_xml(document->docx) == *step.body) << "the model is not the step's";
        auto const shaped = document->layout->shaping.blocks - shaped_before;
        EXPECT_GE(shaped, step.least_shaped);
        EXPECT_LE(shaped, step.most_shaped) << "blocks shaped that the step did not change";
        auto const difference = update_against_whole_layout(context, *document);
        EXPECT_TRUE(difference.empty()) << difference;
        if (step.move == undo && step.body == &before_paste) {
            // The stages' lists gave back the room the pasted blocks took.
            auto const& package = document->layout->package;
            auto const& styled = package.styled()->document.document.body.children;
            EXPECT_EQ(styled.capacity(), styled.size());
            for (auto const& section : package.framed()->sections)
                EXPECT_LT(section.body.capacity(), section.body.size() + lines / 2);
            for (auto const& section : package.shaped()->sections)
                EXPECT_LT(section.body.capacity(), section.body.size() + lines / 2);
        }
    }
}

// A paste in pieces makes room in the body for every block it puts in with its first piece,
// between blocks and in the last paragraph, as text or as HTML (a later piece's HTML begins
// with the empty paragraph that joins the one before): the body's list moves no more after it
// and holds no room past its blocks at the end, nor once the model is replayed to undo a later
// key.
TEST(EditsAsTyped, APasteInPiecesGrowsTheBodyOnceToItsBlocks)
{
    constexpr size_t lines = 9'000;
    std::string html;
    for (size_t n = 0; n < lines; ++n)
        html += "<p>Clause " + std::to_string(n) + "</p>";
    struct Case {
        bool html;
        bool last;
    };
    for (auto const [as_html, last] : { Case { false, false }, Case { false, true }, Case { true, false }, Case { true, true } }) {
        SCOPED_TRACE(std::string(as_html ? "HTML " : "text ") + (last ? "in the last paragraph" : "between blocks"));
        std::string const text = as_html ? html : pasted_lines(lines);
        auto agreement = noted_agreement();
        ASSERT_TRUE(agreement);
        auto& [handle, context, editor] = *agreement;
        auto document = handle.write();
        auto const& body = document->docx.document.body.children;
        size_t const blocks_before = body.size();
        size_t index = last ? blocks_before - 1 : blocks_before / 2;
        while (index > 0 && !body[index].is(docx::Kind::P))
            --index;
        cursor::Cursor caret;
        caret.path.offsets[0] = static_cast<uint32_t>(index);
        document->cursor = caret;
        docx::Element const* room = nullptr;
        size_t pieces = 0;
        for (size_t from = 0; from < text.size(); ++pieces) {
            size_t const end = as_html ? Editor::paste_html_piece_end(text, from) : Editor::paste_piece_end(text, from);
            auto const source = pieces == 0 ? EditSource::Command : end < text.size() ? EditSource::PastePiece : EditSource::LastPastePiece;
            uint64_t const to_come = Editor::paste_blocks_in(std::string_view(text).substr(end), as_html);
            std::string piece = text.substr(from, end - from);
            auto op = as_html ? cursor::EditOp(cursor::edit::PasteHtml { {}, (pieces > 0 ? "<p></p>" : "") + piece }) : cursor::EditOp(cursor::edit::InsertText { piece });
            ASSERT_EQ(apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(document->cursor), std::move(op)), source, rendering::monotonic_now(), to_come), ApplyOutcome::Applied);
            lay_out(context, *document->layout, document->docx, document->canvas);
            if (pieces == 0)
                room = body.data();
            else
                EXPECT_EQ(body.data(), room) << "the body's list moved at piece " << pieces;
            from = end;
        }
        ASSERT_GE(pieces, 3u);
        // The first pasted HTML paragraph joins the one the caret stands in.
        EXPECT_EQ(body.size(), blocks_before + lines - (as_html ? 1 : 0));
        EXPECT_EQ(body.capacity(), body.size());
        std::string const pasted = body_xml(document->docx);
        ASSERT_EQ(apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::InsertText { "Z" }))), ApplyOutcome::Applied);
        undo(*document);
        auto const& replayed = document->docx.document.body.children;
        EXPECT_TRUE(body_xml(document->docx) == pasted) << "the undone model is not the paste's";
        EXPECT_EQ(replayed.capacity(), replayed.size());
    }
}

// A paste that went in a piece a frame comes back with its redo the same way: each frame puts
// one piece back and lays out only its blocks, the window thread never holding the whole. The
// last piece leaves the paste's model, caret and a whole layout's pages.
TEST(EditsAsTyped, ARedoOfAPasteInPiecesPutsOnePieceBackAFrame)
{
    auto agreement = noted_agreement();
    ASSERT_TRUE(agreement);
    auto& [handle, context, editor] = *agreement;
    std::string const text = pasted_lines(8'000);
    std::string pasted;
    cursor::Cursor caret_after;
    size_t pieces = 0;
    {
        auto document = handle.write();
        cursor::Cursor caret;
        caret.path.offsets[0] = static_cast<uint32_t>(document->docx.document.body.children.size() / 2);
        document->cursor = caret;
        for (size_t from = 0; from < text.size(); ++pieces) {
            size_t const end = Editor::paste_piece_end(text, from);
            auto const source = pieces == 0 ? EditSource::Command : end < text.size() ? EditSource::PastePiece : EditSource::LastPastePiece;
            ASSERT_EQ(apply_locked(editor, *document, EditRequest(cursor::EditTarget::caret(document->cursor), cursor::EditOp(cursor::edit::InsertText { text.substr(from, end - from) })), source),
                ApplyOutcome::Applied);
            lay_out(context, *document->layout, document->docx, document->canvas);
            from = end;
        }
        ASSERT_GE(pieces, 3u);
        pasted = body_xml(document->docx);
        caret_after = document->cursor;
        undo(*document);
        lay_out(context, *document->layout, document->docx, document->canvas);
        ASSERT_NE(body_xml(document->docx), pasted);
    }
    ASSERT_TRUE(editor.redo_in_pieces(handle, *handle.write()));
    ASSERT_TRUE(editor.applying_paste() && editor.applying_paste()->redoing());
    size_t frames = 0;
    size_t last_blocks = handle.read()->docx.document.body.children.size();
    // Where the stages' block lists stand after the first piece: room for the whole paste is
    // made with it, and none moves after.
    std::vector<void const*> lists;
    auto lists_now = [&](OpenDocument const& document) {
        auto const& package = document.layout->package;
        std::vector<void const*> at { package.styled()->document.document.body.children.data() };
        for (auto const& section : package.framed()->sections)
            at.push_back(section.body.data());
        for (auto const& section : package.shaped()->sections)
            at.push_back(section.body.data());
        return at;
    };
    while (editor.applying_paste() && frames < 20) {
        ++frames;
        editor.drain();
        auto document = handle.write();
        auto const shaped_before = document->layout->shaping.blocks;
        ASSERT_TRUE(document->layout->edit_summary) << "the layout was dropped instead of patched";
        lay_out(context, *document->layout, document->docx, document->canvas);
        EXPECT_EQ(document->layout->edit_kept, rendering::LayoutStage::Shaped);
        size_t const blocks = document->docx.document.body.children.size();
        EXPECT_GT(blocks, last_blocks) << "frame " << frames << " put nothing back";
        // Each piece shapes its own blocks, never the whole paste or the document.
        EXPECT_LE(document->layout->shaping.blocks - shaped_before, blocks - last_blocks + 4);
        last_blocks = blocks;
        if (frames == 1)
            lists = lists_now(*document);
        else
            EXPECT_TRUE(lists_now(*document) == lists) << "a block list moved at frame " << frames;
        if (editor.applying_paste()) {
            EXPECT_GT(editor.applying_paste()->next, 0u);
            EXPECT_LT(editor.applying_paste()->next, editor.applying_paste()->size());
        }
    }
    EXPECT_EQ(frames, pieces);
    auto document = handle.write();
    EXPECT_TRUE(body_xml(document->docx) == pasted) << "the redone model is not the paste's";
    EXPECT_TRUE(document->cursor == caret_after);
    EXPECT_EQ(document->history->position(), document->history->entries().size());
    auto const difference = update_against_whole_layout(context, *document);
    EXPECT_TRUE(difference.empty()) << difference;
    // The stages' lists gave back the room the pieces grew them by, as the paste's last piece did.
    auto const& styled = document->layout->package.styled()->document.document.body.children;
    EXPECT_EQ(styled.capacity(), styled.size());
    for (auto const& section : document->layout->package.shaped()->sections)
        EXPECT_LT(section.body.capacity(), section.body.size() + 2'000);
}

// 50,000 pasted paragraphs (4 MB) among the notes: the patch shapes the pasted paragraphs
// and reads each block's notes once to number those after it, work that grows with what the
// paste added, not with its square (once every new block counted the notes of all before it).
TEST(EditsAsTyped, ALargePlainTextPastePatchesInWorkThatGrowsWithWhatItAdded)
{
    auto agreement = noted_agreement();
    ASSERT_TRUE(agreement);
    auto document = agreement->handle.write();
    cursor::Cursor caret;
    caret.path.offsets[0] = static_cast<uint32_t>(document->docx.document.body.children.size() / 2);
    document->cursor = caret;
    std::string const text = pasted_lines(50'000);
    ASSERT_GT(text.size(), 4'000'000u);
    ASSERT_TRUE(document->layout);
    uint64_t const blocks_before = document->docx.document.body.children.size();
    auto const shaped_before = document->layout->shaping.blocks;
    auto const counted_before = document->layout->note_count_blocks;
    apply_locked(agreement->editor, *document, EditRequest(cursor::EditTarget::caret(caret), cursor::EditOp(cursor::edit::InsertText { text })));
    lay_out(agreement->context, *document->layout, document->docx, document->canvas);
    EXPECT_EQ(document->layout->edit_kept, rendering::LayoutStage::Shaped);
    uint64_t const blocks = document->docx.document.body.children.size();
    ASSERT_GT(blocks, 50'000u);
    auto const shaped = document->layout->shaping.blocks - shaped_before;
    EXPECT_GE(shaped, 50'000u);
    EXPECT_LE(shaped, 50'000u + blocks_before / 4) << "the patch shaped blocks the paste did not touch";
    EXPECT_LE(document->layout->note_count_blocks - counted_before, 2 * blocks) << "blocks read for their notes, over " << blocks << " blocks";

    // A whole layout of the pasted document: as many pages.
    auto context = rendering::LayoutContext::with_builtin_fonts();
    rendering::DocumentLayout whole;
    rendering::PageCollector canvas;
    lay_out(context, whole, document->docx, canvas);
    EXPECT_GE(whole.shaping.blocks, blocks);
    EXPECT_EQ(document->canvas.pages().size(), canvas.pages.size());
}

}

}
