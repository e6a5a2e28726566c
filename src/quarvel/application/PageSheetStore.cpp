#include "quarvel/application/PageSheetStore.h"

#include "quarvel/FrameHost.h"

namespace quarvel::app {

void PageSheetStore::begin_frame(FrameHost& host, rendering::MonotonicTime now)
{
    m_host = &host;
    m_shelf.begin_frame(now);
}

void PageSheetStore::release_unshown(FrameHost& host, rendering::MonotonicTime now)
{
    m_shelf.release_unshown(host, now, [](auto const&, auto const& entry) { return entry.item.content.expired(); }, [](auto const&, auto const&) {});
}

std::optional<annotator::TextureHandle> PageSheetStore::find(annotator::PageSheetKey const& key)
{
    auto* entry = m_shelf.show(key);
    if (!entry)
        return std::nullopt;
    // Another page may have come where the old one was.
    if (entry->item.content.expired()) {
        if (m_host)
            m_shelf.erase(*m_host, key);
        return std::nullopt;
    }
    return annotator::TextureHandle(reinterpret_cast<uintptr_t>(entry->texture));
}

std::optional<annotator::TextureHandle> PageSheetStore::paint(annotator::PageSheetKey const& key, std::weak_ptr<void const> content, uint32_t width, uint32_t height, ImDrawList const& list)
{
    if (!m_host)
        return std::nullopt;
    size_t const bytes = size_t(width) * height * 4;
    // Room is made first: sheets in view stay, and a sheet past what is left is not made.
    m_shelf.erase(*m_host, key);
    if (!m_shelf.make_room(*m_host, bytes, [](auto const&, auto const&) {}))
        return std::nullopt;
    void* texture = m_host->paint_into_texture(list, width, height, key.pixels_per_point);
    if (!texture)
        return std::nullopt;
    m_shelf.put(*m_host, key, texture, bytes, Watched { std::move(content) });
    ++m_painted;
    return annotator::TextureHandle(reinterpret_cast<uintptr_t>(texture));
}

}
