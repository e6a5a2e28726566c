/*
 * Decides when freed memory is worth handing back to the system. Three triggers share m_giver:
 * closed documents that are gone, a whole layout that ended, and enough bytes dropped by the
 * caches.
 */
#include "quarvel/application/ClosedDocuments.h"

#include <algorithm>

namespace quarvel::app {

bool ClosedDocuments::follow(std::span<document::DocumentHandle const> open)
{
    for (auto const& weak : m_last) {
        auto handle = weak.lock();
        // Freed since the last call, so it never needs to wait in m_closing.
        if (handle.is_null())
            m_freed = true;
        else if (std::find(open.begin(), open.end(), handle) == open.end())
            m_closing.push_back(weak);
    }
    std::erase_if(m_closing, [&](document::WeakDocumentHandle const& weak) {
        if (!weak.lock().is_null())
            return false;
        m_freed = true;
        return true;
    });
    m_last.clear();
    for (auto const& handle : open)
        m_last.push_back(handle.weak());
    // m_freed outlives the call: if one closed document is freed now and another is held for five
    // more frames, one request goes out at the end.
    if (!m_freed || !m_closing.empty())
        return false;
    m_freed = false;
    m_giver.give_back();
    return true;
}

bool ClosedDocuments::layout_step(document::DocumentHandle const& handle, bool began, bool ended)
{
    std::erase_if(m_laying_out, [](document::WeakDocumentHandle const& weak) { return weak.lock().is_null(); });
    auto same = std::find_if(m_laying_out.begin(), m_laying_out.end(), [&](document::WeakDocumentHandle const& weak) { return weak.lock() == handle; });
    bool const under_way = same != m_laying_out.end();
    if (!ended) {
        if (began && !under_way)
            m_laying_out.push_back(handle.weak());
        return false;
    }
    // A step that ends without a whole layout begun, now or earlier, gives nothing back.
    if (!began && !under_way)
        return false;
    if (under_way)
        m_laying_out.erase(same);
    m_giver.give_back();
    return true;
}

bool ClosedDocuments::freed(size_t bytes, rendering::MonotonicTime now)
{
    if (bytes > 0) {
        m_freed_bytes += bytes;
        m_last_freed = now;
    }
    // 3 MiB and then 6 MiB pass the 8 MiB mark; with no page passed, the request still waits until
    // 500 ms after the second.
    if (m_freed_bytes < freed_worth_giving_back || (m_pages_passed == 0 && now - m_last_freed < freed_settles_for))
        return false;
    m_freed_bytes = 0;
    m_pages_passed = 0;
    m_giver.give_back();
    return true;
}

std::optional<rendering::MonotonicTime> ClosedDocuments::next_give_back() const
{
    if (m_freed_bytes < freed_worth_giving_back)
        return std::nullopt;
    return m_last_freed + freed_settles_for;
}

}
