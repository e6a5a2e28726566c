#include "cursor/Canvas.h"

#include "stdx/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace quarvel::cursor {

namespace {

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

bool is_entry_kind(uint32_t kind)
{
    return kind != 2 && kind != 3;
}

}

size_t Canvas::paragraph_hash(Cursor const& cursor)
{
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    Story const& story = cursor.container;
    mix(static_cast<uint64_t>(story.kind));
    if (story.is_header_or_footer()) {
        mix(static_cast<uint64_t>(story.header_footer.by));
        mix(story.header_footer.by == HeaderFooterRef::By::Page ? story.header_footer.page : std::hash<std::string> {}(story.header_footer.id));
    } else {
        mix(static_cast<uint64_t>(story.id));
    }
    mix(cursor.section_i);
    mix(cursor.path.depth);
    for (uint8_t level = 0; level <= cursor.path.depth; ++level)
        mix(cursor.path.offsets[level]);
    return static_cast<size_t>(hash ^ (hash >> 29));
}

bool Canvas::same_paragraph(Cursor const& a, Cursor const& b)
{
    return a.path == b.path && a.section_i == b.section_i && a.container == b.container;
}

Canvas& Canvas::operator=(Canvas&& other) noexcept
{
    if (this == &other)
        return *this;
    // The items go before the memory of their glyphs.
    m_items.clear();
    m_page_items = std::move(other.m_page_items);
    m_items = std::move(other.m_items);
    m_pages = std::move(other.m_pages);
    m_laid_out_at = other.m_laid_out_at;
    m_slots = std::move(other.m_slots);
    m_next_line = std::move(other.m_next_line);
    m_glyphs_before = std::move(other.m_glyphs_before);
    m_built = std::exchange(other.m_built, false);
    m_reused_pages = other.m_reused_pages;
    m_scale = other.m_scale;
    m_offset = other.m_offset;
    return *this;
}

void Canvas::clear_pages()
{
    m_pages.clear();
}

void Canvas::forget()
{
    // The items go before the memory of their glyphs.
    m_items.clear();
    m_page_items.clear();
    m_pages.clear();
    m_slots.clear();
    m_next_line.clear();
    m_glyphs_before.clear();
    m_built = false;
    m_reused_pages = 0;
}

void Canvas::set_pages(std::vector<SharedPage> pages, rendering::MonotonicTime laid_out_at)
{
    m_pages = std::move(pages);
    m_laid_out_at = laid_out_at;
}

