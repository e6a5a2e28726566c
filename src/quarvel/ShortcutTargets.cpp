#include "quarvel/ShortcutTargets.h"

#include "quarvel/DocumentManager.h"

namespace quarvel::app {

SaveRoute request_save_of_focused(app::DocumentManager& documents, FrameCommands& commands)
{
    auto focused = documents.focused();
    if (!focused)
        return SaveRoute::Nothing;
    {
        auto document = focused->read();
        if (document->is_pdf || document->locked || document->save_refusal())
            return SaveRoute::SaveAs;
    }
    commands.push(command::SaveDocument { *focused });
    return SaveRoute::SaveRequested;
}

namespace {

void ask_search_focus(SearchBar const& bar, FrameCommands& commands)
{
    if (!commands.search_focus_asked(bar.field))
        commands.push(command::FocusSearchQuery { bar.field });
}

}

void scroll_focused_by(ShortcutTargets& targets, float amount)
{
    if (auto focused = targets.documents.focused()) {
        auto& view = targets.views.of(*focused);
        view.pending_scroll = view.pending_scroll.value_or(0.0f) + amount;
    }
}

void follow_zoom(ShortcutTargets& targets, std::optional<float> factor)
{
    auto focused = targets.documents.focused();
    if (!factor || !focused)
        return;
    auto& view = targets.views.of(*focused);
    view.scroll_offset[0] *= *factor;
    view.scroll_offset[1] *= *factor;
}

void show_find_bar(SearchBar& bar, FrameCommands& commands, ReplaceRow replace)
{
    ask_search_focus(bar, commands);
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
        ask_search_focus(targets.search_panel, targets.commands);
    targets.tool = ToolPanel::Searcher;
}

void show_searcher_with_replacement(ShortcutTargets& targets)
{
    show_searcher(targets);
    ask_search_focus(targets.search_panel, targets.commands);
    targets.search_panel.open = true;
    targets.search_panel.search.replacement = std::string();
}

void toggle_assistant(ShortcutTargets& targets, bool input_has_focus)
{
    bool const was_open = targets.assistant_open;
    targets.assistant_open = !was_open;
    if (!was_open && !input_has_focus)
        targets.commands.push(command::FocusAssistantInput {});
}

}
