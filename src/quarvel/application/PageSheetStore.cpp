#include "quarvel/application/PageSheetStore.h"

#include "quarvel/FrameHost.h"

#include <algorithm>

namespace quarvel::app {

void PageSheetStore::begin_frame(FrameHost& host, rendering::MonotonicTime now)
{
    m_host = &host;
    m_now = now;
    ++m_frame;
}

void PageSheetStore::release_unshown(FrameHost& host, rendering::MonotonicTime now)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (now - entry->second.shown_at >= texture_kept_unshown)
            entry = free(host, entry);
        else
            ++entry;
    }
}

std::optional<rendering::MonotonicTime> PageSheetStore::next_release() const
{
    std::optional<rendering::MonotonicTime> next;
    for (auto const& [key, entry] : m_entries) {
        auto const due = entry.shown_at + texture_kept_unshown;
        if (!next || due < *next)
            next = due;
    }
    return next;
}

std::optional<annotator::TextureHandle> PageSheetStore::find(annotator::PageSheetKey const& key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    found->second.shown = m_frame;
    found->second.shown_at = m_now;
    return annotator::TextureHandle(reinterpret_cast<uintptr_t>(found->second.texture));
}

std::optional<annotator::TextureHandle> PageSheetStore::paint(annotator::PageSheetKey const& key, uint32_t width, uint32_t height, ImDrawList const& list)
{
    if (!m_host)
        return std::nullopt;
    size_t const bytes = size_t(width) * height * 4;
    // Room is made first: sheets of this frame stay, and a sheet past what is left is not made.
    while (m_budget->used + bytes > m_budget->limit) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [](auto const& a, auto const& b) { return a.second.shown < b.second.shown; });
        if (oldest == m_entries.end() || oldest->second.shown == m_frame)
            return std::nullopt;
        free(*m_host, oldest);
    }
    void* texture = m_host->paint_into_texture(list, width, height, key.pixels_per_point);
    if (!texture)
        return std::nullopt;
    if (auto same = m_entries.find(key); same != m_entries.end())
        free(*m_host, same);
    m_entries.emplace(key, Entry { texture, bytes, m_frame, m_now });
    m_bytes += bytes;
    m_budget->used += bytes;
    ++m_painted;
    return annotator::TextureHandle(reinterpret_cast<uintptr_t>(texture));
}

PageSheetStore::Entries::iterator PageSheetStore::free(FrameHost& host, Entries::iterator entry)
{
    host.free_image(entry->second.texture);
    m_bytes -= entry->second.bytes;
    m_budget->used -= entry->second.bytes;
    return m_entries.erase(entry);
}

void PageSheetStore::clear(FrameHost& host)
{
    while (!m_entries.empty())
        free(host, m_entries.begin());
}

}
