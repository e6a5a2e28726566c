#pragma once

#include "document/PdfData.h"
#include "platform/RgbaImage.h"
#include "quarvel/annotator/PdfCanvas.h"
#include "quarvel/application/TextureBudget.h"
#include "quarvel/application/TextureShelf.h"
#include "rendering/MonotonicTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarvel::app {

class FrameHost;

enum class DarkPages : uint8_t {
    No,
    Yes,
};

// A rendered page as an RGBA image; on dark pages each colour channel v becomes
// 255 - min(v, 229), so white paper shows as 26 and black ink as 255.
platform::RgbaImage page_image(document::PdfRaster const&, DarkPages);

// The textures of rendered PDF pages, by the name "{path}-{page}". The pages near the view
// count what their textures need in the byte budget (its own, or one shared with other page
// textures); past it the least recently shown textures out of view are freed, and so are
// those not shown for `texture_kept_unshown`; their pages are fetched again when they come
// near the view.
class PageTextures final : public annotator::PageImages {
public:
    static constexpr size_t default_budget = size_t(160) << 20;

    struct Evicted {
        std::string path;
        uint64_t page { 0 };
    };

    // A budget of its own that the views' needs do not change.
    explicit PageTextures(size_t budget = default_budget)
        : m_shelf(std::make_shared<TextureBudget>(TextureBudget::fixed(budget)))
    {
    }
    explicit PageTextures(std::shared_ptr<TextureBudget> budget)
        : m_shelf(std::move(budget))
    {
    }

    // A frame is drawn from now on; textures shown or made are shown at `now`.
    void begin_frame(rendering::MonotonicTime now) { m_shelf.begin_frame(now); }
    // After a frame is drawn: frees the textures out of view that are due to go (not shown for
    // `texture_kept_unshown`, or past the budget for `texture_kept_over_budget`) and gives
    // their pages.
    std::vector<Evicted> release_unshown(FrameHost&, rendering::MonotonicTime now);
    // When the next texture not shown is due to go; nothing without textures.
    std::optional<rendering::MonotonicTime> next_release() const { return m_shelf.next_release(); }

    static std::string name(std::string const& path, uint64_t page);

    // Makes the page's texture, freeing one of the same name; then frees the least recently
    // shown others out of view while the total passes the budget and gives their pages. Pages
    // in view are kept past the budget.
    std::vector<Evicted> put(FrameHost&, std::string const& path, uint64_t page, platform::RgbaImage const&);
    // The texture of a page, marked as shown now; null when it has none.
    void* show(std::string const& path, uint64_t page);
    annotator::TextureHandle page_texture(std::string const& path, uint64_t page) override { return annotator::TextureHandle(reinterpret_cast<uintptr_t>(show(path, page))); }
    void keep(std::string const& path, uint64_t page, float width, float height) override;
    // The bytes of the texture of a page `width` x `height` points large, rendered as the
    // loader renders it.
    static size_t texture_bytes(float width, float height);
    // Frees the textures of every document whose path is not in `open_paths`.
    void retain(FrameHost&, std::set<std::string, std::less<>> const& open_paths);
    void clear(FrameHost& host) { m_shelf.clear(host); }

    size_t size() const { return m_shelf.size(); }
    size_t bytes() const { return m_shelf.bytes(); }
    bool contains(std::string const& path, uint64_t page) const { return m_shelf.find(name(path, page)) != nullptr; }

private:
    TextureShelf<std::string, Evicted> m_shelf;
};

}
