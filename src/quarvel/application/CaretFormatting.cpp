/*
 * Recomputes the editor's caret formatting when its inputs have changed. Each focused document is
 * read under its lock and compared with the document, caret and change count of the last
 * computation; a match skips the work.
 */
#include "quarvel/application/CaretFormatting.h"

#include "cursor/CursorFormatting.h"
#include "cursor/ModelValues.h"
#include "document/Editor.h"

namespace quarvel::app {

void refresh_caret_formatting(document::Editor& editor, std::span<document::DocumentHandle const> documents, std::function<bool(document::DocumentHandle const&)> const& focused)
{
    bool any_focused = false;
    for (auto const& handle : documents) {
        if (!focused(handle))
            continue;
        any_focused = true;
        auto document = handle.read();
        // The caret left the place its kept run properties belong to: they go.
        (void)editor.pending_for(document->cursor, document->selection.active);
        if (!document->layout || document->layout->package.stage() == rendering::LayoutStage::Empty)
            continue;
        uint64_t const change_count = document->change_count();
        // The change count is needed beside the caret, since an edit can alter the formatting
        // while the caret stays in place.
        if (editor.formatting_document == &*document && editor.formatting_caret == document->cursor && editor.formatting_change_count == change_count)
            continue;
        editor.formatting = cursor::cursor_formatting(document->cursor, document->docx);
        // Cleared first, so a caret without a run leaves no earlier properties behind. The clone
        // gives the editor its own copy, independent of the document's lock.
        editor.caret_run_properties.reset();
        if (editor.formatting.run)
            editor.caret_run_properties = cursor::values::clone(*editor.formatting.run);
        editor.formatting_caret = document->cursor;
        editor.formatting_change_count = change_count;
        editor.formatting_document = &*document;
    }
    // A closed document's record may be followed by another one at its address.
    if (!any_focused)
        editor.formatting_document = nullptr;
}

}
