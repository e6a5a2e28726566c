#include "KeyFixture.h"
#include "quarvel/application/CaretFormatting.h"

#include "cursor/ModelValues.h"
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/Spacing.h"

#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quarvel;
using namespace quarvel::app::test;
using cursor::test::body_at;
using document::DocumentHandle;

namespace {

// The documents with the focus, as the application tells them.
struct FocusMarks {
    std::vector<DocumentHandle> focused;
    bool operator()(DocumentHandle const& handle) const { return std::find(focused.begin(), focused.end(), handle) != focused.end(); }
};

std::optional<uint64_t> caret_size(document::Editor const& editor)
{
    if (!editor.caret_run_properties || !editor.caret_run_properties->sz())
        return std::nullopt;
    return editor.caret_run_properties->sz()->val.value()->value;
}

}

TEST(CaretFormatting, FollowsTheFocusedCaretOnceLaidOut)
{
    auto record = document::test::record_with("<w:p><w:r><w:rPr><w:sz w:val=\"30\"/></w:rPr><w:t>big</w:t></w:r><w:r><w:t>plain</w:t></w:r></w:p>");
    record.cursor = body_at({ 0 }, 2);
    auto handle = DocumentHandle::make(std::move(record));
    std::vector<DocumentHandle> documents { handle };
    FocusMarks marks { { handle } };
    document::Editor editor;

    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    EXPECT_FALSE(editor.caret_run_properties) << "not laid out yet";
    EXPECT_FALSE(editor.formatting_caret);

    auto context = rendering::LayoutContext::with_builtin_fonts();
    {
        auto document = handle.write();
        document->layout.emplace();
        rendering::LayoutPackage::update_until_paginated(context, *document->layout, document->docx, document->canvas, 2048);
    }
    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    EXPECT_EQ(caret_size(editor), 30u);
    EXPECT_EQ(editor.formatting_caret, body_at({ 0 }, 2));

    // The same caret is not computed again.
    editor.caret_run_properties.reset();
    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    EXPECT_FALSE(editor.caret_run_properties);

    handle.write()->cursor = body_at({ 0 }, 5);
    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    EXPECT_NE(caret_size(editor), 30u);
    EXPECT_EQ(editor.formatting_caret, body_at({ 0 }, 5));

    // A document without the focus is passed over.
    marks.focused.clear();
    handle.write()->cursor = body_at({ 0 }, 1);
    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    EXPECT_EQ(editor.formatting_caret, body_at({ 0 }, 5));
}

// Two documents with their carets at the same place: the one focused gives the formatting.
TEST(CaretFormatting, FollowsTheFocusToAnotherDocumentWithTheCaretAtTheSamePlace)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto laid_out = [&](std::string const& body) {
        auto record = document::test::record_with(body);
        record.cursor = body_at({ 0 }, 1);
        record.layout.emplace();
        rendering::LayoutPackage::update_until_paginated(context, *record.layout, record.docx, record.canvas, 2048);
        return DocumentHandle::make(std::move(record));
    };
    auto plain = laid_out("<w:p><w:r><w:t>Title</w:t></w:r></w:p>");
    auto spaced = laid_out("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"240\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"30\"/></w:rPr><w:t>Clause</w:t></w:r></w:p>");
    std::vector<DocumentHandle> documents { plain, spaced };
    FocusMarks marks { { plain } };
    document::Editor editor;
    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    ASSERT_TRUE(editor.formatting.paragraph);
    EXPECT_FALSE(editor.formatting.paragraph->spacing());

    marks.focused = { spaced };
    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    ASSERT_TRUE(editor.formatting.paragraph);
    ASSERT_TRUE(editor.formatting.paragraph->spacing());
    EXPECT_EQ(editor.formatting.paragraph->spacing()->after.value()->value, 240u);
    EXPECT_EQ(caret_size(editor), 30u);

    // With no document focused, none is remembered.
    marks.focused.clear();
    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    EXPECT_EQ(editor.formatting_document, nullptr);
}

