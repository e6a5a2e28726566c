#include "quarvel/application/FrameShortcuts.h"

#include "document/DocumentManager.h"
#include "document/Editor.h"
#include "platform/InputQueue.h"
#include "quarvel/application/ShortcutModifiers.h"
#include "quarvel/uis/bars/FindBar.h"

namespace quarvel::app {

namespace {

using platform::InputEventKind;
using platform::InputQueue;
using platform::Key;
using platform::Modifiers;

// Step 1: only while the find bar is open.
void find_bar_keys(SearchBar& bar, InputQueue& input, std::optional<document::DocumentHandle> const& focused, document::Editor& editor)
{
    if (!bar.open)
        return;
    if (input.consume_key(Modifiers::none(), Key::Escape)) {
        bar.open = false;
        bar.focus_request = false;
        bar.has_focus = false;
        return;
    }
    if (!bar.has_focus)
        return;
    if (input.consume_key(Modifiers::shift(), Key::Enter)) {
        if (focused)
            bar.search.previous_match(*focused);
    }
    if (input.consume_key(Modifiers::none(), Key::Enter)) {
        // Replaces the match the counter shows; the field keeps the keyboard.
        if (bar.search.replacement)
            FindBar::run(bar, editor, focused, true, FindBar::Presses { .replace = true });
        else if (focused)
            bar.search.next_match(*focused);
    }
}

std::string selected_text(document::DocumentHandle const& handle)
{
    auto document = handle.read();
    return document->canvas.selected_text(document->selection);
}

void comparison_keys(ComparisonTexts& comparison, InputQueue& input, std::optional<document::DocumentHandle> const& focused)
{
    if (input.consume_key(shift_control, Key::T) && focused) {
        comparison.modified = selected_text(*focused);
        comparison.requested = true;
    }
    if (input.consume_key(control, Key::T) && focused)
        comparison.original = selected_text(*focused);
}

void tool_keys(ShortcutTargets& targets, InputQueue& input, ShortcutFrame const& frame)
{
    if (input.consume_key(shift_command, Key::L))
        targets.tool = ToolPanel::Library;
    if (input.consume_key(shift_command, Key::F))
        show_searcher(targets);
    if (input.consume_key(shift_control, Key::H))
        show_searcher_with_replacement(targets);
    if (input.consume_key(control, Key::H))
        show_find_bar(targets.find_bar, ReplaceRow::ShownEmpty);
    if (input.consume_key(command, Key::F))
        show_find_bar(targets.find_bar, ReplaceRow::Hidden);
    if (input.consume_key(shift_command, Key::G))
        targets.tool = ToolPanel::Redliner;
    if (input.consume_key(shift_command, Key::J))
        targets.tool = ToolPanel::Settings;
    if (input.consume_key(shift_command, Key::K))
        toggle_assistant(targets, frame.assistant_input_has_focus);
}

// Each press of any of the keys counts.
bool consume_any(InputQueue& input, Modifiers modifiers, std::initializer_list<Key> keys)
{
    bool found = false;
    for (Key key : keys)
        found |= input.consume_key(modifiers, key);
    return found;
}

void navigation_and_zoom_keys(document::DocumentManager& documents, InputQueue& input, ShortcutFrame const& frame, ShortcutRequests& requests)
{
    if (input.consume_key(command, Key::Tab)) {
        documents.focus_previous();
        input.consume_key(Modifiers::none(), Key::Tab);
    }
    if (input.consume_key(control, Key::F4))
        requests.close_focused = documents.focused().has_value();

    bool const reset = consume_any(input, command, { Key::Num0, Key::Keypad0 });
    bool const in = consume_any(input, command, { Key::Equals, Key::Plus });
    bool const out = consume_any(input, command, { Key::Minus, Key::KeypadMinus });
    // Without a pointer position there is nothing to zoom at.
    if (frame.pointer_x && frame.pointer_y) {
        float const x = *frame.pointer_x;
        float const y = *frame.pointer_y;
        if (reset)
            documents.reset_zoom(x, y);
        if (in)
            documents.zoom_in(x, y);
        if (out)
            documents.zoom_out(x, y);
    }

    if (input.consume_key(Modifiers::none(), Key::PageDown))
        documents.scroll_focused_by(-frame.content_height);
    if (input.consume_key(Modifiers::none(), Key::PageUp))
        documents.scroll_focused_by(frame.content_height);
}

void zoom_events(document::DocumentManager& documents, InputQueue const& input, ShortcutFrame const& frame)
{
    if (!frame.pointer_x || !frame.pointer_y)
        return;
    float const x = *frame.pointer_x;
    float const y = *frame.pointer_y;
    for (auto const& event : input.events()) {
        bool zoom_in = false;
        if (event.kind == InputEventKind::Zoom)
            zoom_in = event.factor > 1.0f;
        // Control itself: the wheel with the command modifier alone does not zoom.
        else if (event.kind == InputEventKind::Wheel && event.modifiers.has_ctrl())
            zoom_in = event.delta_y > 0;
        else
            continue;
        if (zoom_in)
            documents.zoom_in(x, y);
        else
            documents.zoom_out(x, y);
    }
}

void file_keys(ShortcutTargets& targets, InputQueue& input, ShortcutRequests& requests)
{
    if (input.consume_key(shift_command, Key::N))
        requests.open_new_window = true;
    if (input.consume_key(command, Key::N))
        requests.new_document = true;
    if (input.consume_key(shift_command, Key::O))
        requests.pick_folder = true;
    if (input.consume_key(shift_command, Key::M))
        requests.open_matter_dialog = true;
    if (input.consume_key(command, Key::O))
        requests.show_open_dialog = true;
    if (input.consume_key(shift_command, Key::S))
        requests.show_save_as = true;
    if (input.consume_key(command, Key::S) && request_save_of_focused(targets.documents) == SaveRoute::SaveAs)
        requests.show_save_as = true;
}

}

SaveRoute request_save_of_focused(document::DocumentManager& documents)
{
    auto focused = documents.focused();
    if (!focused)
        return SaveRoute::Nothing;
    auto document = focused->write();
    if (document->is_pdf || document->locked || document->save_refusal())
        return SaveRoute::SaveAs;
    document->save_requested = true;
    return SaveRoute::SaveRequested;
}

void show_find_bar(SearchBar& bar, ReplaceRow replace)
{
    bar.focus_request = true;
    bar.open = true;
    switch (replace) {
    case ReplaceRow::Unchanged:
        break;
    case ReplaceRow::Hidden:
        bar.search.replacement.reset();
        break;
    case ReplaceRow::ShownEmpty:
        bar.search.replacement = std::string();
        break;
    }
}

void show_searcher(ShortcutTargets& targets)
{
    if (!targets.search_panel.has_focus)
        targets.search_panel.focus_request = true;
    targets.tool = ToolPanel::Searcher;
}

void show_searcher_with_replacement(ShortcutTargets& targets)
{
    show_searcher(targets);
    targets.search_panel.focus_request = true;
    targets.search_panel.open = true;
    targets.search_panel.search.replacement = std::string();
}

void toggle_assistant(ShortcutTargets& targets, bool input_has_focus)
{
    bool const was_open = targets.assistant_open;
    targets.assistant_open = !was_open;
    if (!was_open && !input_has_focus)
        targets.assistant_focus_request = true;
}

ShortcutRequests handle_frame_shortcuts(ShortcutTargets targets, InputQueue& input, ShortcutFrame const& frame)
{
    ShortcutRequests requests;
    document::DocumentManager& documents = targets.documents;
    auto const focused = documents.focused();

    find_bar_keys(targets.find_bar, input, focused, targets.editor);
    comparison_keys(targets.comparison, input, focused);
    tool_keys(targets, input, frame);

    if (auto const& pinch = input.pinch()) {
        documents.zoom_by(pinch->centre_x, pinch->centre_y, pinch->zoom_factor);
        return requests;
    }

    navigation_and_zoom_keys(documents, input, frame, requests);
    zoom_events(documents, input, frame);
    file_keys(targets, input, requests);

    if (frame.text_field_has_keyboard)
        return requests;
    // The focus may have moved (Ctrl+Tab, Ctrl+F4).
    auto const target = documents.focused();
    if (!target)
        return requests;
    size_t const queued_before = targets.editor.queued() + targets.caret_commands.size();
    auto keys = handle_document_keys({ targets.editor, targets.caret_commands, targets.pasteboard }, input, *target, frame.canvas_focus);
    requests.clipboard_error = std::move(keys.clipboard_error);
    requests.restart_caret_blink = targets.editor.queued() + targets.caret_commands.size() > queued_before;
    return requests;
}

}
