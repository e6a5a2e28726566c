/*
 * Keeps one heap-held view per document in a flat list, searched linearly through weak handles.
 * The mutable lookup adds a missing view, while the const one leaves the list as it is. Scroll
 * requests, made directly or drained from an editor, overwrite the view's single target, so the
 * latest one wins.
 */
#include "quarvel/DocumentViews.h"

#include "document/Editor.h"

#include <algorithm>
#include <utility>

namespace quarvel::app {

DocumentViews::Entry* DocumentViews::find(document::DocumentHandle const& handle)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](auto const& entry) { return entry->document.refers_to(handle); });
    return found == m_entries.end() ? nullptr : found->get();
}

DocumentViews::Entry const* DocumentViews::find(document::DocumentHandle const& handle) const
{
    // The cast lets both overloads share one search, which changes nothing.
    return const_cast<DocumentViews*>(this)->find(handle);
}

DocumentView& DocumentViews::of(document::DocumentHandle const& handle)
{
    if (auto* entry = find(handle))
        return entry->view;
    // Views of records that went are dropped before a new one is made, so the list stays as
    // long as the open documents.
    forget_closed();
    return m_entries.emplace_back(std::make_unique<Entry>(Entry { handle.weak(), {} }))->view;
}

DocumentView const& DocumentViews::of(document::DocumentHandle const& handle) const
{
    // Shared by all documents without a view: a reference to it does not follow a view made later.
    static DocumentView const defaults;
    auto const* entry = find(handle);
    return entry ? entry->view : defaults;
}

void DocumentViews::scroll_to(document::DocumentHandle const& handle, cursor::EditTarget target)
{
    uint64_t const change_count = handle.read()->change_count();
    of(handle).scroll_target = ScrollTarget { std::move(target), change_count };
}

void DocumentViews::take_scroll_targets(document::Editor& editor)
{
    // The exchange empties the editor's list first, so each request is taken once.
    for (auto& asked : std::exchange(editor.scroll_targets, {})) {
        auto handle = asked.document.lock();
        if (!handle.is_null())
            of(handle).scroll_target = ScrollTarget { std::move(asked.target), asked.change_count };
    }
}

void DocumentViews::forget_closed()
{
    std::erase_if(m_entries, [](auto const& entry) { return entry->document.expired(); });
}

}
