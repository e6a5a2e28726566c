#pragma once

#include "document/OpenDocument.h"
#include "rendering/MonotonicTime.h"
#include "stdx/Allocator.h"

#include <optional>

#include <span>
#include <vector>

namespace quarvel::app {

// Follows the open documents from frame to frame: once every document that closed is freed
// (no worker holds it any more), the memory that lies free goes back to the system, on a
// thread of its own.
class ClosedDocuments {
public:
    // Once a frame with the documents open now; true when memory was asked to go back.
    bool follow(std::span<document::DocumentHandle const> open);
    // Waits until the memory asked to go back so far has gone, or the deadline passes.
    bool wait_until_given_back(std::chrono::steady_clock::time_point deadline) const { return m_giver.wait_until_given_back(deadline); }
    uint64_t give_backs_asked() const { return m_giver.asked(); }
    // Closed documents that something still holds.
    bool waiting() const { return !m_closing.empty(); }
    // A layout step of a document: `began` when it started a whole layout (from nothing),
    // `ended` when the document is laid out after it. A whole layout that ends gives back
    // the memory its passes left free, on the same thread; true when it was asked to.
    bool layout_step(document::DocumentHandle const&, bool began, bool ended);

    // The view's caches let `bytes` go at `now` (rendered pages, row meshes, page textures
    // that paging left behind). Once `freed_worth_giving_back` have gone, the memory goes back
    // on the giver's thread: at once while the view moves (a page was passed since the last
    // time), else once nothing more went for `freed_settles_for` (typing that paints its page
    // again walks no heap); true when it was asked to. Call with no bytes to look again.
    bool freed(size_t bytes, rendering::MonotonicTime now);
    // The view moved past `pages` pages, whose rendered blocks and items went.
    void passed(size_t pages) { m_pages_passed += pages; }
    // When freed memory is next due to go back, for a window that sleeps.
    std::optional<rendering::MonotonicTime> next_give_back() const;
    static constexpr size_t freed_worth_giving_back = size_t(8) << 20;
    static constexpr std::chrono::milliseconds freed_settles_for { 500 };

private:
    std::vector<document::WeakDocumentHandle> m_laying_out;
    std::vector<document::WeakDocumentHandle> m_last;
    std::vector<document::WeakDocumentHandle> m_closing;
    bool m_freed { false };
    size_t m_freed_bytes { 0 };
    size_t m_pages_passed { 0 };
    rendering::MonotonicTime m_last_freed {};
    stdx::MemoryGiver m_giver;
};

}
