#include "KeyFixture.h"
#include "quarvel/application/CaretFormatting.h"

#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::app::test;
using cursor::test::body_at;
using document::DocumentHandle;

namespace {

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
    record.focused = true;
    record.cursor = body_at({ 0 }, 2);
    auto handle = DocumentHandle::make(std::move(record));
    std::vector<DocumentHandle> documents { handle };
    document::Editor editor;

    app::refresh_caret_formatting(editor, documents);
    EXPECT_FALSE(editor.caret_run_properties) << "not laid out yet";
    EXPECT_FALSE(editor.formatting_caret);

    auto context = rendering::LayoutContext::with_builtin_fonts();
    {
        auto document = handle.write();
        document->layout.emplace();
        rendering::LayoutPackage::update_until_paginated(context, *document->layout, document->docx, document->canvas, 2048);
    }
    app::refresh_caret_formatting(editor, documents);
    EXPECT_EQ(caret_size(editor), 30u);
    EXPECT_EQ(editor.formatting_caret, body_at({ 0 }, 2));

    // The same caret is not computed again.
    editor.caret_run_properties.reset();
    app::refresh_caret_formatting(editor, documents);
    EXPECT_FALSE(editor.caret_run_properties);

    handle.write()->cursor = body_at({ 0 }, 5);
    app::refresh_caret_formatting(editor, documents);
    EXPECT_NE(caret_size(editor), 30u);
    EXPECT_EQ(editor.formatting_caret, body_at({ 0 }, 5));

    // A document without the focus is passed over.
    handle.write()->focused = false;
    handle.write()->cursor = body_at({ 0 }, 1);
    app::refresh_caret_formatting(editor, documents);
    EXPECT_EQ(editor.formatting_caret, body_at({ 0 }, 5));
}

TEST(CaretFormatting, TheFontSizeKeysStartFromTheFormattingAtTheCaret)
{
    auto record = document::test::record_with("<w:p><w:r><w:rPr><w:sz w:val=\"30\"/></w:rPr><w:t>big</w:t></w:r></w:p>");
    record.focused = true;
    record.cursor = body_at({ 0 }, 2, true);
    record.selection = cursor::Selection { body_at({ 0 }, 0), body_at({ 0 }, 2, true), false, false, true };
    auto context = rendering::LayoutContext::with_builtin_fonts();
    record.layout.emplace();
    rendering::LayoutPackage::update_until_paginated(context, *record.layout, record.docx, record.canvas, 2048);
    auto handle = DocumentHandle::make(std::move(record));
    std::vector<DocumentHandle> documents { handle };
    document::Editor editor;
    app::CaretCommands commands;
    platform::MemoryPasteboard pasteboard;

    app::refresh_caret_formatting(editor, documents);
    auto input = queue_of({ press(Key::Period, ctrl | shift) });
    app::handle_document_keys({ editor, commands, pasteboard }, input, handle, app::CanvasFocus::Yes);
    ASSERT_EQ(queued_operations(editor), "SetProperties");
    editor.drain();
    // The edit refreshed the formatting at the caret: a second press goes on from the new size.
    EXPECT_EQ(caret_size(editor), 34u);
    input = queue_of({ press(Key::Period, ctrl | shift) });
    app::handle_document_keys({ editor, commands, pasteboard }, input, handle, app::CanvasFocus::Yes);
    editor.drain();
    EXPECT_EQ(caret_size(editor), 38u);
}