TEST(CaretFormatting, TheFontSizeKeysStartFromTheFormattingAtTheCaret)
{
    auto record = document::test::record_with("<w:p><w:r><w:rPr><w:sz w:val=\"30\"/></w:rPr><w:t>big</w:t></w:r></w:p>");
    record.cursor = body_at({ 0 }, 2, true);
    record.selection = cursor::Selection { body_at({ 0 }, 0), body_at({ 0 }, 2, true), false, false, true };
    auto context = rendering::LayoutContext::with_builtin_fonts();
    record.layout.emplace();
    rendering::LayoutPackage::update_until_paginated(context, *record.layout, record.docx, record.canvas, 2048);
    auto handle = DocumentHandle::make(std::move(record));
    std::vector<DocumentHandle> documents { handle };
    FocusMarks marks { { handle } };
    document::Editor editor;
    app::DocumentSteps steps;
    platform::MemoryPasteboard pasteboard;

    app::refresh_caret_formatting(editor, documents, std::cref(marks));
    auto input = queue_of({ press(Key::Period, ctrl | shift) });
    app::test::run_document_keys(editor, steps, pasteboard, input, handle);
    ASSERT_EQ(queued_operations(editor), "SetProperties");
    editor.drain();
    // The edit refreshed the formatting at the caret: a second press goes on from the new size.
    EXPECT_EQ(caret_size(editor), 34u);
    input = queue_of({ press(Key::Period, ctrl | shift) });
    app::test::run_document_keys(editor, steps, pasteboard, input, handle);
    editor.drain();
    EXPECT_EQ(caret_size(editor), 38u);
}

// A formatting edit of a selection, its undo and its redo leave the caret where it was: what the dialogs, the
// status bar and the font-size keys read follows the document all the same.
TEST(CaretFormatting, FollowsEditsUndoAndRedoThatLeaveTheCaret)
{
    struct Case {
        char const* name;
        cursor::PropertyChange change;
        // Whether the editor's formatting shows the change.
        std::function<bool(document::Editor const&)> shows;
    };
    auto written = [](std::optional<docx::PPr> const& properties) {
        return properties ? docx::write_element_to_string(docx::Element::make<docx::PPr>(cursor::values::clone(*properties))) : std::string();
    };
    std::vector<Case> cases;
    cases.push_back({ "a left indent", cursor::PropertyChange::paragraph(docx::parse_fixed<docx::PPr>("<w:pPr><w:ind w:left=\"144\"/></w:pPr>")),
        [&](document::Editor const& editor) { return written(editor.formatting.paragraph).find("w:left=\"144\"") != std::string::npos; } });
    cases.push_back({ "a font size", cursor::PropertyChange::run(docx::parse_fixed<docx::RPr>("<w:rPr><w:sz w:val=\"40\"/></w:rPr>")),
        [](document::Editor const& editor) { return caret_size(editor) == 40u; } });
    auto context = rendering::LayoutContext::with_builtin_fonts();
    auto lay_out = [&](DocumentHandle const& handle) {
        auto document = handle.write();
        if (!document->layout)
            document->layout.emplace();
        rendering::LayoutPackage::update_until_paginated(context, *document->layout, document->docx, document->canvas, 2048);
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = document::test::record_with("<w:p><w:r><w:t>The first clause.</w:t></w:r></w:p>");
        // "The " selected: the caret stands after it.
        record.select(cursor::EditTarget::range(body_at({ 0 }, 0), body_at({ 0 }, 4)));
        auto handle = DocumentHandle::make(std::move(record));
        std::vector<DocumentHandle> documents { handle };
        FocusMarks marks { { handle } };
        document::Editor editor;
        lay_out(handle);
        app::refresh_caret_formatting(editor, documents, std::cref(marks));
        EXPECT_FALSE(c.shows(editor));

        editor.queue_operation(handle, cursor::EditOp(cursor::edit::SetProperties { std::move(c.change) }));
        editor.drain();
        struct Step {
            char const* name;
            void (*act)(document::OpenDocument&);
            bool shown;
        };
        Step const steps[] = {
            { "edited", [](document::OpenDocument&) { }, true },
            { "undone", [](document::OpenDocument& document) { document::undo(document); }, false },
            { "redone", [](document::OpenDocument& document) { document::redo(document); }, true },
        };
        for (auto const& step : steps) {
            SCOPED_TRACE(step.name);
            step.act(*handle.write());
            lay_out(handle);
            app::refresh_caret_formatting(editor, documents, std::cref(marks));
            EXPECT_EQ(handle.read()->cursor, body_at({ 0 }, 4));
            EXPECT_EQ(c.shows(editor), step.shown);
        }
        // Nothing changed since: the formatting is not computed again.
        editor.caret_run_properties.reset();
        app::refresh_caret_formatting(editor, documents, std::cref(marks));
        EXPECT_FALSE(editor.caret_run_properties);
    }
}