void Canvas::rebuild_items()
{
    std::vector<PageItems> previous_pages = std::move(m_page_items);
    m_page_items.clear();
    m_page_items.reserve(m_pages.size());
    m_reused_pages = 0;
    if (!m_built || previous_pages.empty()) {
        // A first build: every page.
        m_items.clear();
        m_items.reserve(m_pages.size() * 96);
        BuildState state;
        for (size_t i = 0; i < m_pages.size(); ++i)
            m_page_items.push_back(build_fresh(i, state, m_items));
        index_items();
        m_built = true;
        return;
    }

    // The pages as they were at the start and at the end keep their items where they stand;
    // those between are built again.
    size_t const old_count = previous_pages.size();
    size_t const new_count = m_pages.size();
    size_t prefix = 0;
    while (prefix < old_count && prefix < new_count && previous_pages[prefix].page == m_pages[prefix])
        ++prefix;
    // The pages from `suffix` on stand at the end as they stood.
    // Headers and footers are named by their page's number: only pages at the same number are
    // taken over.
    size_t suffix = new_count;
    while (old_count == new_count && suffix > prefix && previous_pages[suffix - 1].page == m_pages[suffix - 1])
        --suffix;

    BuildState state = prefix > 0 ? previous_pages[prefix - 1].end : BuildState {};
    std::vector<CanvasItem> fresh;
    std::vector<PageItems> built;
    size_t taken_from = new_count;
    for (size_t i = prefix; i < new_count; ++i) {
        if (i >= suffix && previous_pages[i].start == state) {
            taken_from = i;
            break;
        }
        built.push_back(build_fresh(i, state, fresh));
    }

    // The items that the pages built again replace.
    size_t const replaced_first = prefix < old_count ? previous_pages[prefix].first_item : m_items.size();
    size_t const replaced_end = taken_from < new_count ? previous_pages[taken_from].first_item : m_items.size();
    size_t const replaced = replaced_end - replaced_first;
    bool same_paragraphs = replaced == fresh.size();
    for (size_t k = 0; same_paragraphs && k < fresh.size(); ++k)
        same_paragraphs = same_paragraph(m_items[replaced_first + k].cursor, fresh[k].cursor);
    if (replaced == fresh.size()) {
        // Each item is taken over in place; its glyphs stand in the memory of their new page.
        std::move(fresh.begin(), fresh.end(), m_items.begin() + static_cast<std::ptrdiff_t>(replaced_first));
    } else {
        std::vector<CanvasItem> items;
        items.reserve(m_items.size() - replaced + fresh.size());
        items.insert(items.end(), std::make_move_iterator(m_items.begin()), std::make_move_iterator(m_items.begin() + static_cast<std::ptrdiff_t>(replaced_first)));
        items.insert(items.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        items.insert(items.end(), std::make_move_iterator(m_items.begin() + static_cast<std::ptrdiff_t>(replaced_end)), std::make_move_iterator(m_items.end()));
        // The items go before the memory of their glyphs.
        m_items = std::move(items);
    }
    size_t const fresh_count = fresh.size();
    fresh.clear();

    for (size_t i = 0; i < prefix; ++i)
        m_page_items.push_back(std::move(previous_pages[i]));
    for (auto& page : built) {
        page.first_item += replaced_first;
        m_page_items.push_back(std::move(page));
    }
    for (size_t i = taken_from; i < new_count; ++i) {
        PageItems page = std::move(previous_pages[i]);
        page.first_item = page.first_item - replaced_end + replaced_first + fresh_count;
        m_page_items.push_back(std::move(page));
    }
    m_reused_pages = prefix + (new_count - taken_from);
    if (same_paragraphs)
        count_glyphs_from(replaced_first);
    else
        index_items();
    m_built = true;
}

void Canvas::build_page(PageLayout const& page, uint64_t number, BuildState& state, PageBuild out) const
{
    uint64_t const section = page.section_index;
    auto const place = page.section_first ? docx::PageInSection::First : docx::PageInSection::Later;
    Cursor header = Cursor::start_of(Story::header(HeaderFooterRef::on_page(number, place)), section);
    add_blocks(page.header, header, state, out);

    state.body.section_i = section;
    add_blocks(page.body, state.body, state, out);

    // Every note area that shows a note gives items, the first endnote area of a page too.
    for (auto const& area : page.footnotes) {
        if (!area.note_id)
            continue;
        Cursor note = Cursor::start_of(Story::footnote(*area.note_id));
        add_blocks(area.blocks, note, state, out);
    }
    for (auto const& area : page.endnotes) {
        if (!area.note_id)
            continue;
        Cursor note = Cursor::start_of(Story::endnote(*area.note_id));
        add_blocks(area.blocks, note, state, out);
    }

    Cursor footer = Cursor::start_of(Story::footer(HeaderFooterRef::on_page(number, place)), section);
    add_blocks(page.footer, footer, state, out);
}

void Canvas::add_blocks(std::vector<LayoutBlock> const& blocks, Cursor& tmpl, BuildState& state, PageBuild out) const
{
    for (auto const& block : blocks) {
        switch (block.kind) {
        case LayoutBlockKind::Paragraph:
            add_element_block(block, tmpl, state, out);
            break;
        case LayoutBlockKind::Line:
            break;
        case LayoutBlockKind::Comment: {
            // A comment block names its comment; one without an id counts by its place.
            Cursor comment = Cursor::start_of(Story::comment(block.comment_id.value_or(state.comment_ordinal)), tmpl.section_i);
            add_blocks(block.children, comment, state, out);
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
                add_blocks(block.children, running, state, out);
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

void Canvas::add_element_block(LayoutBlock const& block, Cursor& tmpl, BuildState& state, PageBuild out) const
{
    ContinuationKey key { block.kind, block.block_id };
    auto continued = state.continued.extract(key);
    Cursor running = continued ? std::move(continued.mapped()) : tmpl;
    if (running.container.kind == StoryKind::Body)
        running.section_i = block.section_index;
    for (auto const& child : block.children) {
        if (child.kind == LayoutBlockKind::Line) {
            add_line(child, running, out);
            continue;
        }
        if (!child.has_children() || !grow(running))
            continue;
        // Nested blocks count their own comments and leave the paragraph's count of characters.
        uint64_t const characters = std::exchange(running.char_i, 0);
        int64_t const ordinal = std::exchange(state.comment_ordinal, 0);
        add_blocks(child.children, running, state, out);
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

void Canvas::add_line(LayoutBlock const& line, Cursor& running, PageBuild out) const
{
    CanvasItem& item = out.items.emplace_back(CanvasItem { running, {}, line.rect });
    for (size_t i = running.path.depth + 1u; i < max_path_depth; ++i)
        item.cursor.path.offsets[i] = 0;
    // Most lines take their entries as they stand on the page: every glyph between a list
    // label before them and a paragraph mark after them has a character position of its own.
    std::span<LayoutGlyph const> const all = line.glyphs;
    size_t first = 0;
    size_t end = all.size();
    while (first < end && !is_entry_kind(all[first].kind))
        ++first;
    while (end > first && !is_entry_kind(all[end - 1].kind))
        --end;
    bool const one_entry_each = std::none_of(all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(end), [](LayoutGlyph const& glyph) { return !is_entry_kind(glyph.kind) || glyph.continues_character; });
    if (one_entry_each) {
        item.glyphs = all.subspan(first, end - first);
        running.char_i += item.glyphs.size();
        return;
    }
    size_t entries = 0;
    for (auto const& glyph : line.glyphs)
        entries += is_entry_kind(glyph.kind) && !(glyph.continues_character && entries > 0) ? 1 : 0;
    if (entries == 0)
        return;
    auto* memory = static_cast<LayoutGlyph*>(out.glyph_memory->allocate(entries * sizeof(LayoutGlyph), alignof(LayoutGlyph)));
    size_t written = 0;
    for (auto const& glyph : line.glyphs) {
        if (!is_entry_kind(glyph.kind))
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

Canvas::PageItems Canvas::build_fresh(size_t i, BuildState& state, std::vector<CanvasItem>& items) const
{
    PageItems built;
    built.page = m_pages[i];
    built.number = i + 1;
    built.start = state;
    built.first_item = items.size();
    built.glyph_memory = std::make_unique<std::pmr::monotonic_buffer_resource>();
    build_page(*built.page, built.number, state, PageBuild { items, built.glyph_memory.get() });
    built.item_count = items.size() - built.first_item;
    built.end = state;
    return built;
}

void Canvas::count_glyphs_from(size_t first)
{
    m_glyphs_before.resize(m_items.size() + 1);
    size_t glyphs = first < m_glyphs_before.size() ? m_glyphs_before[first] : 0;
    for (size_t i = first; i < m_items.size(); ++i) {
        m_glyphs_before[i] = glyphs;
        glyphs += m_items[i].glyphs.size();
    }
    m_glyphs_before.back() = glyphs;
}

void Canvas::index_items()
{
    size_t size = 16;
    while (size < m_items.size() * 2)
        size *= 2;
    size_t const mask = size - 1;
    m_slots.assign(size, no_item);
    m_next_line.assign(m_items.size(), no_item);
    m_glyphs_before.resize(m_items.size() + 1);
    size_t glyphs = 0;
    std::vector<uint32_t> last_line(size, no_item);
    for (uint32_t i = 0; i < m_items.size(); ++i) {
        m_glyphs_before[i] = glyphs;
        glyphs += m_items[i].glyphs.size();
        Cursor const& cursor = m_items[i].cursor;
        for (size_t slot = paragraph_hash(cursor) & mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == no_item) {
                m_slots[slot] = i;
                last_line[slot] = i;
                break;
            }
            if (same_paragraph(m_items[m_slots[slot]].cursor, cursor)) {
                m_next_line[last_line[slot]] = i;
                last_line[slot] = i;
                break;
            }
        }
    }
    m_glyphs_before.back() = glyphs;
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
    return ItemRange { first->first_item, std::prev(end)->first_item + std::prev(end)->item_count };
}

std::optional<uint32_t> Canvas::first_item_of(Cursor const& cursor) const
{
    if (m_slots.empty())
        return std::nullopt;
    size_t const mask = m_slots.size() - 1;
    for (size_t slot = paragraph_hash(cursor) & mask; m_slots[slot] != no_item; slot = (slot + 1) & mask) {
        if (same_paragraph(m_items[m_slots[slot]].cursor, cursor))
            return m_slots[slot];
    }
    return std::nullopt;
}

std::optional<CanvasLocation> Canvas::locate(Cursor const& cursor) const
{
    if (!m_built || m_items.empty())
        return std::nullopt;
    uint64_t const wanted = cursor.char_i;
    // The first line of the paragraph that starts at the character or holds its glyph.
    for (auto i = first_item_of(cursor).value_or(no_item); i != no_item; i = m_next_line[i]) {
        CanvasItem const& item = m_items[i];
        if (item.cursor.char_i == wanted)
            return CanvasLocation { i, 0 };
        if (item.cursor.char_i < wanted && wanted < item.cursor.char_i + item.glyphs.size())
            return CanvasLocation { i, static_cast<size_t>(wanted - item.cursor.char_i) };
    }
    return CanvasLocation {};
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
    for (auto const& item : m_items) {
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
