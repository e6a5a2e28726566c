#include "cursor/Canvas.h"

#include "rendering/shaping/ShapingThreads.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/LineEntries.h"
#include "rendering/typesetting/PaginatedPage.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <type_traits>
#include <unordered_set>

namespace quarvel::cursor {

namespace {

using rendering::is_entry_kind;
using rendering::line_glyphs;
using rendering::LineGlyphs;
using rendering::row_line_glyphs;

// The build grows and shrinks a template's depth without clearing the entry it leaves, so that
// a container resumed on the next page continues its index; item cursors are cleared above
// their depth (add_line).
bool grow(Cursor& cursor)
{
    if (cursor.path.depth + 1u >= max_path_depth)
        return false;
    ++cursor.path.depth;
    return true;
}

void shrink(Cursor& cursor)
{
    --cursor.path.depth;
}

// Asks for the memory lying apart that a walk reads: a span's cache lines (the first 4 KiB).
void prefetch_span(void const* data, size_t bytes)
{
    auto const* at = static_cast<char const*>(data);
    for (size_t offset = 0; offset < std::min<size_t>(bytes, 4096); offset += 64)
        __builtin_prefetch(at + offset);
}

}

bool Canvas::same_paragraph(Cursor const& a, Cursor const& b)
{
    return a.path == b.path && a.section_i == b.section_i && a.container == b.container;
}

Canvas& Canvas::operator=(Canvas&& other) noexcept
{
    if (this == &other)
        return *this;
    m_page_items = std::move(other.m_page_items);
    m_items_aside = std::move(other.m_items_aside);
    m_pages = std::move(other.m_pages);
    m_laid_out_at = other.m_laid_out_at;
    m_first_item = std::move(other.m_first_item);
    m_first_glyph = std::move(other.m_first_glyph);
    m_body_advances_before = std::move(other.m_body_advances_before);
    m_shown = other.m_shown;
    m_built = std::exchange(other.m_built, false);
    m_reused_pages = other.m_reused_pages;
    m_released_pages = other.m_released_pages;
    m_scale = other.m_scale;
    m_offset = other.m_offset;
    return *this;
}

void Canvas::clear_pages()
{
    m_pages.clear();
}

void Canvas::let_pages_go()
{
    m_pages.clear();
    if (!m_built || m_page_items.empty())
        return;
    m_items_aside.reserve(m_page_items.size());
    for (auto& page : m_page_items) {
        std::weak_ptr<rendering::RenderedPage const> named = page.page;
        page.page.reset();
        m_items_aside.emplace_back(std::move(named), std::move(page));
    }
    m_page_items.clear();
    sum_counts();
}

std::vector<Canvas::PageItems> Canvas::take_previous_items()
{
    if (m_items_aside.empty())
        return std::move(m_page_items);
    std::vector<PageItems> previous;
    previous.reserve(m_items_aside.size());
    for (auto& [named, page] : m_items_aside) {
        page.page = named.lock();
        previous.push_back(std::move(page));
    }
    m_items_aside.clear();
    return previous;
}

void Canvas::forget()
{
    m_page_items.clear();
    m_items_aside.clear();
    m_pages.clear();
    m_first_item.clear();
    m_first_glyph.clear();
    m_body_advances_before.clear();
    m_built = false;
    m_reused_pages = 0;
}

void Canvas::set_pages(std::vector<SharedPage> pages, rendering::MonotonicTime laid_out_at)
{
    // A page laid out again lets its rendered blocks go at once (its sheet may keep the page).
    std::unordered_set<rendering::RenderedPage const*> kept;
    kept.reserve(pages.size());
    for (auto const& page : pages)
        kept.insert(page.get());
    for (auto const& page : m_pages) {
        if (page && !kept.contains(page.get()))
            page->release();
    }
    m_pages = std::move(pages);
    m_laid_out_at = laid_out_at;
}

void Canvas::replace_page(size_t index, SharedPage page, rendering::MonotonicTime laid_out_at)
{
    auto& held = m_pages[index];
    if (held && held != page)
        held->release();
    held = std::move(page);
    m_laid_out_at = laid_out_at;
}

void Canvas::rebuild_items()
{
    std::vector<PageItems> previous_pages = take_previous_items();
    m_page_items.clear();
    m_page_items.reserve(m_pages.size());
    m_reused_pages = 0;
    size_t const old_count = m_built ? previous_pages.size() : 0;
    size_t const new_count = m_pages.size();
    // The pages as they were at the start and at the end are taken over with their items;
    // those between are counted again.
    size_t prefix = 0;
    while (prefix < old_count && prefix < new_count && previous_pages[prefix].page == m_pages[prefix])
        ++prefix;
    // Headers and footers are named by their page's number: only pages at the same number are
    // taken over at the end.
    size_t suffix = new_count;
    while (old_count == new_count && suffix > prefix && previous_pages[suffix - 1].page == m_pages[suffix - 1])
        --suffix;

    // The items of the pages between are not read again: they go before the new ones are
    // counted.
    size_t const read_from = old_count == new_count ? suffix : old_count;
    for (size_t i = prefix; i < std::min(read_from, old_count); ++i)
        previous_pages[i] = PageItems {};
    for (size_t i = 0; i < prefix; ++i)
        m_page_items.push_back(std::move(previous_pages[i]));
    std::shared_ptr<BuildState const> state = prefix > 0 ? m_page_items.back().end : initial_state();
    // What the count reads of each page's blocks is copied ahead into one array a page, a
    // batch at a time, many on several threads (what a page's count carries over from the
    // pages before it is not needed for that): read from the paginated nodes of a page not
    // rendered, as rendering its text would give it, else from its blocks; the few an edit
    // laid out again are about to be read, and are rendered and kept.
    bool const keep_rendered = suffix - prefix <= kept_rendered_up_to;
    // A batch whose pages are all read from their nodes holds no page's blocks: it is larger.
    constexpr size_t batch = 64;
    constexpr size_t batch_of_nodes = 256;
    // Fewer pages than this are rendered sooner than threads start.
    constexpr size_t parallel_from = 32;
    struct Batch {
        size_t from { 0 };
        size_t to { 0 };
        size_t scan_end { 0 };
        std::vector<std::shared_ptr<PageLayout const>> layouts;
        std::vector<FlatPage> flat;
    };
    auto reads_nodes = [&](SharedPage const& page) { return !keep_rendered && page->source() && !page->is_rendered(); };
    auto render_batch = [&](size_t from, size_t threads_at_most) {
        Batch rendered;
        rendered.from = from;
        size_t const nodes_end = std::min(new_count, from + batch_of_nodes);
        bool const all_nodes = std::all_of(m_pages.begin() + std::ptrdiff_t(from), m_pages.begin() + std::ptrdiff_t(nodes_end), reads_nodes);
        rendered.to = all_nodes ? nodes_end : std::min(new_count, from + batch);
        rendered.scan_end = std::max(from, std::min(rendered.to, suffix));
        rendered.layouts.resize(rendered.to - from);
        rendered.flat.resize(rendered.scan_end - from);
        size_t const threads = rendered.flat.size() >= parallel_from ? std::max<size_t>(1, std::min(threads_at_most, rendering::shaping_threads(0))) : 1;
        rendering::for_each_index_in_parallel(rendered.flat.size(), threads, [&](size_t k, size_t) {
            auto const& page = m_pages[from + k];
            // A page not kept rendered is read from its paginated nodes.
            if (reads_nodes(page)) {
                rendered.flat[k] = flat_page(*page->source());
                if (rendered.flat[k].complete)
                    return;
            }
            rendered.layouts[k] = keep_rendered ? page->layout() : page->text_layout();
            rendered.flat[k] = flat_page(*rendered.layouts[k]);
        });
        return rendered;
    };
    // While this thread counts a batch (a page's count follows from the pages before it), the
    // next one is rendered on as many threads: counting a page takes a fraction of rendering
    // it, and this thread mostly waits.
    size_t taken_from = new_count;
    std::optional<Batch> current;
    if (prefix < new_count)
        current = render_batch(prefix, SIZE_MAX);
    while (current && taken_from == new_count) {
        std::optional<Batch> next;
        std::exception_ptr failure;
        std::jthread ahead;
        // Pages from `suffix` on are rendered only when the count reaches them: a batch of
        // those alone is not rendered ahead (typing, where the count stops at the first page
        // that starts as before).
        if (current->to < std::min(new_count, suffix)) {
            ahead = std::jthread([&, from = current->to] {
                try {
                    next = render_batch(from, rendering::shaping_threads(0));
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        }
        for (size_t i = current->from; i < current->to; ++i) {
            if (i >= suffix && same_state(previous_pages[i].start, state)) {
                taken_from = i;
                break;
            }
            size_t const k = i - current->from;
            auto const layout = std::move(current->layouts[k]);
            m_page_items.push_back(count_page(i, layout.get(), state, i < current->scan_end ? &current->flat[k] : nullptr));
            if (i < current->scan_end)
                current->flat[k] = {};
        }
        size_t const counted_to = current->to;
        current.reset();
        if (ahead.joinable())
            ahead.join();
        if (failure)
            std::rethrow_exception(failure);
        // The count went past `suffix` without meeting a page that starts as before: the next
        // batch is rendered now.
        if (!next && taken_from == new_count && counted_to < new_count)
            next = render_batch(counted_to, SIZE_MAX);
        current = std::move(next);
    }
    for (size_t i = taken_from; i < new_count; ++i)
        m_page_items.push_back(std::move(previous_pages[i]));
    m_reused_pages = prefix + (new_count - taken_from);
    sum_counts();
    m_built = true;
}

void Canvas::rebuild_changed_items()
{
    if (!recount_in_place())
        rebuild_items();
}

bool Canvas::recount_in_place()
{
    size_t const count = m_pages.size();
    if (!m_built || m_page_items.size() != count)
        return false;
    size_t const few = std::max(few_changed_pages, count / changed_share);
    size_t changed = 0;
    for (size_t i = 0; i < count && changed <= few; ++i)
        changed += m_page_items[i].page == m_pages[i] ? 0 : 1;
    if (changed > few)
        return false;
    // The pages a view or a query is about to read stay rendered.
    bool const keep_rendered = changed <= kept_rendered_up_to;
    size_t counted = 0;
    for (size_t i = 0; i < count;) {
        if (m_page_items[i].page == m_pages[i]) {
            ++i;
            continue;
        }
        std::shared_ptr<BuildState const> state = i > 0 ? m_page_items[i - 1].end : initial_state();
        // Counted again up to the first unchanged page that starts as it started before.
        for (; i < count && !(m_page_items[i].page == m_pages[i] && same_state(m_page_items[i].start, state)); ++i) {
            m_page_items[i] = count_page(i, keep_rendered ? m_pages[i]->layout().get() : nullptr, state, nullptr);
            ++counted;
        }
    }
    m_reused_pages = count - counted;
    if (counted > 0)
        sum_counts();
    return true;
}

Canvas::PageItems Canvas::count_page(size_t i, PageLayout const* layout, std::shared_ptr<BuildState const>& state, FlatPage const* flat) const
{
    static std::atomic<uint64_t> next_id { 0 };
    PageItems counted;
    counted.page = m_pages[i];
    counted.number = i + 1;
    counted.id = ++next_id;
    counted.start = state;
    counted.last_used = m_laid_out_at;
    BuildState running = *state;
    PageBuild const out { nullptr, nullptr, &counted.counts, nullptr };
    // A page not rendered is read from its nodes.
    FlatPage read;
    if (!layout && !(flat && flat->complete) && m_pages[i]->source() && !m_pages[i]->is_rendered()) {
        read = flat_page(*m_pages[i]->source());
        flat = &read;
    }
    if (flat && flat->complete) {
        build_page(*flat, counted.number, running, out);
    } else {
        auto const rendered = layout ? nullptr : m_pages[i]->text_layout();
        build_page(layout ? *layout : *rendered, counted.number, running, out);
    }
    // Counted once, read at each build of its items.
    counted.counts.lines.shrink_to_fit();
    // A page that leaves the state as it met it shares it.
    if (!(running == *state))
        state = std::make_shared<BuildState const>(std::move(running));
    counted.end = state;
    return counted;
}

bool Canvas::same_state(std::shared_ptr<BuildState const> const& a, std::shared_ptr<BuildState const> const& b)
{
    return a == b || (a && b && *a == *b);
}

std::shared_ptr<Canvas::BuildState const> const& Canvas::initial_state()
{
    static std::shared_ptr<BuildState const> const state = std::make_shared<BuildState const>();
    return state;
}

void Canvas::sum_counts()
{
    m_first_item.assign(m_page_items.size() + 1, 0);
    m_first_glyph.assign(m_page_items.size() + 1, 0);
    m_body_advances_before.assign(m_page_items.size() + 1, 0);
    for (size_t p = 0; p < m_page_items.size(); ++p) {
        m_first_item[p + 1] = m_first_item[p] + m_page_items[p].counts.items;
        m_first_glyph[p + 1] = m_first_glyph[p] + m_page_items[p].counts.glyphs;
        m_body_advances_before[p + 1] = m_body_advances_before[p] + m_page_items[p].counts.body_advances;
    }
}

namespace {

// Lazy builds of every canvas: rare, short and on one thread as a rule.
std::mutex& canvas_build_mutex()
{
    static std::mutex mutex;
    return mutex;
}

}

Canvas::BuiltItems const& Canvas::page_items(size_t p) const
{
    PageItems const& page = m_page_items[p];
    page.built.use();
    if (auto const* built = page.built.get())
        return *built;
    std::lock_guard lock(canvas_build_mutex());
    if (auto const* built = page.built.get())
        return *built;
    auto built = std::make_unique<BuiltItems>();
    built->layout = page.page->layout();
    built->items.reserve(page.counts.items);
    BuildState state = *page.start;
    std::span<LineEntries const> lines = page.counts.lines;
    build_page(*built->layout, page.number, state, PageBuild { &built->items, &built->glyph_memory, nullptr, &lines });
    built->glyphs_before.reserve(built->items.size());
    size_t glyphs = 0;
    for (auto const& item : built->items) {
        built->glyphs_before.push_back(glyphs);
        glyphs += item.glyphs.size();
    }
    // Built as counted: the same walk from the same state.
    assert(built->items.size() == page.counts.items && glyphs == page.counts.glyphs);
    auto const* result = built.get();
    page.built.set(std::move(built));
    return *result;
}

namespace {

// The items in order; a walk reads each one's glyphs, which lie apart: those of the items
// after it are asked for while it is read.
void visit_items(std::vector<CanvasItem> const& items, std::function<void(CanvasItem const&)> const& visit)
{
    constexpr size_t ahead = 2;
    for (size_t k = 0; k < items.size(); ++k) {
        if (k + ahead < items.size()) {
            auto const glyphs = items[k + ahead].glyphs;
            prefetch_span(glyphs.data(), glyphs.size_bytes());
        }
        visit(items[k]);
    }
}

}

void Canvas::for_each_item(std::function<void(CanvasItem const&)> const& visit, ItemGlyphs glyphs) const
{
    for (size_t p = 0; p < m_page_items.size(); ++p)
        for_each_item_of_page(p, visit, glyphs);
}

void Canvas::for_each_item_of_page(size_t p, std::function<void(CanvasItem const&)> const& visit, ItemGlyphs glyphs) const
{
    PageItems const& page = m_page_items[p];
    if (auto const* built = page.built.get()) {
        visit_items(built->items, visit);
        return;
    }
    auto const layout = glyphs == ItemGlyphs::TextOnly ? page.page->text_layout() : page.page->transient_layout();
    std::pmr::monotonic_buffer_resource glyph_memory;
    std::vector<CanvasItem> items;
    items.reserve(page.counts.items);
    BuildState state = *page.start;
    std::span<LineEntries const> lines = page.counts.lines;
    build_page(*layout, page.number, state, PageBuild { &items, &glyph_memory, nullptr, &lines });
    visit_items(items, visit);
}

size_t Canvas::built_pages() const
{
    return static_cast<size_t>(std::count_if(m_page_items.begin(), m_page_items.end(), [](PageItems const& page) { return page.built.get() != nullptr; }));
}

size_t Canvas::page_of_item(size_t i) const
{
    // The last page whose first item is at or before `i` and that holds items.
    auto const after = std::upper_bound(m_first_item.begin(), m_first_item.end() - 1, i);
    return static_cast<size_t>(after - m_first_item.begin()) - 1;
}

CanvasItem const& Canvas::item(size_t i) const
{
    assert(i < item_count());
    size_t const p = page_of_item(i);
    return page_items(p).items[i - m_first_item[p]];
}

size_t Canvas::glyphs_before(size_t item) const
{
    if (item >= item_count())
        return m_first_glyph.empty() ? 0 : m_first_glyph.back();
    size_t const p = page_of_item(item);
    return m_first_glyph[p] + page_items(p).glyphs_before[item - m_first_item[p]];
}

bool Canvas::page_shows(size_t p, Story const& story) const
{
    PageCounts const& counts = m_page_items[p].counts;
    if (story.kind == StoryKind::Body)
        return counts.has_body;
    return std::find(counts.stories.begin(), counts.stories.end(), story) != counts.stories.end();
}

bool Canvas::page_may_hold(size_t p, Cursor const& cursor) const
{
    PageCounts const& counts = m_page_items[p].counts;
    if (cursor.container.kind == StoryKind::Body)
        return counts.has_body && counts.body_first <= cursor.path.offsets[0] && cursor.path.offsets[0] <= counts.body_last;
    return page_shows(p, cursor.container);
}

namespace {

std::span<LayoutBlock const> children_of(LayoutBlock const& block)
{
    return block.children;
}

template<typename Block>
std::span<Block const> children_of(Block const& block)
{
    return block.children;
}

// What a block's walk reads first: its children, or a line's glyphs when it reads them (a
// build that takes over the count's lines does not).
void prefetch_children(LayoutBlock const& block, bool glyphs)
{
    if (!block.children.empty())
        prefetch_span(block.children.data(), block.children.size() * sizeof(LayoutBlock));
    if (glyphs && !block.glyphs.empty())
        prefetch_span(block.glyphs.data(), block.glyphs.size() * sizeof(LayoutGlyph));
}

// For the block after block `k`, the children of its first child; for the one after that,
// its own (read at the step before).
void prefetch_ahead(std::span<LayoutBlock const> blocks, size_t k, bool glyphs)
{
    if (k + 2 < blocks.size())
        prefetch_children(blocks[k + 2], glyphs);
    if (k + 1 < blocks.size() && !blocks[k + 1].children.empty())
        prefetch_children(blocks[k + 1].children.front(), glyphs);
}

template<typename Block>
void prefetch_ahead(std::span<Block const>, size_t, bool)
{
}

// What the build takes over of a line's count.
template<typename Entries>
void keep_line_entries(LineGlyphs const& glyphs, Entries& kept)
{
    bool const known = glyphs.first < Entries::first_limit && glyphs.end < Entries::end_limit;
    kept.known = known;
    kept.first = known ? static_cast<uint32_t>(glyphs.first) : 0u;
    kept.end = known ? static_cast<uint32_t>(glyphs.end) : 0u;
    kept.one_entry_each = glyphs.one_entry_each;
}

// Deeper blocks are counted where they lie.
constexpr size_t flat_depth = 64;

// Copies `list` into `out` side by side, then the children of each; the index of the first,
// or nothing when the blocks nest deeper than `flat_depth`.
template<typename FlatBlock>
std::optional<uint32_t> flatten(std::vector<LayoutBlock> const& list, std::vector<FlatBlock>& out, size_t depth)
{
    if (depth > flat_depth || out.size() + list.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    auto const first = static_cast<uint32_t>(out.size());
    out.resize(out.size() + list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        LayoutBlock const& block = list[k];
        FlatBlock& copy = out[first + k];
        copy.kind = block.kind;
        copy.is_split = block.is_split;
        copy.repeated = block.repeated;
        copy.block_id = block.block_id;
        copy.section_index = block.section_index;
        copy.comment_id = block.comment_id;
        if (block.kind == LayoutBlockKind::Line) {
            LineGlyphs const glyphs = line_glyphs(block.glyphs);
            copy.entries = static_cast<uint32_t>(glyphs.entries);
            keep_line_entries(glyphs, copy.line);
        }
    }
    for (size_t k = 0; k < list.size(); ++k) {
        LayoutBlock const& block = list[k];
        // A repeated header row is passed over whole.
        if (!block.has_children() || block.children.empty() || (block.kind == LayoutBlockKind::Container && block.repeated))
            continue;
        auto const children = flatten(block.children, out, depth + 1);
        if (!children)
            return std::nullopt;
        out[first + k].first_child = *children;
        out[first + k].child_count = static_cast<uint32_t>(block.children.size());
    }
    return first;
}

// What the children of a block copied from a page's nodes come from.
struct NodeChildren {
    enum class From : uint8_t {
        None,
        Nodes,
        Placed,
        Dormant,
    };
    From from { From::None };
    // The nodes (From::Nodes), the placed paragraph (From::Placed) or the dormant one.
    std::span<rendering::LayoutNode const> nodes;
    rendering::PlacedParagraph const* placed { nullptr };
    rendering::DormantParagraph const* dormant { nullptr };
};

// The blocks rendering a line gives, as `PageRenderer` renders it for a walk over the text: a
// line block unless it has no row, then the blocks of the objects in it.
template<typename FlatBlock>
void expand_line(rendering::ShapedLine const& line, std::vector<FlatBlock>& out, std::vector<NodeChildren>& children);

// The blocks rendering a node gives, in order, each with where its children come from.
template<typename FlatBlock>
void expand_node(rendering::LayoutNode const& node, std::vector<FlatBlock>& out, std::vector<NodeChildren>& children)
{
    using rendering::LayoutNodeKind;
    auto add = [&](LayoutBlockKind kind, NodeChildren source = {}) -> FlatBlock& {
        children.push_back(source);
        FlatBlock& block = out.emplace_back();
        block.kind = kind;
        return block;
    };
    switch (node.kind()) {
    case LayoutNodeKind::Paragraph: {
        auto const& paragraph = *node.as_paragraph();
        FlatBlock& block = add(LayoutBlockKind::Paragraph, { NodeChildren::From::Nodes, paragraph.items });
        block.block_id = paragraph.block_id;
        block.section_index = static_cast<uint32_t>(paragraph.section_index());
        block.is_split = paragraph.is_split;
        return;
    }
    case LayoutNodeKind::Line:
        expand_line(*node.as_line(), out, children);
        return;
    case LayoutNodeKind::Placed: {
        auto const& placed = *node.as_placed();
        FlatBlock& block = add(LayoutBlockKind::Paragraph, { NodeChildren::From::Placed, {}, &placed });
        block.block_id = placed.shaped->block_id;
        block.section_index = static_cast<uint32_t>(placed.shaped->section_index());
        return;
    }
    case LayoutNodeKind::Comment: {
        auto const& comment = *node.as_comment();
        // The start of a comment's range gives no block; its end does.
        if (comment.range_start && !comment.range_end)
            return;
        FlatBlock& block = add(LayoutBlockKind::Comment, { NodeChildren::From::Nodes, comment.blocks });
        block.comment_id = comment.comment_id;
        return;
    }
    case LayoutNodeKind::Container: {
        auto const& container = *node.as_container();
        FlatBlock& block = add(LayoutBlockKind::Container, { NodeChildren::From::Nodes, container.children });
        block.block_id = container.block_id;
        block.is_split = container.is_split;
        block.repeated = container.repeated;
        return;
    }
    case LayoutNodeKind::Image:
        add(LayoutBlockKind::Image);
        return;
    case LayoutNodeKind::Empty:
        add(LayoutBlockKind::Empty);
        return;
    case LayoutNodeKind::Dormant: {
        // Its line is read from its record.
        auto const& dormant = *node.as_dormant();
        FlatBlock& block = add(LayoutBlockKind::Paragraph, { NodeChildren::From::Dormant, {}, nullptr, &dormant });
        block.block_id = dormant.block_id;
        block.section_index = dormant.section_index();
        return;
    }
    }
}

template<typename FlatBlock>
void expand_line(rendering::ShapedLine const& line, std::vector<FlatBlock>& out, std::vector<NodeChildren>& children)
{
    auto const* text = line.row_text.get();
    if (!text || text->rows.empty())
        return;
    // A shed row is read by its characters, as a walk over the text renders it.
    LineGlyphs const glyphs = text->glyphs_shed ? row_line_glyphs(rendering::TextCache::shed_row_characters(*text), text->job.get())
                                                : row_line_glyphs(std::span<rendering::TextGlyph const>(text->rows.front().glyphs), text->job.get());
    children.push_back(NodeChildren {});
    FlatBlock& block = out.emplace_back();
    block.kind = LayoutBlockKind::Line;
    block.entries = static_cast<uint32_t>(glyphs.entries);
    keep_line_entries(glyphs, block.line);
    // The objects in the line follow it.
    for (auto const& object : line.objects())
        expand_node(object, out, children);
}

// Where the blocks of a list copied ahead stand in the page's array.
struct FlatRange {
    uint32_t first { 0 };
    uint32_t count { 0 };
};

// Copies the blocks that rendering `list` gives into `out` side by side, then the children of
// each, as `flatten` copies rendered blocks; `children` runs beside `out`.
template<typename FlatBlock>
std::optional<FlatRange> flatten_nodes(NodeChildren list, std::vector<FlatBlock>& out, std::vector<NodeChildren>& children, size_t depth)
{
    if (depth > flat_depth || out.size() >= std::numeric_limits<uint32_t>::max() / 2)
        return std::nullopt;
    auto const first = static_cast<uint32_t>(out.size());
    if (list.from == NodeChildren::From::Nodes) {
        for (auto const& node : list.nodes)
            expand_node(node, out, children);
    } else if (list.from == NodeChildren::From::Dormant) {
        // One line, each of its glyphs from `first` to `end` one entry.
        auto const text = list.dormant->text;
        children.push_back(NodeChildren {});
        FlatBlock& line = out.emplace_back();
        line.kind = LayoutBlockKind::Line;
        line.entries = static_cast<uint32_t>(text.entries());
        keep_line_entries(LineGlyphs { text.first, text.end, true, text.entries() }, line.line);
    } else if (list.from == NodeChildren::From::Placed) {
        // Lines and empty items only.
        list.placed->for_each_item([&](rendering::LayoutNode const& item, float) {
            if (auto const* line = item.as_line()) {
                expand_line(*line, out, children);
            } else {
                children.push_back(NodeChildren {});
                out.emplace_back().kind = LayoutBlockKind::Empty;
            }
        });
    }
    auto const end = static_cast<uint32_t>(out.size());
    for (uint32_t k = first; k < end; ++k) {
        NodeChildren const source = children[k];
        // A repeated header row is passed over whole.
        if (source.from == NodeChildren::From::None || (out[k].kind == LayoutBlockKind::Container && out[k].repeated))
            continue;
        auto const nested = flatten_nodes(source, out, children, depth + 1);
        if (!nested)
            return std::nullopt;
        out[k].first_child = nested->first;
        out[k].child_count = nested->count;
    }
    return FlatRange { first, end - first };
}

// The areas of a page copied ahead: each a range of the page's array, nothing where one did not
// copy (too deep), with the note each note area shows (nothing for a separator).
struct FlatAreas {
    std::optional<FlatRange> header;
    std::optional<FlatRange> body;
    std::optional<FlatRange> footer;
    std::vector<std::optional<FlatRange>> footnotes;
    std::vector<std::optional<int64_t>> footnote_ids;
    std::vector<std::optional<FlatRange>> endnotes;
    std::vector<std::optional<int64_t>> endnote_ids;
};

// Sets the children of the page's whole array where they stand and its areas from their
// ranges; the page stays incomplete when an area did not copy.
template<typename FlatPage>
void finish_flat_page(FlatPage& flat, FlatAreas const& areas)
{
    bool complete = areas.header && areas.body && areas.footer;
    for (auto const* ranges : { &areas.footnotes, &areas.endnotes })
        complete = complete && std::all_of(ranges->begin(), ranges->end(), [](auto const& range) { return range.has_value(); });
    if (!complete) {
        flat = FlatPage {};
        return;
    }
    auto const* const base = flat.blocks.data();
    for (auto& block : flat.blocks)
        block.children = { base + block.first_child, block.child_count };
    auto span_of = [&](FlatRange range) { return decltype(flat.body) { base + range.first, range.count }; };
    flat.header = span_of(*areas.header);
    flat.body = span_of(*areas.body);
    flat.footer = span_of(*areas.footer);
    for (size_t k = 0; k < areas.footnotes.size(); ++k)
        flat.footnotes.push_back({ areas.footnote_ids[k], span_of(*areas.footnotes[k]) });
    for (size_t k = 0; k < areas.endnotes.size(); ++k)
        flat.endnotes.push_back({ areas.endnote_ids[k], span_of(*areas.endnotes[k]) });
    flat.complete = true;
}

}

Canvas::FlatPage Canvas::flat_page(PageLayout const& page)
{
    FlatPage flat;
    flat.section_index = page.section_index;
    flat.section_first = page.section_first;
    size_t blocks = page.header.size() + page.body.size() + page.footer.size();
    for (auto const* areas : { &page.footnotes, &page.endnotes }) {
        for (auto const& area : *areas)
            blocks += area.blocks.size();
    }
    flat.blocks.reserve(blocks * 2);
    auto copy = [&](std::vector<LayoutBlock> const& list) -> std::optional<FlatRange> {
        auto const first = flatten(list, flat.blocks, 0);
        return first ? std::optional<FlatRange>(FlatRange { *first, static_cast<uint32_t>(list.size()) }) : std::nullopt;
    };
    FlatAreas areas;
    areas.header = copy(page.header);
    areas.body = copy(page.body);
    for (auto const& area : page.footnotes) {
        areas.footnotes.push_back(area.note_id ? copy(area.blocks) : std::optional<FlatRange>(FlatRange {}));
        areas.footnote_ids.push_back(area.note_id);
    }
    for (auto const& area : page.endnotes) {
        areas.endnotes.push_back(area.note_id ? copy(area.blocks) : std::optional<FlatRange>(FlatRange {}));
        areas.endnote_ids.push_back(area.note_id);
    }
    areas.footer = copy(page.footer);
    finish_flat_page(flat, areas);
    return flat;
}

Canvas::FlatPage Canvas::flat_page(rendering::PaginatedPage const& page)
{
    FlatPage flat;
    flat.section_index = page.section_index;
    flat.section_first = page.section_first;
    flat.blocks.reserve(4 * (page.body.size() + 8));
    std::vector<NodeChildren> children;
    children.reserve(flat.blocks.capacity());
    auto copy = [&](std::vector<rendering::LayoutNode> const* nodes) -> std::optional<FlatRange> {
        if (!nodes)
            return FlatRange {};
        return flatten_nodes(NodeChildren { NodeChildren::From::Nodes, *nodes }, flat.blocks, children, 0);
    };
    FlatAreas areas;
    areas.header = copy(page.header ? &*page.header : nullptr);
    areas.body = copy(&page.body);
    // A note area shows a note unless it is the separator.
    for (auto const& note : page.footnotes) {
        areas.footnotes.push_back(note.separator ? std::optional<FlatRange>(FlatRange {}) : copy(&note.nodes));
        areas.footnote_ids.push_back(note.separator ? std::nullopt : std::optional<int64_t>(note.note_id));
    }
    for (auto const& note : page.endnotes) {
        areas.endnotes.push_back(note.separator ? std::optional<FlatRange>(FlatRange {}) : copy(&note.nodes));
        areas.endnote_ids.push_back(note.separator ? std::nullopt : std::optional<int64_t>(note.note_id));
    }
    areas.footer = copy(page.footer ? &*page.footer : nullptr);
    finish_flat_page(flat, areas);
    return flat;
}

template<typename Page>
void Canvas::build_page(Page const& page, uint64_t number, BuildState& state, PageBuild out) const
{
    using Block = std::remove_cvref_t<decltype(page.body[0])>;
    using Blocks = std::span<Block const>;
    uint64_t const section = page.section_index;
    auto const place = page.section_first ? docx::PageInSection::First : docx::PageInSection::Later;
    Cursor header = Cursor::start_of(Story::header(HeaderFooterRef::on_page(number, place)), section);
    add_blocks(Blocks(page.header), header, state, out);

    state.body.section_i = section;
    add_blocks(Blocks(page.body), state.body, state, out);
    if (out.counts) {
        // As `advances_index`.
        for (auto const& block : page.body)
            out.counts->body_advances += block.kind != LayoutBlockKind::Comment && !(block.has_children() && block.is_split) ? 1 : 0;
    }

    // Every note area that shows a note gives items, the first endnote area of a page too.
    for (auto const& area : page.footnotes) {
        if (!area.note_id)
            continue;
        Cursor note = Cursor::start_of(Story::footnote(*area.note_id));
        add_blocks(Blocks(area.blocks), note, state, out);
    }
    for (auto const& area : page.endnotes) {
        if (!area.note_id)
            continue;
        Cursor note = Cursor::start_of(Story::endnote(*area.note_id));
        add_blocks(Blocks(area.blocks), note, state, out);
    }

    Cursor footer = Cursor::start_of(Story::footer(HeaderFooterRef::on_page(number, place)), section);
    add_blocks(Blocks(page.footer), footer, state, out);
}

template<typename Block>
void Canvas::add_blocks(std::span<Block const> blocks, Cursor& tmpl, BuildState& state, PageBuild out) const
{
    for (size_t k = 0; k < blocks.size(); ++k) {
        Block const& block = blocks[k];
        // The walk waits on each block's children where they lie: those of the blocks after
        // it are asked for while this one's are read.
        prefetch_ahead(blocks, k, out.lines == nullptr);
        switch (block.kind) {
        case LayoutBlockKind::Paragraph:
            add_element_block(block, tmpl, state, out);
            break;
        case LayoutBlockKind::Line:
            break;
        case LayoutBlockKind::Comment: {
            // A comment block names its comment; one without an id counts by its place.
            Cursor comment = Cursor::start_of(Story::comment(block.comment_id.value_or(state.comment_ordinal)), tmpl.section_i);
            add_blocks(children_of(block), comment, state, out);
            ++state.comment_ordinal;
            break;
        }
        case LayoutBlockKind::Container: {
            // A repeated header row is the row already met on the table's first page.
            if (block.repeated)
                break;
            ContinuationKey key { block.kind, block.block_id };
            auto continued = state.continued.extract(key);
            Cursor running = continued ? std::move(continued.mapped()) : tmpl;
            if (grow(running)) {
                add_blocks(children_of(block), running, state, out);
                shrink(running);
            }
            if (block.is_split)
                state.continued.insert_or_assign(key, running);
            if (!continued)
                ++tmpl.path.last();
            break;
        }
        case LayoutBlockKind::Image:
        case LayoutBlockKind::Empty:
            ++tmpl.path.last();
            break;
        }
    }
}

template<typename Block>
void Canvas::add_element_block(Block const& block, Cursor& tmpl, BuildState& state, PageBuild out) const
{
    ContinuationKey key { block.kind, block.block_id };
    auto continued = state.continued.extract(key);
    Cursor running = continued ? std::move(continued.mapped()) : tmpl;
    if (running.container.kind == StoryKind::Body)
        running.section_i = block.section_index;
    auto const children = children_of(block);
    for (size_t k = 0; k < children.size(); ++k) {
        auto const& child = children[k];
        prefetch_ahead(children, k, out.lines == nullptr);
        if (child.kind == LayoutBlockKind::Line) {
            add_line(child, running, out);
            continue;
        }
        if (!child.has_children() || !grow(running))
            continue;
        // Nested blocks count their own comments and leave the paragraph's count of characters.
        uint64_t const characters = std::exchange(running.char_i, 0);
        int64_t const ordinal = std::exchange(state.comment_ordinal, 0);
        add_blocks(children_of(child), running, state, out);
        state.comment_ordinal = ordinal;
        running.char_i = characters;
        shrink(running);
    }
    if (block.is_split)
        state.continued.insert_or_assign(key, running);
    if (!continued) {
        tmpl.char_i = 0;
        ++tmpl.path.last();
    }
}

void Canvas::add_counted_line(size_t entries, LineEntries const& line, Cursor& running, PageCounts& counts)
{
    // What the built item will hold.
    ++counts.items;
    counts.lines.push_back(line);
    counts.glyphs += entries;
    if (running.container.kind == StoryKind::Body) {
        uint32_t const top = running.path.offsets[0];
        counts.body_first = counts.has_body ? std::min(counts.body_first, top) : top;
        counts.body_last = counts.has_body ? std::max(counts.body_last, top) : top;
        counts.has_body = true;
    } else if (std::find(counts.stories.begin(), counts.stories.end(), running.container) == counts.stories.end()) {
        counts.stories.push_back(running.container);
    }
    running.char_i += entries;
}

void Canvas::add_line(FlatBlock const& line, Cursor& running, PageBuild out) const
{
    if (out.counts)
        add_counted_line(line.entries, line.line, running, *out.counts);
}

void Canvas::add_line(LayoutBlock const& line, Cursor& running, PageBuild out) const
{
    std::span<LayoutGlyph const> const all = line.glyphs;
    if (!out.items) {
        LineGlyphs const glyphs = line_glyphs(all);
        if (out.counts) {
            LineEntries kept;
            keep_line_entries(glyphs, kept);
            add_counted_line(glyphs.entries, kept, running, *out.counts);
        }
        return;
    }
    // Most lines are built as counted without reading their glyphs again.
    std::optional<LineEntries> counted;
    if (out.lines && !out.lines->empty()) {
        counted = out.lines->front();
        *out.lines = out.lines->subspan(1);
    }
    LineGlyphs glyphs;
    if (counted && counted->known && counted->one_entry_each && counted->first <= counted->end && counted->end <= all.size()) {
        glyphs.first = counted->first;
        glyphs.end = counted->end;
        glyphs.entries = glyphs.end - glyphs.first;
    } else {
        glyphs = line_glyphs(all);
    }
    CanvasItem& item = out.items->emplace_back(CanvasItem { running, {}, line.rect, line.text_bottom });
    for (size_t i = running.path.depth + 1u; i < max_path_depth; ++i)
        item.cursor.path.offsets[i] = 0;
    if (glyphs.one_entry_each) {
        item.glyphs = all.subspan(glyphs.first, glyphs.end - glyphs.first);
        running.char_i += item.glyphs.size();
        return;
    }
    if (glyphs.entries == 0)
        return;
    auto* memory = static_cast<LayoutGlyph*>(out.glyph_memory->allocate(glyphs.entries * sizeof(LayoutGlyph), alignof(LayoutGlyph)));
    size_t written = 0;
    for (auto const& glyph : line.glyphs) {
        if (!is_entry_kind(glyph.kind) || glyph.no_position)
            continue;
        // The further glyphs of one character widen its entry.
        if (glyph.continues_character && written > 0) {
            memory[written - 1].rect.unite(glyph.rect);
            continue;
        }
        std::construct_at(memory + written, glyph);
        ++written;
        ++running.char_i;
    }
    item.glyphs = std::span<LayoutGlyph const>(memory, written);
}

Canvas::ItemRange Canvas::items_of_pages_in_view(Rect const& view) const
{
    // Pages stand one below the other, their items page by page.
    auto first = std::partition_point(m_page_items.begin(), m_page_items.end(), [&](PageItems const& page) {
        return to_view(page.page->page_rect).max_y < view.min_y;
    });
    auto end = std::partition_point(first, m_page_items.end(), [&](PageItems const& page) {
        return to_view(page.page->page_rect).min_y <= view.max_y;
    });
    if (first == end)
        return {};
    return ItemRange { m_first_item[static_cast<size_t>(first - m_page_items.begin())], m_first_item[static_cast<size_t>(end - m_page_items.begin())] };
}

std::optional<Rect> Canvas::near_view() const
{
    if (!m_shown || !m_shown->is_finite())
        return std::nullopt;
    float const reach = m_shown->height();
    return Rect { m_shown->min_x - reach, m_shown->min_y - reach, m_shown->max_x + reach, m_shown->max_y + reach };
}

std::optional<std::pair<size_t, size_t>> Canvas::pages_near_view() const
{
    auto const near = near_view();
    if (!near)
        return std::nullopt;
    // Pages stand one below the other.
    auto first = std::partition_point(m_pages.begin(), m_pages.end(), [&](SharedPage const& page) { return page && to_view(page->page_rect).max_y < near->min_y; });
    auto end = std::partition_point(first, m_pages.end(), [&](SharedPage const& page) { return page && to_view(page->page_rect).min_y <= near->max_y; });
    return std::pair { static_cast<size_t>(first - m_pages.begin()), static_cast<size_t>(end - m_pages.begin()) };
}

std::optional<rendering::MonotonicTime> Canvas::release_unused(rendering::MonotonicTime now, size_t wake_for)
{
    // The pages within a view's height above and below the view stay.
    std::optional<Rect> const near = near_view();
    auto release = [&](PageItems& page) {
        page.built.reset();
        page.page->release();
        ++m_released_pages;
    };
    // The pages away from the view that still hold blocks or items.
    std::vector<PageItems*> away;
    for (auto& page : m_page_items) {
        bool used = page.built.take_used();
        used |= page.page->take_used();
        bool shown = false;
        if (near) {
            Rect const rect = to_view(page.page->page_rect);
            shown = rect.min_y <= near->max_y && near->min_y <= rect.max_y;
        }
        if (used || shown)
            page.last_used = now;
        bool const rendered = page.page->is_releasable() && page.page->is_rendered();
        // A page near the view waits for the view to move, which comes with a frame.
        if ((!page.built.get() && !rendered) || shown)
            continue;
        if (now - page.last_used >= rendered_page_lifetime) {
            release(page);
            continue;
        }
        away.push_back(&page);
    }
    // Past the pages read last, the pages the view moved away from go at once.
    if (away.size() > kept_away_from_view) {
        auto const kept_end = away.begin() + static_cast<std::ptrdiff_t>(kept_away_from_view);
        std::nth_element(away.begin(), kept_end, away.end(), [](PageItems const* a, PageItems const* b) { return a->last_used > b->last_used; });
        for (auto it = kept_end; it != away.end(); ++it)
            release(**it);
        away.erase(kept_end, away.end());
    }
    std::optional<rendering::MonotonicTime> next;
    for (auto const* page : away) {
        auto const due = page->last_used + rendered_page_lifetime;
        next = next ? std::min(*next, due) : due;
    }
    return away.size() > wake_for ? next : std::nullopt;
}

std::optional<std::pair<size_t, size_t>> Canvas::body_pages_holding(Cursor const& cursor) const
{
    if (cursor.container.kind != StoryKind::Body || !m_built || m_page_items.size() != m_pages.size())
        return std::nullopt;
    // The pages whose top-level body blocks take in the wanted index.
    uint64_t const wanted = cursor.path.offsets[0];
    size_t first = m_page_items.size();
    size_t end = first;
    for (size_t p = 0; p < m_page_items.size(); ++p) {
        uint64_t const before = m_body_advances_before[p];
        if (before > wanted)
            break;
        if (wanted <= m_body_advances_before[p + 1]) {
            if (first == m_page_items.size())
                first = p;
            end = p + 1;
        }
    }
    return std::pair { first, end };
}

std::optional<uint64_t> Canvas::page_of_pointer(Cursor const& cursor) const
{
    auto const range = body_pages_holding(cursor);
    if (!range)
        return cursor::page_of_pointer(m_pages, cursor);
    auto const* block = layout_block(cursor);
    if (!block || block->kind != LayoutBlockKind::Paragraph)
        return std::nullopt;
    for (size_t p = range->first; p < range->second; ++p) {
        for (auto const* candidate : blocks_element_blocks(m_pages[p]->layout()->body)) {
            if (candidate == block)
                return p + 1;
        }
    }
    return std::nullopt;
}

LayoutBlock const* Canvas::layout_block(Cursor const& cursor) const
{
    auto const range = body_pages_holding(cursor);
    if (!range)
        return cursor::layout_block(cursor, m_pages);
    auto const [first, end] = *range;
    if (first == end)
        return nullptr;
    uint64_t const wanted = cursor.path.offsets[0];
    // A top-level block is its fragment on the first page that holds it: a paragraph over many
    // pages renders the pages up to that one alone. Deeper paths gather the children of every
    // fragment.
    if (cursor.path.depth == 0) {
        for (size_t p = first; p < end; ++p) {
            BlockList blocks;
            for (auto const& block : m_pages[p]->layout()->body) {
                if (block.kind != LayoutBlockKind::Comment)
                    blocks.push_back(&block);
            }
            ElementPath path = cursor.path;
            path.offsets[0] = static_cast<uint32_t>(wanted - m_body_advances_before[p]);
            if (auto const* found = block_at_path(blocks, path, 0, 0))
                return found;
        }
        return nullptr;
    }
    // Inside a block over many pages (a long table's row): the pages of that child alone, as
    // the counts' states place it, so that a query renders a page or two, not every page of
    // the table up to it.
    auto const [from, to, children_before] = pages_of_child(cursor, first, end);
    BlockList blocks;
    for (size_t p = from; p < to; ++p) {
        for (auto const& block : m_pages[p]->layout()->body) {
            if (block.kind != LayoutBlockKind::Comment)
                blocks.push_back(&block);
        }
    }
    ElementPath path = cursor.path;
    path.offsets[0] = static_cast<uint32_t>(wanted - m_body_advances_before[from]);
    path.offsets[1] = static_cast<uint32_t>(path.offsets[1] - children_before);
    return block_at_path(blocks, path, 0, cursor.path.depth);
}

std::optional<uint64_t> Canvas::children_met_before(size_t p, uint64_t top) const
{
    auto const& state = m_page_items[p].start;
    if (!state)
        return std::nullopt;
    // The container's own walk, where it goes on from the page before, and the child split
    // over that page's foot, which the page goes on with: that child is not yet passed.
    std::optional<uint64_t> next;
    std::optional<uint64_t> split;
    for (auto const& [key, running] : state->continued) {
        if (running.container.kind != StoryKind::Body || running.path.offsets[0] != top)
            continue;
        // A walk is kept at its block's own depth, the child it goes on with one below.
        uint64_t const child = running.path.offsets[1];
        if (running.path.depth == 0 && key.kind == LayoutBlockKind::Container)
            next = child;
        else if (running.path.depth > 0)
            split = split ? std::min(*split, child) : child;
    }
    if (!next)
        return std::nullopt;
    return split ? std::min(*split, *next) : *next;
}

Canvas::ChildPages Canvas::pages_of_child(Cursor const& cursor, size_t first, size_t end) const
{
    ChildPages whole { first, end, 0 };
    if (cursor.path.depth == 0 || end - first < 3 || m_page_items.size() != m_pages.size())
        return whole;
    uint64_t const top = cursor.path.offsets[0];
    uint64_t const child = cursor.path.offsets[1];
    // Per page, the children of the block's pieces on the pages before it; 0 on the page it
    // begins on. The last page that begins before the child, then every page up to the first
    // that begins after it.
    size_t from = first;
    uint64_t before_from = 0;
    size_t to = end;
    for (size_t p = first + 1; p < end; ++p) {
        auto const met = children_met_before(p, top);
        if (!met) {
            // The block begins on this page (the first page of the range holds only what
            // comes before it), or its walk is not one of a container's children.
            if (m_page_items[p].start && p == first + 1) {
                from = p;
                before_from = 0;
                continue;
            }
            return whole;
        }
        if (*met < child) {
            from = p;
            before_from = *met;
        } else if (*met > child) {
            to = p;
            break;
        }
    }
    return ChildPages { from, to, before_from };
}

std::optional<CanvasLocation> Canvas::locate(Cursor const& cursor) const
{
    if (!m_built || item_count() == 0)
        return std::nullopt;
    return locate_character(cursor).value_or(CanvasLocation {});
}

std::optional<CanvasLocation> Canvas::locate_character(Cursor const& cursor) const
{
    if (!m_built || item_count() == 0)
        return std::nullopt;
    uint64_t const wanted = cursor.char_i;
    // The first line of the paragraph that starts at the character or holds its glyph.
    std::optional<CanvasLocation> found;
    auto visit = [&](size_t i) {
        CanvasItem const& line = item(i);
        if (line.cursor.char_i == wanted)
            found = CanvasLocation { i, 0 };
        else if (line.cursor.char_i < wanted && wanted < line.cursor.char_i + line.glyphs.size())
            found = CanvasLocation { i, static_cast<size_t>(wanted - line.cursor.char_i) };
        return found.has_value();
    };
    // A paragraph of the body's own (not of a table, whose pages are many where it is one):
    // sought from the first page that may hold it, or, over many
    // pages, from the last that goes on with it from before the character (told by the state
    // the page starts from); the pages before are never built (one paragraph of ten thousand
    // pages is not laid out again to find its end, nor its start from its end).
    if (cursor.container.kind == StoryKind::Body && cursor.path.depth == 0) {
        size_t const count = m_page_items.size();
        // A paragraph split by the page before goes on from where the state kept it.
        auto starts_before = [&](size_t p) {
            for (auto const& [key, kept] : m_page_items[p].start->continued) {
                if (key.kind != LayoutBlockKind::Paragraph)
                    continue;
                // As the page's items take it: the path past its depth cleared.
                Cursor start = kept;
                for (size_t i = start.path.depth + 1u; i < max_path_depth; ++i)
                    start.path.offsets[i] = 0;
                if (same_paragraph(start, cursor))
                    return start.char_i < wanted;
            }
            return false;
        };
        size_t p = 0;
        while (p < count && !page_may_hold(p, cursor))
            ++p;
        while (p + 1 < count && starts_before(p + 1))
            ++p;
        visit_paragraph_items_from(p, cursor, visit);
        return found;
    }
    for_each_paragraph_item(cursor, visit);
    return found;
}

Rect Canvas::to_view(Rect const& rect) const
{
    if (m_scale == 1 && m_offset.x == 0 && m_offset.y == 0)
        return rect;
    return transformed(rect, m_offset, m_scale);
}

Vec2 Canvas::to_page(float x, float y) const
{
    return Vec2 { (x - m_offset.x) / m_scale, (y - m_offset.y) / m_scale };
}

void Canvas::transform(Vec2 offset, float scale)
{
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(offset.x) || !std::isfinite(offset.y))
        return;
    // Composed with the transform in force: view = page * scale + offset, then this.
    m_offset = Vec2 { m_offset.x * scale + offset.x, m_offset.y * scale + offset.y };
    m_scale *= scale;
}

namespace {

std::string story_text(Story const& story)
{
    char buffer[64];
    switch (story.kind) {
    case StoryKind::Body:
        return "Body";
    case StoryKind::Header:
    case StoryKind::Footer: {
        std::string name = story.kind == StoryKind::Header ? "Header" : "Footer";
        if (story.header_footer.by == HeaderFooterRef::By::Id)
            return name + "(" + story.header_footer.id + ")";
        std::snprintf(buffer, sizeof buffer, "(page %llu)", static_cast<unsigned long long>(story.header_footer.page));
        return name + buffer;
    }
    case StoryKind::Footnote:
        std::snprintf(buffer, sizeof buffer, "Footnote(%lld)", static_cast<long long>(story.id));
        return buffer;
    case StoryKind::Endnote:
        std::snprintf(buffer, sizeof buffer, "Endnote(%lld)", static_cast<long long>(story.id));
        return buffer;
    case StoryKind::Comment:
        std::snprintf(buffer, sizeof buffer, "Comment(%lld)", static_cast<long long>(story.id));
        return buffer;
    }
    return "?";
}

}

std::string Canvas::dump() const
{
    std::string out;
    if (!m_built)
        return "(not built)\n";
    char buffer[160];
    for (auto const& item : items()) {
        Cursor const& c = item.cursor;
        out.append(story_text(c.container));
        std::snprintf(buffer, sizeof buffer, " section %llu path ", static_cast<unsigned long long>(c.section_i));
        out.append(buffer);
        for (uint8_t level = 0; level <= c.path.depth; ++level) {
            if (level > 0)
                out.push_back('.');
            out.append(std::to_string(c.path.offsets[level]));
        }
        Rect const r = item.rect;
        std::snprintf(buffer, sizeof buffer, " char %llu rect %g %g %g %g \"", static_cast<unsigned long long>(c.char_i), r.min_x, r.min_y, r.max_x, r.max_y);
        out.append(buffer);
        for (auto const& glyph : item.glyphs) {
            if (glyph.has_code_point())
                stdx::append_utf8(out, glyph.code_point);
            else
                out.push_back(glyph.kind == 4 ? '^' : '~');
        }
        out.append("\"\n");
    }
    return out;
}

}
