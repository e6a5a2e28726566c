#include "KeyFixture.h"
#include "quarvel/application/CaretFormatting.h"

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
