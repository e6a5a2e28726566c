#include "document/Editor.h"

#include "CursorFixture.h"
#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

namespace quarvel::document {

using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;
using cursor::test::body_at;
namespace edit = cursor::edit;

namespace {

DocumentHandle format_document_with(std::string_view body)
{
    return DocumentHandle::make(OpenDocument::from_docx("/cases/format.docx", cursor::test::make_document(body)));
}

bool has(std::optional<docx::RPr> const& properties, docx::Kind kind)
{
    return properties && docx::last_child(properties->children, kind);
}

std::string saved_or_error(docx::Docx const& model)
{
    auto bytes = model.save_to_bytes();
    return bytes.is_error() ? bytes.error().chain() : bytes.release_value();
}

}

TEST(EditorFormatting, BoldPressedTwiceAtACaretTurnsOnThenUnsets)
{
    auto handle = format_document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    handle.write()->cursor = body_at({ 0 }, 1);
    Editor editor;
    editor.pending_run_properties = docx::parse_fixed<docx::RPr>("<w:rPr><w:i/></w:rPr>");
    editor.queue_run_formatting(handle, cursor::test::bold());
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::B));
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::BCs));
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::I));
    editor.queue_run_formatting(handle, cursor::test::bold());
    EXPECT_FALSE(has(editor.pending_run_properties, docx::Kind::B));
    EXPECT_FALSE(has(editor.pending_run_properties, docx::Kind::BCs));
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::I));
    EXPECT_EQ(editor.queued(), 2u);
}

TEST(EditorFormatting, ThePendingPropertiesToggleByKind)
{
    struct Case {
        char const* given;
        docx::Kind kind;
        char const* written; // the property once on
    };
    std::vector<Case> const cases {
        { "<w:rPr><w:u w:val=\"double\"/></w:rPr>", docx::Kind::U, "<w:u w:val=\"single\" />" },
        { "<w:rPr><w:strike w:val=\"0\"/></w:rPr>", docx::Kind::Strike, "<w:strike />" },
        { "<w:rPr><w:dstrike/></w:rPr>", docx::Kind::Dstrike, "<w:dstrike />" },
        { "<w:rPr><w:highlight w:val=\"green\"/></w:rPr>", docx::Kind::Highlight, "<w:highlight w:val=\"green\" />" },
        { "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>", docx::Kind::VertAlign, "<w:vertAlign w:val=\"superscript\" />" },
    };
    auto handle = format_document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.given);
        Editor editor;
        editor.pending_run_properties = docx::RPr {};
        auto given = docx::parse_fixed<docx::RPr>(c.given);
        editor.queue_run_formatting(handle, given);
        auto const* on = docx::last_child(editor.pending_run_properties->children, c.kind);
        ASSERT_TRUE(on);
        EXPECT_EQ(docx::write_element_to_string(*on), c.written);
        editor.queue_run_formatting(handle, given);
        EXPECT_FALSE(has(editor.pending_run_properties, c.kind));
    }
}

TEST(EditorFormatting, WithARangeSelectedOnlyTheToggleIsQueued)
{
    auto handle = format_document_with("<w:p><w:r><w:t>abcdef</w:t></w:r></w:p>");
    handle.write()->select(EditTarget::range(body_at({ 0 }, 1), body_at({ 0 }, 4)));
    Editor editor;
    editor.queue_run_formatting(handle, cursor::test::bold());
    EXPECT_FALSE(editor.pending_run_properties);
    EXPECT_EQ(editor.queued(), 1u);
    editor.drain();
    // The range toggle leaves the formatting at the caret (the selection's second end), and the
    // caret's properties with it.
    EXPECT_TRUE(has(editor.formatting.run, docx::Kind::B));
    EXPECT_TRUE(has(editor.pending_run_properties, docx::Kind::B));
    auto const& paragraph = *handle.read()->docx.document.body.children[0].as<docx::P>();
    EXPECT_EQ(cursor::test::xml_of(paragraph.children[1]), "<w:r><w:rPr><w:b /><w:bCs /></w:rPr><w:t>bcd</w:t></w:r>");
}

TEST(EditorFormatting, TheControlsReadTheEarlierEndAndQueueOnlyWhatChanged)
{
    auto handle = format_document_with("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>plain</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>slanted</w:t></w:r></w:p>");
    // A backward selection: the earlier end is the second one.
    handle.write()->select(EditTarget::range(body_at({ 0 }, 9), body_at({ 0 }, 2)));
    Editor editor;
    editor.queue_formatting(handle);
    EXPECT_EQ(editor.queued(), 0u);
    editor.refresh_formatting(handle);
    ASSERT_TRUE(editor.toolbar_formatting);
    EXPECT_FALSE(has(editor.toolbar_formatting->run, docx::Kind::I));
    ASSERT_TRUE(editor.toolbar_formatting->paragraph);

    // Nothing changed: nothing queued.
    editor.queue_formatting(handle);
    EXPECT_EQ(editor.queued(), 0u);

    // The user sets a size: only the size goes over the selection, not the caret's alignment.
    if (!editor.toolbar_formatting->run)
        editor.toolbar_formatting->run.emplace();
    editor.toolbar_formatting->run->set_child(docx::parse_fixed_element("<w:sz w:val=\"40\"/>"));
    editor.queue_formatting(handle);
    ASSERT_EQ(editor.queued(), 1u);
    editor.drain();
    auto const& paragraph = *handle.read()->docx.document.body.children[0].as<docx::P>();
    std::string const written = docx::write_element_to_string(docx::Element::make<docx::P>(docx::P(paragraph)));
    EXPECT_EQ(written,
        "<w:p><w:pPr><w:jc w:val=\"right\" /></w:pPr><w:r><w:t>pl</w:t></w:r><w:r><w:rPr><w:sz w:val=\"40\" /></w:rPr><w:t>ain</w:t></w:r>"
        "<w:r><w:rPr><w:i /><w:sz w:val=\"40\" /></w:rPr><w:t>slan</w:t></w:r><w:r><w:rPr><w:i /></w:rPr><w:t>ted</w:t></w:r></w:p>");
}

TEST(EditorFormatting, ABoldToggleAtAParagraphEndReplaysItsPatch)
{
    auto handle = format_document_with("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    auto& document = *handle.write();
    document.cursor = body_at({ 0 }, 3);
    Editor editor;
    ASSERT_EQ(apply_locked(editor, document, EditRequest(EditTarget::caret({}), EditOp(edit::ToggleRunProperties { docx::Element::make<docx::RPr>(cursor::test::bold()) }))),
        ApplyOutcome::Applied);
    auto const& decisions = document.history->entries()[0].decisions;
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<cursor::DecisionTape::TogglePatch>(decisions[0]));
    auto const* mark = document.docx.document.body.children[0].as<docx::P>()->ppr()->r_pr();
    ASSERT_TRUE(mark && mark->b());
    std::string const live = saved_or_error(document.docx);
    undo(document);
    EXPECT_FALSE(document.docx.document.body.children[0].as<docx::P>()->ppr());
    redo(document);
    EXPECT_EQ(saved_or_error(document.docx), live);
}

}
