#include "quarvel/application/DocumentKeys.h"

#include "cursor/ModelValues.h"
#include "document/Editor.h"
#include "docx/core/TypedRecord.h"
#include "docx/parts/Builders.h"
#include "platform/Pasteboard.h"
#include "quarvel/application/CaretCommands.h"

#include <limits>

namespace quarvel::app {

namespace {

using cursor::Cursor;
using cursor::EditOp;
namespace edit = cursor::edit;

// The caret command a step of the table runs; nothing for a step that is not one.
std::optional<CaretCommand> caret_command_of(CommandId id)
{
    switch (id) {
    case CommandId::undo:
        return CaretCommand::Undo;
    case CommandId::redo:
        return CaretCommand::Redo;
    case CommandId::next_block_start:
        return CaretCommand::NextBlockStart;
    case CommandId::line_down:
        return CaretCommand::LineDown;
    case CommandId::previous_block_start:
        return CaretCommand::PreviousBlockStart;
    case CommandId::line_up:
        return CaretCommand::LineUp;
    case CommandId::word_right:
        return CaretCommand::WordRight;
    case CommandId::right:
        return CaretCommand::Right;
    case CommandId::word_left:
        return CaretCommand::WordLeft;
    case CommandId::left:
        return CaretCommand::Left;
    case CommandId::document_start:
        return CaretCommand::DocumentStart;
    case CommandId::story_end:
        return CaretCommand::StoryEnd;
    case CommandId::line_start:
        return CaretCommand::LineStart;
    case CommandId::line_end:
        return CaretCommand::LineEnd;
    default:
        return std::nullopt;
    }
}

// The edit a step only queues, reading nothing of the document but its selection.
std::optional<EditOp> queued_edit(CommandId id)
{
    switch (id) {
    case CommandId::delete_comment:
        return EditOp(edit::DeleteComment {});
    case CommandId::no_break_space:
        return EditOp(edit::InsertStyledText { std::nullopt, "\u00A0" });
    case CommandId::insert_comment:
        return EditOp(edit::InsertComment {});
    case CommandId::insert_tab:
        return EditOp(edit::InsertTab {});
    case CommandId::delete_backward:
        return EditOp(edit::DeleteBackward {});
    case CommandId::delete_forward:
        return EditOp(edit::DeleteForward {});
    case CommandId::split_paragraph:
        return EditOp(edit::SplitParagraph {});
    case CommandId::line_break:
        return EditOp(edit::InsertLineBreak {});
    case CommandId::page_break:
        return EditOp(edit::InsertPageBreak {});
    default:
        return std::nullopt;
    }
}

void select_all(document::DocumentHandle const& handle)
{
    auto document = handle.write();
    auto& selection = document->selection;
    Cursor const& caret = document->cursor;
    bool selected = false;
    if (document->is_pdf) {
        selection.primary = Cursor::start_of(cursor::Story::body());
        Cursor end = document->canvas.story_end(caret).value_or(Cursor::start_of(cursor::Story::body()));
        end.is_after_character = true;
        selection.secondary = end;
        selected = true;
    } else if (auto const* elements = cursor::story_elements(caret, document->docx); elements && !elements->empty()) {
        cursor::StoryExtent extent;
        cursor::story_extent(story_start(caret), *elements, extent);
        if (extent.start) {
            selection.primary = *extent.start;
            selection.secondary = extent.end;
            selected = true;
        }
    }
    if (!selected)
        return;
    selection.dragging = false;
    selection.expanding = false;
    selection.active = selection.primary != selection.secondary;
}

// Run properties holding one property.
docx::RPr one_property(docx::Element property)
{
    docx::RPr properties;
    properties.children.push_back(std::move(property));
    return properties;
}

// The run property a formatting command toggles; nothing for another command.
std::optional<docx::Element> toggled_property(CommandId id)
{
    switch (id) {
    case CommandId::strikethrough:
        return cursor::values::toggle(docx::Kind::Strike);
    case CommandId::bold:
        return cursor::values::toggle(docx::Kind::B);
    case CommandId::italic:
        return cursor::values::toggle(docx::Kind::I);
    case CommandId::underline:
        return cursor::values::single_underline();
    default:
        return std::nullopt;
    }
}

std::optional<uint64_t> size_of(docx::RPr const& properties)
{
    auto const* size = properties.sz();
    if (!size)
        return std::nullopt;
    if (auto value = size->val.value())
        return value->value;
    return std::nullopt;
}

void queue_size_step(document::Editor& editor, document::DocumentHandle const& handle, SizeStep step)
{
    if (!editor.caret_run_properties)
        return;
    // Only the size changes: the rest of the caret's formatting is not spread over a selection.
    docx::RPr change;
    docx::set_size(change, stepped_font_size(size_of(*editor.caret_run_properties), step));
    editor.queue_operation(handle, EditOp(edit::SetProperties { cursor::PropertyChange::run(std::move(change)) }));
}

std::optional<std::string> copy_to_clipboard(document::DocumentHandle const& handle, platform::Pasteboard& pasteboard, document::CopyOutcome& outcome)
{
    auto copied = document::copy_selection(handle, pasteboard);
    if (copied.is_error()) {
        outcome = document::CopyOutcome::NothingSelected;
        return copied.error().message();
    }
    outcome = copied.value();
    return std::nullopt;
}

}

uint64_t stepped_font_size(std::optional<uint64_t> half_points, SizeStep step)
{
    constexpr uint64_t no_size = 24;
    constexpr uint64_t smallest = 2;
    if (!half_points)
        return no_size;
    uint64_t const size = *half_points;
    if (step == SizeStep::Larger)
        return size > std::numeric_limits<uint64_t>::max() - 4 ? size : size + 4;
    // Never below one point: a run of size 0 would vanish.
    return size >= 4 + smallest ? size - 4 : smallest;
}

bool is_document_command(CommandId id)
{
    return command_entry(id).scope == CommandScope::Document;
}

namespace {

// The frame lays the document out: it is shown, and neither a PDF, locked nor failed.
bool awaits_layout(document::OpenDocument const& document, bool shown)
{
    return shown && !document.is_pdf && !document.locked && !document.layout_failure;
}

}

DocumentStepsOutcome run_document_steps(DocumentKeyTargets targets)
{
    DocumentStepsOutcome outcome;
    document::Editor& editor = targets.editor;
    auto& steps = targets.steps;
    while (!steps.empty()) {
        DocumentStep const& step = steps.front();
        auto const handle = step.document.lock();
        if (handle.is_null()) {
            steps.pop_front();
            continue;
        }
        std::optional<EditOp> edit = step.command ? queued_edit(*step.command) : std::nullopt;
        std::optional<docx::Element> toggled = step.command ? toggled_property(*step.command) : std::nullopt;
        bool const typing = !step.command;
        // While an undo of the document is replayed, what follows waits for it: edits in the
        // editor's queue, moves and commands here.
        if (editor.undoing(handle) && !typing && !edit && !toggled)
            break;
        // Typed text and plain edits take the selection and formatting as the queue leaves
        // them; anything else reads the document, so the edits before it go in first (a
        // toggle's own queueing does).
        if (!edit && !toggled && !typing)
            editor.drain();
        if (typing) {
            std::optional<docx::Element> run_properties;
            bool range_selected = false;
            cursor::Cursor caret;
            {
                auto document = handle.read();
                range_selected = document->selection.active;
                caret = document->cursor;
            }
            if (auto const& pending = editor.pending_for(caret, range_selected))
                run_properties = docx::Element::make<docx::RPr>(cursor::values::clone(*pending));
            editor.queue_typing(handle, EditOp(edit::InsertStyledText { std::move(run_properties), step.text }));
        } else if (edit) {
            editor.queue_operation(handle, std::move(*edit));
        } else if (toggled) {
            editor.queue_run_formatting(handle, one_property(std::move(*toggled)));
        } else if (auto caret_command = caret_command_of(*step.command)) {
            bool const shown = targets.shown && targets.shown(handle);
            auto document = handle.write();
            // An undo or redo leaves the canvas unbuilt: what follows waits for the new layout,
            // while one is coming. A document no longer shown (another tab took its place in
            // the same frame) is not laid out: its move does nothing.
            if (!document->canvas.is_built()) {
                if (awaits_layout(*document, shown))
                    break;
                steps.pop_front();
                continue;
            }
            if (*caret_command != CaretCommand::Undo && *caret_command != CaretCommand::Redo)
                document->selection.expanding = step.extend;
            // A long undo is replayed off the window's thread; a large paste comes back as it
            // went in, a piece a frame.
            bool const apart = (*caret_command == CaretCommand::Undo && editor.undo_in_background(handle, *document))
                || (*caret_command == CaretCommand::Redo && editor.redo_in_pieces(handle, *document));
            if (!apart)
                run_caret_command(*document, *caret_command);
        } else {
            switch (*step.command) {
            case CommandId::select_all:
                select_all(handle);
                break;
            case CommandId::grow_font:
                queue_size_step(editor, handle, SizeStep::Larger);
                break;
            case CommandId::shrink_font:
                queue_size_step(editor, handle, SizeStep::Smaller);
                break;
            case CommandId::copy:
            case CommandId::cut: {
                // A cut deletes only what went to the clipboard: without a selection nothing.
                document::CopyOutcome copied {};
                if (auto error = copy_to_clipboard(handle, targets.pasteboard, copied))
                    outcome.clipboard_error = std::move(error);
                else if (*step.command == CommandId::cut && copied == document::CopyOutcome::Copied)
                    editor.queue_operation(handle, EditOp(edit::DeleteForward {}));
                break;
            }
            case CommandId::paste:
                editor.queue_paste(handle, targets.pasteboard, false);
                break;
            case CommandId::paste_formatted_text:
                editor.queue_paste(handle, targets.pasteboard, true);
                break;
            case CommandId::copy_formatting:
                editor.refresh_formatting(handle);
                break;
            case CommandId::paste_formatting:
                editor.queue_formatting(handle);
                break;
            default:
                break;
            }
        }
        steps.pop_front();
    }
    return outcome;
}

}
