#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarvel::app {

// The bytes that the page textures of every kind (pictures of PDF pages, painted pages of
// documents) take together, and how many they may take: what the pages in view of the views
// drawn need at their zoom, density and size, with a margin of pages on either side. The views
// count their pages as they are drawn; the count of the last frame drawn is the limit of the
// next, and a frame's own count raises it while the frame is drawn. Each store frees its own
// least recently shown to stay within it, never a texture in view.
class TextureBudget {
public:
    TextureBudget() = default;
    // A limit that the views' counts do not change.
    static TextureBudget fixed(size_t limit)
    {
        TextureBudget budget;
        budget.m_fixed = limit;
        return budget;
    }

    // The views of a frame are drawn from now on: what they need is counted afresh.
    void begin_frame() { m_needed = 0; }
    // A page in view, or near it, needs `bytes` of texture.
    void need(size_t bytes) { m_needed += bytes; }
    // What the frame's views needed is the limit until the next frame is drawn.
    void end_frame() { m_limit = m_needed; }

    size_t limit() const { return m_fixed ? *m_fixed : std::max(m_limit, m_needed); }
    bool over() const { return used > limit(); }

    // What the stores hold now, and what they have freed since the budget was made.
    size_t used { 0 };
    uint64_t freed { 0 };

private:
    std::optional<size_t> m_fixed;
    size_t m_limit { 0 };
    size_t m_needed { 0 };
};

// A page texture not shown for this long is freed, whatever room is left.
inline constexpr std::chrono::seconds texture_kept_unshown { 20 };
// Past the budget (the window or the zoom made smaller, a view closed), a texture out of view
// goes this long after it was last shown.
inline constexpr std::chrono::seconds texture_kept_over_budget { 1 };

}
