#include "quarvel/RunRedlines.h"

#include "document/Redline.h"

#include <algorithm>

namespace quarvel::app {

namespace {

using document::DocumentHandle;

// The tab stays where it is and as it is shown; only its content is new.
void replace_content(DocumentHandle const& tab, bool focused, document::OpenDocument built, FrameCommands* focus)
{
    if (focus && !focused)
        focus->push(command::FocusDocument { tab });
    auto record = tab.write();
    built.zoom = record->zoom;
    built.drawn_zoom = record->zoom;
    built.needs_redraw = true;
    *record = std::move(built);
}

bool has_tab(app::DocumentManager const& documents, DocumentHandle const& handle)
{
    auto const tabs = documents.documents();
    return std::find(tabs.begin(), tabs.end(), handle) != tabs.end();
}

// In the pane right of the source's, made when the source's pane is the last; in the only
// pane when no document shows.
void open_right_of(app::DocumentManager& documents, DocumentHandle const& source, DocumentHandle const& redline)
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
    documents.push_active(panes[target], redline);
}

}

void RunRedlines::show(RedlineWork& work, DocumentHandle const& edited, comparison::BlacklineMode blackline, std::vector<std::string>& errors)
{
    uint64_t const asked_at = edited.read()->change_count();
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& e) { return e.source.lock() == edited; });
    if (entry == m_entries.end())
        m_entries.push_back({ edited.weak(), {}, asked_at, true });
    else
        entry->building = true;
    work.start(edited, edited, blackline, [this, source = edited.weak(), asked_at](std::optional<document::OpenDocument> built, app::DocumentManager& documents, FrameCommands& commands) {
        take(documents, &commands, source, asked_at, std::move(built));
    }, errors);
}

void RunRedlines::take(app::DocumentManager& documents, FrameCommands* commands, document::WeakDocumentHandle const& source, uint64_t asked_at, std::optional<document::OpenDocument> built)
{
    auto const handle = source.lock();
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& e) { return !handle.is_null() && e.source.lock() == handle; });
    if (entry == m_entries.end())
        return;
    entry->building = false;
    if (!built)
        return;
    auto tab = entry->redline.lock();
    if (!tab.is_null() && has_tab(documents, tab)) {
        replace_content(tab, documents.is_focused(tab), std::move(*built), commands);
        entry->built_from = asked_at;
        return;
    }
    // The tab was closed meanwhile: only a run opens another.
    if (!commands) {
        m_entries.erase(entry);
        return;
    }
    auto made = DocumentHandle::make(std::move(*built));
    open_right_of(documents, handle, made);
    commands->push(command::FocusDocument { made });
    entry->redline = made.weak();
    entry->built_from = asked_at;
}

void RunRedlines::keep_current(app::DocumentManager& documents, RedlineWork& work, rendering::MonotonicTime now, comparison::BlacklineMode blackline, std::vector<std::string>& errors)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->building) {
            ++entry;
            continue;
        }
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
            documents.close(redline, app::DocumentManager::FocusNext::Yes);
            entry = m_entries.erase(entry);
            continue;
        }
        if (now - changed_at >= settle_time) {
            // Taken up in a later frame's step, never while this loop runs.
            entry->building = true;
            work.start(source, source, blackline, [this, weak = source.weak(), change_count](std::optional<document::OpenDocument> built, app::DocumentManager& taking, FrameCommands&) {
                take(taking, nullptr, weak, change_count, std::move(built));
            }, errors);
        }
        ++entry;
    }
}

}
