// The canvas against the model it shows: cursors taken from the model locate the glyphs the
// canvas built for them, caret steps walk every character of a story, and the selected text of
// a story is its paragraphs' text. On the pages the layout gives real documents, and on
// synthetic pages whose text is exactly the model's (the layout shows note marks as numbers).

#include "CursorFixture.h"
#include "SyntheticPages.h"

#include "cursor/Canvas.h"
#include "cursor/ElementText.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/Sections.h"
#include "docx/elements/paragraph/P.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "stdx/Utf8.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

// The cursors of the paragraphs a story shows (its own and those in tables, rows, cells and
// controls), with their texts.
// The layout shows a paragraph that only ends a section, without text, as no line.
enum class SectionMarks : uint8_t {
    Shown,
    Hidden,
};

void shown_paragraphs(std::span<docx::Element const> list, Cursor running, bool top_level, std::vector<std::pair<Cursor, std::string>>& out, SectionMarks marks = SectionMarks::Shown)
{
    running.path.last() = 0;
    for (auto const& element : list) {
        if (auto const* paragraph = element.as<docx::P>()) {
            auto text = elements_text(paragraph->children);
            if (marks == SectionMarks::Shown || !text.empty() || !docx::ends_section(element))
                out.emplace_back(running, std::move(text));
        } else if ((element.is(docx::Kind::Tbl) || element.is(docx::Kind::Tr) || element.is(docx::Kind::Tc) || element.is(docx::Kind::Sdt))) {
            Cursor inner = running;
            if (inner.path.push(0))
                shown_paragraphs(*element.children(), inner, false, out, marks);
        }
        ++running.path.last();
        if (top_level && running.container.kind == StoryKind::Body && docx::ends_section(element))
            ++running.section_i;
    }
}

std::string joined(std::vector<std::pair<Cursor, std::string>> const& paragraphs)
{
    std::string text;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            text.push_back('\n');
        text.append(paragraphs[i].second);
    }
    return text;
}

// Whether the canvas's text must be the model's character for character.
enum class ModelText : uint8_t {
    Exact,
    // Laid-out pages show generated text (note marks as numbers): the walk only has to reach the
    // story's end and come back the same way.
    AsShown,
};

// Steps forward from the story's start to its end, then back; every position once each way.
void walk_story(Canvas const& canvas, Cursor const& start, std::vector<std::pair<Cursor, std::string>> const& paragraphs, ModelText model_text = ModelText::Exact)
{
    auto end = canvas.story_end(start);
    ASSERT_TRUE(end);
    uint64_t positions = 0;
    for (auto const& [cursor, text] : paragraphs) {
        uint64_t length = stdx::count_code_points(text);
        positions += length > 0 ? length + 1 : 1;
    }
    std::vector<Cursor> forward { start };
    Cursor cursor = start;
    // Generated characters may add a few positions.
    size_t const limit = model_text == ModelText::Exact ? positions : positions * 2 + 64;
    while (cursor != *end && forward.size() <= limit) {
        canvas.step_forward(cursor);
        forward.push_back(cursor);
    }
    ASSERT_EQ(cursor, *end);
    if (model_text == ModelText::Exact) {
        EXPECT_EQ(forward.size(), positions);
    }
    for (size_t i = forward.size() - 1; i > 0; --i) {
        canvas.step_back(cursor);
        ASSERT_EQ(cursor, forward[i - 1]) << "step " << i;
    }

    Selection all;
    all.secondary = start;
    all.primary = *end;
    if (model_text == ModelText::Exact) {
        EXPECT_EQ(canvas.selected_text(all), joined(paragraphs));
    } else {
        EXPECT_FALSE(canvas.selected_text(all).empty() && !joined(paragraphs).empty());
    }
}

// Lays the document out into the canvas as the application's frames do, with the built-in
// fonts; the context stays, as the application's does, for the pages' glyphs are laid out
// again in its font sets when read.
void lay_out(docx::Docx& document, Canvas& canvas)
{
    static rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    rendering::DocumentLayout layout;
    rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 2048);
}

// Every paragraph of the body and of the notes is found, and every story walked.
void check_model(Canvas const& canvas, docx::Docx const& document, ModelText model_text)
{
    std::vector<std::pair<Cursor, std::string>> body;
    shown_paragraphs(document.document.body.children, Cursor {}, true, body, model_text == ModelText::Exact ? SectionMarks::Shown : SectionMarks::Hidden);
    ASSERT_FALSE(body.empty());
    for (auto const& [cursor, text] : body) {
        auto at = canvas.locate(cursor);
        ASSERT_TRUE(at);
        ASSERT_EQ(canvas.items()[at->item].cursor, cursor) << "the canvas names the paragraph as the model does";
    }
    walk_story(canvas, body.front().first, body, model_text);

    for (auto const* notes : { &document.footnotes.children, &document.endnotes.children }) {
        for (auto const& note : *notes) {
            auto id = docx::note_id(note);
            if (docx::is_separator_note(note) || !id)
                continue;
            Story story = notes == &document.footnotes.children ? Story::footnote(*id) : Story::endnote(*id);
            std::vector<std::pair<Cursor, std::string>> paragraphs;
            shown_paragraphs(*note.children(), Cursor::start_of(story), false, paragraphs);
            if (!paragraphs.empty())
                walk_story(canvas, paragraphs.front().first, paragraphs, model_text);
        }
    }
}

}

class CanvasModel : public ::testing::TestWithParam<char const*> { };

TEST_P(CanvasModel, CursorsStepsAndTextAgreeWithTheModel)
{
    auto opened = open_corpus_document(GetParam());
    ASSERT_TRUE(opened);
    Canvas canvas;
    canvas.set_pages(synthetic_pages(*opened, 40, 30), rendering::monotonic_now());
    canvas.rebuild_items();
    check_model(canvas, *opened, ModelText::Exact);
}

TEST_P(CanvasModel, CursorsAndStepsAgreeWithTheModelOnLaidOutPages)
{
    auto opened = open_corpus_document(GetParam());
    ASSERT_TRUE(opened);
    Canvas canvas;
    lay_out(*opened, canvas);
    ASSERT_FALSE(canvas.pages().empty());
    check_model(canvas, *opened, ModelText::AsShown);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CanvasModel,
    ::testing::Values("pandoc/notes.docx", "poi/form_footnotes.docx", "python-docx/features_steps_test_files_sct-inner-content.docx",
        "python-docx/features_steps_test_files_tbl-props.docx", "poi/bug57031.docx", "mammoth/endnotes.docx", "poi/bug65649.docx"),
    corpus_case_name);
