/*
 * Paints document pages into textures and hands them out again while their content lives.
 * begin_frame comes first, since it sets the host that paint needs; find then looks for a finished
 * sheet, paint makes or updates one, and release_unshown clears up after drawing. A page that was
 * laid out again can take over the texture of its earlier sheet, with only the differing parts
 * painted.
 */
#include "quarvel/application/PageSheetStore.h"

#include "quarvel/FrameHost.h"

#include <imgui.h>
#include <utility>

namespace quarvel::app {

void PageSheetStore::begin_frame(FrameHost& host, rendering::MonotonicTime now)
{
    m_host = &host;
    m_shelf.begin_frame(now);
    // Clearing needs a host, so paint_anew only sets a flag, which is used up here once.
    if (std::exchange(m_paint_anew, false))
        m_shelf.clear(host);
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

namespace {

// The list as the frame it is painted as: `width` x `height` device pixels.
ImDrawData sheet_frame(ImDrawList const& list, ImDrawList** lists, uint32_t width, uint32_t height, float pixels_per_point)
{
    // ImGui wants a pointer that is not const. The result points into the caller's array, which
    // must outlive it.
    lists[0] = const_cast<ImDrawList*>(&list);
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.TotalVtxCount = list.VtxBuffer.Size;
    data.TotalIdxCount = list.IdxBuffer.Size;
    data.DisplayPos = ImVec2(0, 0);
    // ImGui measures in points: 1200 pixels at 2 pixels per point give a size of 600, and the
    // scale of 2 leads back to 1200.
    data.DisplaySize = ImVec2(float(width) / pixels_per_point, float(height) / pixels_per_point);
    data.FramebufferScale = ImVec2(pixels_per_point, pixels_per_point);
    return data;
}

// The same page in the same place, scale and colours: only what it shows may differ.
bool same_page(annotator::PageSheetKey const& a, annotator::PageSheetKey const& b)
{
    // Comparing whole keys with the content made equal also covers a field added to the key later.
    auto other = a;
    other.content = b.content;
    return other == b;
}

}

std::optional<annotator::TextureHandle> PageSheetStore::paint(annotator::PageSheetKey const& key, std::weak_ptr<void const> content, uint32_t width, uint32_t height, ImDrawList const& list)
{
    if (!m_host)
        return std::nullopt;
    ImDrawList* lists[1] {};
    ImDrawData const frame = sheet_frame(list, lists, width, height, key.pixels_per_point);
    // A page laid out again (an edit) is painted into its earlier sheet where the two differ.
    bool const in_parts = m_host->repaints_textures();
    auto const earlier = !in_parts ? std::nullopt : m_shelf.find_first([&](annotator::PageSheetKey const& other, auto const& entry) {
        return other.content != key.content && same_page(other, key) && entry.item.width == width && entry.item.height == height;
    });
    if (earlier) {
        // The texture is off the shelf from here on: it must either be put back under the new key
        // or be freed with its bytes counted, as happens below when repainting fails.
        auto entry = m_shelf.take(*earlier);
        auto parts = entry->item.shown.update(frame, {});
        if (m_host->repaint_texture(entry->texture, list, width, height, key.pixels_per_point, parts)) {
            for (auto const& part : parts)
                m_pixels_painted += uint64_t(part.width()) * uint64_t(part.height());
            m_shelf.erase(*m_host, key);
            m_shelf.put(*m_host, key, entry->texture, entry->bytes, Watched { std::move(content), width, height, std::move(entry->item.shown) });
            ++m_painted;
            ++m_painted_in_part;
            return annotator::TextureHandle(reinterpret_cast<uintptr_t>(entry->texture));
        }
        if (entry->texture)
            m_host->free_image(entry->texture);
        m_shelf.budget().freed += entry->bytes;
    }
    // Four bytes a pixel, so 1000 x 1400 takes 5,600,000 bytes. The cast comes first so that the
    // product is not computed in 32 bits.
    size_t const bytes = size_t(width) * height * 4;
    // Room is made first: sheets in view stay, and a sheet past what is left is not made.
    m_shelf.erase(*m_host, key);
    if (!m_shelf.make_room(*m_host, bytes, [](auto const&, auto const&) {}))
        return std::nullopt;
    void* texture = m_host->paint_into_texture(list, width, height, key.pixels_per_point);
    if (!texture)
        return std::nullopt;
    Watched watched { std::move(content), width, height, {} };
    // Records what the fresh sheet shows, which is what a later paint compares its frame with.
    if (in_parts)
        (void)watched.shown.update(frame, {});
    m_shelf.put(*m_host, key, texture, bytes, std::move(watched));
    m_pixels_painted += uint64_t(width) * height;
    ++m_painted;
    return annotator::TextureHandle(reinterpret_cast<uintptr_t>(texture));
}

}
