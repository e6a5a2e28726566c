#include "quarvel/DocumentViews.h"

#include <algorithm>

namespace quarvel::app {

DocumentViews::Entry* DocumentViews::find(document::DocumentHandle const& handle)
{
    auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& entry) { return entry.document.refers_to(handle); });
    return found == m_entries.end() ? nullptr : &*found;
}

DocumentViews::Entry const* DocumentViews::find(document::DocumentHandle const& handle) const
{
    return const_cast<DocumentViews*>(this)->find(handle);
}

DocumentView& DocumentViews::of(document::DocumentHandle const& handle)
{
    if (auto* entry = find(handle))
        return entry->view;
    // Views of records that went are dropped before a new one is made, so the list stays as
    // long as the open documents.
    forget_closed();
    return m_entries.emplace_back(Entry { handle.weak(), {} }).view;
}

DocumentView const& DocumentViews::of(document::DocumentHandle const& handle) const
{
    static DocumentView const defaults;
    auto const* entry = find(handle);
    return entry ? entry->view : defaults;
}

void DocumentViews::forget_closed()
{
    std::erase_if(m_entries, [](Entry const& entry) { return entry.document.expired(); });
}

}
