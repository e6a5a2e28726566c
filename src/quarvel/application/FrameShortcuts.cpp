#include "quarvel/application/FrameShortcuts.h"

#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "platform/InputQueue.h"
#include "quarvel/application/DocumentKeys.h"
#include "quarvel/uis/bars/FindBar.h"

namespace quarvel::app {

namespace {

using platform::InputEvent;
using platform::InputEventKind;
using platform::InputQueue;
using platform::Key;
using platform::KeyPress;
using platform::Modifiers;

// While the find bar is open its keys come first: Escape closes it; in its field Shift+Enter
// and Enter go to the previous and next match, or Enter replaces and goes on when it shows a
// replacement. Whether it took the press.
bool find_bar_key(SearchBar& bar, FrameCommands& commands, DocumentViews& views, KeyPress const& press, std::optional<document::DocumentHandle> const& focused, document::Editor& editor)
{
    if (!bar.open)
        return false;
    if (press.key == Key::Escape && press.modifiers == Modifiers::none()) {
        bar.open = false;
        (void)commands.take_search_focus(bar.field);
        bar.has_focus = false;
        return true;
    }
    if (!bar.has_focus || press.key != Key::Enter)
        return false;
    if (press.modifiers == Modifiers::shift()) {
        if (!focused)
            return true;
        if (auto selected = bar.search.previous_match(*focused))
            views.scroll_to(*focused, std::move(*selected));
        return true;
    }
    if (press.modifiers != Modifiers::none())
        return false;
    // Replaces the match the counter shows; the field keeps the keyboard.
    if (bar.search.replacement)
        FindBar::run(bar, editor, views, focused, true, FindBar::Presses { .replace = true });
    else if (focused) {
        if (auto selected = bar.search.next_match(*focused))
            views.scroll_to(*focused, std::move(*selected));
    }
    return true;
}

std::string selected_text(document::DocumentHandle const& handle)
{
    auto document = handle.read();
    return document->canvas.selected_text(document->selection);
}

// The comparison keys act, as the context menu's entries show, only on a selection.
bool has_selection(std::optional<document::DocumentHandle> const& handle)
{
    return handle && handle->read()->selection.active;
}

// A command of the window's, at its turn among the frame's keys. True when a dialog or a
// question now holds the input.
bool run_window_command(CommandId id, ShortcutTargets& targets, ShortcutFrame const& frame)
{
    app::DocumentManager& documents = targets.documents;
    FrameCommands& commands = targets.commands;
    auto const focused = documents.focused();
    auto window = [&](WindowCommand command) { return targets.run_window && targets.run_window(command); };
    // Zoom keys act at the pointer, and only over the pages.
    auto zoom = [&](std::optional<float> (app::DocumentManager::*step)(float, float)) {
        if (frame.pointer_x && frame.pointer_y)
            follow_zoom(targets, (documents.*step)(*frame.pointer_x, *frame.pointer_y));
    };
    switch (id) {
    case CommandId::new_document:
        return window(WindowCommand::NewDocument);
    case CommandId::new_window:
        return window(WindowCommand::OpenNewWindow);
    case CommandId::open_document:
        return window(WindowCommand::ShowOpenDialog);
    case CommandId::open_folder:
        return window(WindowCommand::PickFolder);
    case CommandId::open_matter:
        return window(WindowCommand::OpenMatterDialog);
    case CommandId::save:
        if (request_save_of_focused(documents, commands) == SaveRoute::SaveAs)
            return window(WindowCommand::ShowSaveAsAfterRefusal);
        break;
    case CommandId::save_as:
        return window(WindowCommand::ShowSaveAs);
    case CommandId::close_document:
        if (focused)
            return window(WindowCommand::CloseFocused);
        break;
    case CommandId::set_as_original:
        if (has_selection(focused))
            targets.comparison.original = selected_text(*focused);
        break;
    case CommandId::redline_as_modified:
        // Enabled, as its menu entry, only once an original text is set.
        if (has_selection(focused) && !targets.comparison.original.empty()) {
            targets.comparison.modified = selected_text(*focused);
            commands.push(command::CompareTexts {});
        }
        break;
    case CommandId::find:
        show_find_bar(targets.find_bar, targets.commands, ReplaceRow::Hidden);
        break;
    case CommandId::replace:
        show_find_bar(targets.find_bar, targets.commands, ReplaceRow::ShownEmpty);
        break;
    case CommandId::find_in_files:
        show_searcher(targets);
        break;
    case CommandId::replace_in_files:
        show_searcher_with_replacement(targets);
        break;
    case CommandId::show_library:
        targets.tool = ToolPanel::Library;
        break;
    case CommandId::show_redliner:
        targets.tool = ToolPanel::Redliner;
        break;
    case CommandId::show_settings:
        targets.tool = ToolPanel::Settings;
        break;
    case CommandId::toggle_assistant:
        toggle_assistant(targets, frame.assistant_input_has_focus);
        break;
    case CommandId::previous_document:
        documents.focus_previous();
        break;
    case CommandId::zoom_in:
        zoom(&app::DocumentManager::zoom_in);
        break;
    case CommandId::zoom_out:
        zoom(&app::DocumentManager::zoom_out);
        break;
    case CommandId::reset_zoom:
        zoom(&app::DocumentManager::reset_zoom);
        break;
    case CommandId::page_down:
        scroll_focused_by(targets, -frame.content_height);
        break;
    case CommandId::page_up:
        scroll_focused_by(targets, frame.content_height);
        break;
    default:
        break;
    }
    return false;
}

// The wheel with Ctrl held and trackpad magnification zoom at the pointer.
void zoom_event(ShortcutTargets& targets, InputEvent const& event, ShortcutFrame const& frame)
{
    app::DocumentManager& documents = targets.documents;
    if (!frame.pointer_x || !frame.pointer_y)
        return;
    bool zoom_in = false;
    if (event.kind == InputEventKind::Zoom)
        zoom_in = event.factor > 1.0f;
    // Control itself: the wheel with the command modifier alone does not zoom.
    else if (event.kind == InputEventKind::Wheel && event.modifiers.has_ctrl())
        zoom_in = event.delta_y > 0;
    else
        return;
    if (zoom_in)
        follow_zoom(targets, documents.zoom_in(*frame.pointer_x, *frame.pointer_y));
    else
        follow_zoom(targets, documents.zoom_out(*frame.pointer_x, *frame.pointer_y));
}

}

ShortcutsTaken handle_frame_shortcuts(ShortcutTargets targets, InputQueue& input, ShortcutFrame const& frame)
{
    app::DocumentManager& documents = targets.documents;
    if (auto const& pinch = input.pinch()) {
        follow_zoom(targets, documents.zoom_by(pinch->centre_x, pinch->centre_y, pinch->zoom_factor));
        while (input.next())
            input.take();
        return {};
    }
    size_t const steps_before = targets.document_steps.size();
    // One event at a time, in the order they came: each command acts before the next is read,
    // so text typed after Ctrl+B is bold and text before it is not.
    while (auto const* next = input.next()) {
        if (next->kind == InputEventKind::Key && targets.menu_entry && targets.menu_entry(next->press))
            break;
        InputEvent const& event = *next;
        input.take();
        // The focus may move on the way (Ctrl+Tab, a closed tab).
        auto const focused = documents.focused();
        bool const to_document = focused && !frame.text_field_has_keyboard && frame.canvas_focus == CanvasFocus::Yes;
        switch (event.kind) {
        case InputEventKind::Key: {
            // Escape gives up a paste that waits for the clipboard or goes in, before anything
            // else it does.
            if (event.press.key == Key::Escape && event.press.modifiers == Modifiers::none() && (targets.editor.waiting_paste() || targets.editor.applying_paste())) {
                targets.editor.cancel_paste();
                break;
            }
            if (find_bar_key(targets.find_bar, targets.commands, targets.views, event.press, focused, targets.editor))
                break;
            auto const id = command_for(event.press.key, event.press.modifiers);
            if (!id)
                break;
            if (command_entry(*id).scope == CommandScope::Window) {
                if (run_window_command(*id, targets, frame))
                    return { .document_steps = targets.document_steps.size() > steps_before };
            } else if (to_document && is_document_command(*id))
                targets.document_steps.push_back({ .document = focused->weak(), .command = *id, .extend = event.press.modifiers.has_shift() });
            break;
        }
        case InputEventKind::Text:
            if (to_document)
                targets.document_steps.push_back({ .document = focused->weak(), .text = event.text });
            break;
        case InputEventKind::Wheel:
        case InputEventKind::Zoom:
            zoom_event(targets, event, frame);
            break;
        }
    }
    return { .document_steps = targets.document_steps.size() > steps_before };
}

}
