#include "rendering/typesetting/LineFeed.h"

#include <algorithm>
#include <atomic>

namespace quarvel::rendering {

namespace {

std::atomic<uint64_t> g_items_moved { 0 };

// A window starts at this many items and doubles while a page takes all it holds.
constexpr size_t first_window = 16;

}

uint64_t paragraph_items_moved()
{
    return g_items_moved.load(std::memory_order_relaxed);
}

void count_paragraph_items_moved(uint64_t count)
{
    g_items_moved.fetch_add(count, std::memory_order_relaxed);
}

void LineFeed::restart(ShapedParagraph& paragraph)
{
    m_items.clear();
    m_source = {};
    m_next = 0;
    if (paragraph.items.size() <= long_paragraph_items)
        return;
    m_items = paragraph.items.take_all();
    lend(paragraph, first_window);
}

void LineFeed::restart_from(ShapedParagraph& paragraph, std::span<LayoutNode const> source)
{
    m_items.clear();
    m_source = source;
    m_next = 0;
    paragraph.items.clear();
    lend(paragraph, first_window);
}

void LineFeed::widen(ShapedParagraph& paragraph)
{
    lend(paragraph, std::max(first_window, paragraph.items.size()));
}

void LineFeed::gather(ShapedParagraph& paragraph)
{
    lend(paragraph, total() - m_next);
}

void LineFeed::drop()
{
    m_items.clear();
    m_items.shrink_to_fit();
    m_source = {};
    m_next = 0;
}

void LineFeed::lend(ShapedParagraph& paragraph, size_t count)
{
    count = std::min(count, total() - m_next);
    if (count == 0)
        return;
    paragraph.items.reserve(paragraph.items.size() + count);
    for (size_t i = m_next; i < m_next + count; ++i)
        paragraph.items.push_back(m_source.empty() ? std::move(m_items[i]) : m_source[i].clone());
    paragraph.forget_measures();
    m_next += count;
    count_paragraph_items_moved(count);
    if (m_next == total()) {
        drop();
        return;
    }
    if (!m_source.empty())
        return;
    // The items lent leave empty places behind: once they are as many as the items left, the
    // rest moves to the front (each item moves so at most once more on average).
    size_t const left = m_items.size() - m_next;
    if (m_next >= left && m_next >= first_window) {
        std::vector<LayoutNode> rest;
        rest.reserve(left);
        for (size_t i = m_next; i < m_items.size(); ++i)
            rest.push_back(std::move(m_items[i]));
        m_items = std::move(rest);
        m_next = 0;
        count_paragraph_items_moved(left);
    }
}

}
