#include "quarvel/RunRedlines.h"

#include "document/Redline.h"

#include <algorithm>

namespace quarvel::app {

namespace {

using document::DocumentHandle;

document::OpenDocument redline_of(DocumentHandle const& source, uint64_t& change_count, comparison::BlacklineMode blackline)
{
    auto access = source.read();
    change_count = access->change_count();
    return document::build_redline(*access, document::original_model(*access), blackline);
}

// The tab stays where it is and as it is shown; only its content is new.
void replace_content(DocumentHandle const& tab, document::OpenDocument built, FrameCommands* focus)
{
    auto record = tab.write();
    if (focus && !record->focused)
        focus->push(command::FocusDocument { tab });
    built.focused = record->focused;
    built.active = record->active;
    built.zoom = record->zoom;
    built.drawn_zoom = record->zoom;
    built.needs_redraw = true;
    *record = std::move(built);
}

bool has_tab(document::DocumentManager const& documents, DocumentHandle const& handle)
{
    auto const tabs = documents.documents();
    return std::find(tabs.begin(), tabs.end(), handle) != tabs.end();
}

// In the pane right of the source's, made when the source's pane is the last; in the only
// pane when no document shows.
void open_right_of(document::DocumentManager& documents, DocumentHandle const& source, DocumentHandle const& redline)
{
    auto& panes = documents.panes;
    size_t target = panes.size();
    for (size_t i = 0; i < panes.size(); ++i) {
        if (panes[i].holds(source))
            target = i + 1;
    }
    if (panes.size() == 1 && panes.front().tabs.empty())
        target = 0;
    if (target >= panes.size()) {
        panes.emplace_back();
        target = panes.size() - 1;
    }
    panes[target].push_active(redline);
}

}

void RunRedlines::show(document::DocumentManager& documents, FrameCommands& commands, DocumentHandle const& edited, comparison::BlacklineMode blackline)
{
    uint64_t built_from = 0;
    auto built = redline_of(edited, built_from, blackline);
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& e) { return e.source.lock() == edited; });
    if (entry != m_entries.end()) {
        auto tab = entry->redline.lock();
        if (!tab.is_null() && has_tab(documents, tab)) {
            replace_content(tab, std::move(built), &commands);
            entry->built_from = built_from;
            return;
        }
        m_entries.erase(entry);
    }
    auto handle = DocumentHandle::make(std::move(built));
    open_right_of(documents, edited, handle);
    commands.push(command::FocusDocument { handle });
    m_entries.push_back({ edited.weak(), handle.weak(), built_from });
}

void RunRedlines::keep_current(document::DocumentManager& documents, rendering::MonotonicTime now, comparison::BlacklineMode blackline)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        auto source = entry->source.lock();
        auto redline = entry->redline.lock();
        // The document or its redline tab was closed: nothing to keep.
        if (source.is_null() || redline.is_null() || !has_tab(documents, redline)) {
            entry = m_entries.erase(entry);
            continue;
        }
        uint64_t change_count = 0;
        bool edits_in_effect = false;
        rendering::MonotonicTime changed_at {};
        {
            auto access = source.read();
            change_count = access->change_count();
            edits_in_effect = access->history && access->history->position() > 0;
            changed_at = access->stamp();
        }
        if (change_count == entry->built_from) {
            ++entry;
            continue;
        }
        if (!edits_in_effect) {
            documents.close(redline, document::DocumentManager::FocusNext::Yes);
            entry = m_entries.erase(entry);
            continue;
        }
        if (now - changed_at >= settle_time) {
            auto built = redline_of(source, entry->built_from, blackline);
            replace_content(redline, std::move(built), nullptr);
        }
        ++entry;
    }
}

}
