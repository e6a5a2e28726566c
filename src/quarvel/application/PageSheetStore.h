#pragma once

#include "platform/FrameDamage.h"
#include "quarvel/annotator/PageSheets.h"
#include "quarvel/application/TextureBudget.h"
#include "quarvel/application/TextureShelf.h"
#include "rendering/MonotonicTime.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace quarvel::app {

class FrameHost;

// The painted pages of the documents shown, as textures of the frame's host. The pages near
// the view count what their sheets need in the byte budget (its own, or one shared with other
// page textures); past it the sheets shown least recently go, never those in view; a sheet
// whose page content is gone (a layout changed the page) goes in the next release, and any
// sheet out of view at the latest `texture_kept_unshown` after it was last shown.
class PageSheetStore final : public annotator::PageSheets {
public:
    static constexpr size_t default_budget = size_t(96) << 20;

    // A budget of its own that the views' needs do not change.
    explicit PageSheetStore(size_t budget = default_budget)
        : m_shelf(std::make_shared<TextureBudget>(TextureBudget::fixed(budget)))
    {
    }
    explicit PageSheetStore(std::shared_ptr<TextureBudget> budget)
        : m_shelf(std::move(budget))
    {
    }
    ~PageSheetStore() override = default;
    PageSheetStore(PageSheetStore const&) = delete;
    PageSheetStore& operator=(PageSheetStore const&) = delete;

    // Sheets are made by `host` in the frames from now on; this frame is drawn at `now`.
    void begin_frame(FrameHost& host, rendering::MonotonicTime now);
    // After a frame is drawn: frees the sheets whose page content is gone, and those out of
    // view that are due to go (not shown for `texture_kept_unshown`, or past the budget for
    // `texture_kept_over_budget`).
    void release_unshown(FrameHost&, rendering::MonotonicTime now);
    // When the next sheet not shown is due to go; nothing without sheets.
    std::optional<rendering::MonotonicTime> next_release() const { return m_shelf.next_release(); }
    std::optional<annotator::TextureHandle> find(annotator::PageSheetKey const&) override;
    std::optional<annotator::TextureHandle> paint(annotator::PageSheetKey const&, std::weak_ptr<void const> content, uint32_t width, uint32_t height, ImDrawList const& list) override;
    void need(uint32_t width, uint32_t height) override { m_shelf.budget().need(size_t(width) * height * 4); }
    // Frees the sheets of documents not in `open` (their addresses).
    template<typename Contains>
    void retain(FrameHost& host, Contains const& open)
    {
        m_shelf.release_if(host, [&](annotator::PageSheetKey const& key, auto const&) { return !open(key.document); }, [](auto const&, auto const&) {});
    }
    void clear(FrameHost& host) { m_shelf.clear(host); }
    // The next frame paints every sheet anew, whole.
    void paint_anew() { m_paint_anew = true; }

    size_t size() const { return m_shelf.size(); }
    size_t bytes() const { return m_shelf.bytes(); }
    // Sheets shown in the last frame begun.
    size_t on_screen() const { return m_shelf.on_screen_count(); }
    // Sheets painted since the store was made, and of those, how many were painted again in
    // the texture of the page's earlier sheet, only where they differ.
    uint64_t painted() const { return m_painted; }
    uint64_t painted_in_part() const { return m_painted_in_part; }
    // The device pixels painted into sheets since the store was made.
    uint64_t pixels_painted() const { return m_pixels_painted; }

private:
    struct Watched {
        std::weak_ptr<void const> content;
        uint32_t width { 0 };
        uint32_t height { 0 };
        // What the sheet shows, tile by tile, for painting it again where a new page differs.
        platform::FrameDamage shown;
    };

    TextureShelf<annotator::PageSheetKey, Watched> m_shelf;
    uint64_t m_painted { 0 };
    uint64_t m_painted_in_part { 0 };
    uint64_t m_pixels_painted { 0 };
    FrameHost* m_host { nullptr };
    bool m_paint_anew { false };
};

}
