#include "quarvel/ShortcutTargets.h"

#include "document/DocumentManager.h"

namespace quarvel::app {

SaveRoute request_save_of_focused(document::DocumentManager& documents, FrameCommands& commands)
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
        targets.commands.push(command::FocusAssistantInput {});
}

}
