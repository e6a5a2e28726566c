#pragma once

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

// The painted pages of the documents shown, as textures of the frame's host. Past the byte
// budget (its own, or one shared with other page textures) the sheets shown least recently
// go, never those of the frame being drawn; a sheet whose page content is gone (a layout
// changed the page) goes in the next release, and any sheet at the latest
// `texture_kept_unshown` after it was last shown.
class PageSheetStore final : public annotator::PageSheets {
public:
    static constexpr size_t default_budget = size_t(96) << 20;

    explicit PageSheetStore(size_t budget = default_budget)
        : m_shelf(std::make_shared<TextureBudget>(TextureBudget { budget }))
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
    // Frees the sheets not shown since `texture_kept_unshown` before `now`, and those whose
    // page content is gone.
    void release_unshown(FrameHost&, rendering::MonotonicTime now);
    // When the next sheet not shown is due to go; nothing without sheets.
    std::optional<rendering::MonotonicTime> next_release() const { return m_shelf.next_release(); }
    std::optional<annotator::TextureHandle> find(annotator::PageSheetKey const&) override;
    std::optional<annotator::TextureHandle> paint(annotator::PageSheetKey const&, std::weak_ptr<void const> content, uint32_t width, uint32_t height, ImDrawList const& list) override;
    // Frees the sheets of documents not in `open` (their addresses).
    template<typename Contains>
    void retain(FrameHost& host, Contains const& open)
    {
        m_shelf.release_if(host, [&](annotator::PageSheetKey const& key, auto const&) { return !open(key.document); }, [](auto const&, auto const&) {});
    }
    void clear(FrameHost& host) { m_shelf.clear(host); }

    size_t size() const { return m_shelf.size(); }
    size_t bytes() const { return m_shelf.bytes(); }
    // Sheets painted since the store was made.
    uint64_t painted() const { return m_painted; }

private:
    struct Watched {
        std::weak_ptr<void const> content;
    };

    TextureShelf<annotator::PageSheetKey, Watched> m_shelf;
    // The count of shows when this frame began: a sheet shown since is one of this frame.
    uint64_t m_frame_start { 0 };
    uint64_t m_painted { 0 };
    FrameHost* m_host { nullptr };
};

}
