#pragma once

#include "rendering/typesetting/LayoutNode.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quarvel::rendering {

// The items of a long paragraph not yet handed to a page, lent to it a window at a time: a
// page's split then moves what the window holds past its cut, never the rest of the paragraph,
// and paginating a paragraph over many pages moves each item a few times in all. A paragraph
// of few items is left whole.
class LineFeed {
public:
    // Paragraphs of more items lend them a window at a time.
    static constexpr size_t long_paragraph_items = 256;

    // Takes the items of `paragraph` (when it has many), leaving it the first window of them.
    void restart(ShapedParagraph& paragraph);
    // Lends `paragraph`, which holds no items, copies of `source`'s a window at a time: the
    // shaped paragraph is never copied whole while its pages take it.
    void restart_from(ShapedParagraph& paragraph, std::span<LayoutNode const> source);
    // Whether items are left past the paragraph's window.
    bool has_more() const { return m_next < total(); }
    // Lends the paragraph as many more items as its window holds (at least a window's worth).
    void widen(ShapedParagraph& paragraph);
    // Lends the paragraph every item left.
    void gather(ShapedParagraph& paragraph);
    // Forgets the items left: the paragraph's rest was laid out again whole.
    void drop();

private:
    void lend(ShapedParagraph& paragraph, size_t count);
    size_t total() const { return m_source.empty() ? m_items.size() : m_source.size(); }

    std::vector<LayoutNode> m_items;
    // The items lent as copies, when not held.
    std::span<LayoutNode const> m_source;
    size_t m_next { 0 };
};

// The layout nodes that paragraph splits and line feeds have moved from one list to another
// since the process started: the work of paginating paragraphs, linear in their lengths.
uint64_t paragraph_items_moved();
void count_paragraph_items_moved(uint64_t count);

}
