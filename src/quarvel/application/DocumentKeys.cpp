#include "quarvel/application/DocumentKeys.h"

#include "cursor/ModelValues.h"
#include "document/Editor.h"
#include "docx/core/TypedRecord.h"
#include "docx/parts/Builders.h"
#include "platform/InputQueue.h"
#include "platform/Pasteboard.h"
#include "quarvel/application/ShortcutModifiers.h"

#include <limits>

namespace quarvel::app {

namespace {

using cursor::Cursor;
using cursor::EditOp;
using platform::InputEvent;
using platform::InputEventKind;
using platform::InputQueue;
using platform::Key;
using platform::Modifiers;
namespace edit = cursor::edit;

struct MoveKey {
    Modifiers modifiers;
    Key key;
    CaretCommand command;
};

// In the order they are asked: the Ctrl variants before the plain keys they would take.
MoveKey const move_keys[] = {
    { command, Key::ArrowDown, CaretCommand::NextBlockStart },
    { Modifiers::none(), Key::ArrowDown, CaretCommand::LineDown },
    { command, Key::ArrowUp, CaretCommand::PreviousBlockStart },
    { Modifiers::none(), Key::ArrowUp, CaretCommand::LineUp },
    { command, Key::ArrowRight, CaretCommand::WordRight },
    { Modifiers::none(), Key::ArrowRight, CaretCommand::Right },
    { command, Key::ArrowLeft, CaretCommand::WordLeft },
    { Modifiers::none(), Key::ArrowLeft, CaretCommand::Left },
    { control, Key::Home, CaretCommand::DocumentStart },
    { control, Key::End, CaretCommand::StoryEnd },
    { Modifiers::none(), Key::End, CaretCommand::LineEnd },
    { Modifiers::none(), Key::Home, CaretCommand::LineStart },
};

// A press that queues a caret command (Shift, which extends the selection, counts as none).
bool is_caret_command(platform::KeyPress const& press)
{
    if (press.key == Key::Z || press.key == Key::Y)
        return press.modifiers.matches_logically(command);
    for (auto const& move : move_keys) {
        if (press.key == move.key && press.modifiers.matches_logically(move.modifiers))
            return true;
    }
    return false;
}

// The frame's moves extend the selection when their keys came with Shift (Shift may be let go
// before the frame starts); without a move, while Shift is held.
bool moves_extend(InputQueue const& input)
{
    for (auto const& event : input.events()) {
        if (event.kind == InputEventKind::Key && is_caret_command(event.press))
            return event.press.modifiers.has_shift();
    }
    return input.held_modifiers().has_shift();
}

void queue_commands(CaretCommands& commands, size_t count, CaretCommand command)
{
    for (size_t i = 0; i < count; ++i)
        commands.push_back(command);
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

struct FormattingKey {
    Key key;
    docx::Element (*property)();
};

FormattingKey const formatting_keys[] = {
    { Key::K, [] { return cursor::values::toggle(docx::Kind::Strike); } },
    { Key::B, [] { return cursor::values::toggle(docx::Kind::B); } },
    { Key::I, [] { return cursor::values::toggle(docx::Kind::I); } },
    { Key::U, [] { return cursor::values::single_underline(); } },
};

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

bool is_enter(Key key)
{
    return key == Key::Enter || key == Key::KeypadEnter;
}

// The edit a key press left in the events asks for, if any.
std::optional<EditOp> key_edit(platform::KeyPress const& press)
{
    Modifiers const held = press.modifiers;
    bool const none = held == Modifiers::none();
    if (press.key == Key::Tab && none)
        return EditOp(edit::InsertTab {});
    if (press.key == Key::Backspace && !held.has_alt() && !held.has_ctrl_or_command())
        return EditOp(edit::DeleteBackward {});
    if (is_enter(press.key)) {
        if (held.has_ctrl_or_command())
            return EditOp(edit::InsertPageBreak {});
        if (held.has_shift())
            return EditOp(edit::InsertLineBreak {});
        return EditOp(edit::SplitParagraph {});
    }
    if (press.key == Key::Delete && none)
        return EditOp(edit::DeleteForward {});
    return std::nullopt;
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

size_t first_event_after_caret_commands(InputQueue const& input)
{
    auto const& events = input.events();
    std::optional<bool> shift;
    for (size_t i = 0; i < events.size(); ++i) {
        bool const caret = events[i].kind == InputEventKind::Key && is_caret_command(events[i].press);
        // The frame's moves share one Shift: a press and release of Shift+arrow within the frame
        // extends the selection, the next plain arrow (in the next frame) does not.
        if (shift && (!caret || events[i].press.modifiers.has_shift() != *shift))
            return i;
        if (caret)
            shift = events[i].press.modifiers.has_shift();
    }
    return events.size();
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

DocumentKeysOutcome handle_document_keys(DocumentKeyTargets targets, InputQueue& input, document::DocumentHandle const& handle, CanvasFocus focus)
{
    DocumentKeysOutcome outcome;
    document::Editor& editor = targets.editor;

    if (focus == CanvasFocus::Yes) {
        if (input.consume_key(command, Key::A))
            select_all(handle);
        queue_commands(targets.caret_commands, input.count_and_consume_key(command, Key::Z), CaretCommand::Undo);
        queue_commands(targets.caret_commands, input.count_and_consume_key(command, Key::Y), CaretCommand::Redo);
        handle.write()->selection.expanding = moves_extend(input);

        if (input.consume_key(shift_command, Key::Q))
            editor.queue_operation(handle, EditOp(edit::DeleteComment {}));
        if (input.consume_key(shift_command, Key::Space))
            editor.queue_operation(handle, EditOp(edit::InsertStyledText { std::nullopt, "\u00A0" }));
        if (input.consume_key(command, Key::Q))
            editor.queue_operation(handle, EditOp(edit::InsertComment {}));

        for (auto const& formatting : formatting_keys) {
            if (input.consume_key(command, formatting.key))
                editor.queue_run_formatting(handle, one_property(formatting.property()));
        }

        if (input.consume_key(shift_command, Key::Period))
            queue_size_step(editor, handle, SizeStep::Larger);
        if (input.consume_key(shift_command, Key::Comma))
            queue_size_step(editor, handle, SizeStep::Smaller);

        for (auto const& move : move_keys)
            queue_commands(targets.caret_commands, input.count_and_consume_key(move.modifiers, move.key), move.command);

        if (input.consume_key(command, Key::X))
            input.push(InputEvent::cut());
        if (input.consume_key(shift_command, Key::C))
            editor.refresh_formatting(handle);
        if (input.consume_key(command, Key::C))
            input.push(InputEvent::copy());
        if (input.consume_key(alt_command, Key::V))
            editor.queue_paste(handle, targets.pasteboard, true);
        if (input.consume_key(shift_command, Key::V))
            editor.queue_formatting(handle);
        if (input.consume_key(command, Key::V))
            input.push(InputEvent::paste());
    }
    bool const typing = focus == CanvasFocus::Yes;

    for (auto const& event : input.events()) {
        switch (event.kind) {
        case InputEventKind::Copy:
        case InputEventKind::Cut: {
            // A cut deletes only what went to the clipboard: without a selection nothing.
            document::CopyOutcome copied {};
            if (auto error = copy_to_clipboard(handle, targets.pasteboard, copied))
                outcome.clipboard_error = std::move(error);
            else if (event.kind == InputEventKind::Cut && copied == document::CopyOutcome::Copied)
                editor.queue_operation(handle, EditOp(edit::DeleteForward {}));
            break;
        }
        case InputEventKind::Paste:
            editor.queue_paste(handle, targets.pasteboard, false);
            break;
        case InputEventKind::Text: {
            if (!typing)
                break;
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
            editor.queue_typing(handle, EditOp(edit::InsertStyledText { std::move(run_properties), event.text }));
            break;
        }
        case InputEventKind::Key:
            if (!typing)
                break;
            if (auto op = key_edit(event.press))
                editor.queue_operation(handle, std::move(*op));
            break;
        case InputEventKind::Wheel:
        case InputEventKind::Zoom:
            break;
        }
    }
    return outcome;
}

}
