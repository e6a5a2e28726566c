#pragma once

#include "rendering/Geometry.h"
#include "rendering/typesetting/PackedLayout.h"
#include "rendering/typesetting/PageLayout.h"
#include "rendering/typesetting/PageRenderer.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace quarvel::rendering {

// A page of the canvas: what every page keeps (its place and section), and its blocks and
// glyphs, rendered from its paginated page the first time they are asked for and kept until
// released. A page made from a given layout (tests) keeps it for its life; one made packed
// (a PDF's text) keeps the packed bytes and unpacks them as a paginated page renders.
// Safe to read from several threads; rendering happens once, under the page's lock, from the
// paginated page it shares with the paginated stage, which nothing changes.
class RenderedPage {
public:
    explicit RenderedPage(PageLayout layout);
    // A page kept packed (a PDF page's text): unpacked when its blocks are asked for, and let go
    // again on `release`, as a paginated page's are. With `rendered` the layout is kept
    // unpacked too until then (a page about to be read). A layout that cannot be packed is
    // kept as it is.
    struct Packed {
        bool rendered { false };
    };
    RenderedPage(PageLayout layout, Packed);
    // The page `source` moved by `offset` (its place on the canvas).
    RenderedPage(std::shared_ptr<PaginatedPage const> source, Vec2 offset);
    RenderedPage(RenderedPage const&) = delete;
    RenderedPage& operator=(RenderedPage const&) = delete;

    // Its place on the canvas, its section, and whether it is the first page its section opened.
    Rect const page_rect;
    uint64_t const section_index;
    bool const section_first;

    // The blocks and glyphs, rendered now when they are not kept; kept from then on. What they
    // hold stays in place until the page is released.
    std::shared_ptr<PageLayout const> layout() const;
    // The same without keeping them: the kept ones, else rendered for the caller alone (a walk
    // over every page holds one at a time).
    std::shared_ptr<PageLayout const> transient_layout() const;
    // The same for walks that read only the page's text: the kept blocks, else rendered for the
    // caller alone with `RenderedGlyphs::TextOnly`, no line laid out again.
    std::shared_ptr<PageLayout const> text_layout() const;
    // Whether the blocks are kept.
    bool is_rendered() const;
    // Lets the kept blocks go, to be rendered again when asked for; a page of a given layout
    // keeps it. Whether anything went.
    bool release() const;
    // Whether `release` may let the blocks go: rendered from a paginated page, or packed.
    bool is_releasable() const { return m_source || m_packed; }
    // Whether the blocks were asked for since the last call.
    bool take_used() const { return m_used.exchange(false, std::memory_order_relaxed); }
    // The paginated page it is rendered from.
    PaginatedPage const* source() const { return m_source.get(); }
    std::shared_ptr<PaginatedPage const> const& shared_source() const { return m_source; }

private:
    std::shared_ptr<PageLayout const> render(RenderedGlyphs = RenderedGlyphs::Placed) const;

    Vec2 m_offset {};
    std::shared_ptr<PaginatedPage const> m_source;
    std::optional<PackedLayout> m_packed;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<PageLayout const> m_layout;
    mutable std::atomic<bool> m_used { false };
};

}
