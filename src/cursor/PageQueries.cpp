#include "cursor/PageQueries.h"

#include "stdx/Utf8.h"

#include <algorithm>
#include <cmath>

namespace quarvel::cursor {

bool contains(Rect const& rect, float x, float y)
{
    return rect.min_x <= x && x <= rect.max_x && rect.min_y <= y && y <= rect.max_y;
}

bool advances_index(LayoutBlock const& block)
{
    return !(block.has_children() && block.is_split);
}

namespace {

void append_blocks(BlockList& out, std::vector<LayoutBlock> const& blocks)
{
    for (auto const& block : blocks)
        out.push_back(&block);
}

// Numbers the blocks of a list as the canvas numbers the elements they show. A piece of an
// element split over pages goes on in the next piece of its kind and id, which need not be the
// next block: the cells of a row cut at a page's foot stand side by side, each split, and the
// cells of the row's rest follow them. An element takes its index where its first piece stands.
class ElementNumbers {
public:
    uint64_t index_of(LayoutBlock const& block)
    {
        bool const pieced = block.has_children();
        if (pieced && !m_open.empty()) {
            auto const piece = std::find_if(m_open.begin(), m_open.end(), [&](OpenPiece const& open) { return open.kind == block.kind && open.block_id == block.block_id; });
            if (piece != m_open.end()) {
                uint64_t const index = piece->index;
                if (!block.is_split)
                    m_open.erase(piece);
                return index;
            }
        }
        if (pieced && block.is_split)
            m_open.push_back(OpenPiece { block.kind, block.block_id, m_next });
        return m_next++;
    }
    // The index the next element takes.
    uint64_t next() const { return m_next; }

private:
    struct OpenPiece {
        LayoutBlockKind kind;
        docx::BlockId block_id;
        uint64_t index;
    };
    std::vector<OpenPiece> m_open;
    uint64_t m_next { 0 };
};

// A repeated header row is the row met on the table's first page, as the canvas counts them.
bool is_repeated_row(LayoutBlock const& block)
{
    return block.kind == LayoutBlockKind::Container && block.repeated;
}

}

std::optional<BlockList> story_blocks(Cursor const& cursor, std::span<SharedPage const> pages)
{
    Story const& story = cursor.container;
    BlockList blocks;
    switch (story.kind) {
    case StoryKind::Body:
        for (auto const& page : pages) {
            for (auto const& block : page->layout()->body) {
                if (block.kind != LayoutBlockKind::Comment)
                    blocks.push_back(&block);
            }
        }
        return blocks;
    case StoryKind::Header:
    case StoryKind::Footer: {
        if (story.header_footer.by != HeaderFooterRef::By::Page)
            return std::nullopt;
        uint64_t number = std::max<uint64_t>(story.header_footer.page, 1);
        if (number > pages.size())
            return std::nullopt;
        auto const& page = *pages[number - 1]->layout();
        append_blocks(blocks, story.kind == StoryKind::Header ? page.header : page.footer);
        return blocks;
    }
    case StoryKind::Comment: {
        // Comment blocks name their comment; one without an id counts by its place.
        int64_t ordinal = 0;
        bool found = false;
        for (auto const& page : pages) {
            for (auto const& block : page->layout()->body) {
                if (block.kind != LayoutBlockKind::Comment)
                    continue;
                if (block.comment_id.value_or(ordinal) == story.id) {
                    append_blocks(blocks, block.children);
                    found = true;
                }
                ++ordinal;
            }
        }
        if (!found)
            return std::nullopt;
        return blocks;
    }
    case StoryKind::Footnote:
    case StoryKind::Endnote: {
        bool found = false;
        for (auto const& page : pages) {
            auto const layout = page->layout();
            for (auto const& area : story.kind == StoryKind::Footnote ? layout->footnotes : layout->endnotes) {
                if (area.note_id == story.id) {
                    append_blocks(blocks, area.blocks);
                    found = true;
                }
            }
        }
        if (!found)
            return std::nullopt;
        return blocks;
    }
    }
    return std::nullopt;
}

LayoutBlock const* block_at_path(BlockList const& blocks, ElementPath const& path, uint8_t level, uint8_t depth)
{
    BlockList current = blocks;
    for (;;) {
        if (level >= max_path_depth || level > depth)
            return nullptr;
        uint32_t const wanted = path.offsets[level];
        BlockList collected;
        ElementNumbers numbers;
        for (auto const* block : current) {
            // Past the wanted element, only the pieces of it that go on are left to gather.
            if (numbers.next() > wanted && !collected.back()->is_split)
                break;
            if (!is_repeated_row(*block) && numbers.index_of(*block) == wanted)
                collected.push_back(block);
        }
        if (collected.empty())
            return nullptr;
        if (level == depth)
            return collected.front();
        BlockList next;
        for (auto const* block : collected) {
            if (block->has_children())
                append_blocks(next, block->children);
        }
        current = std::move(next);
        ++level;
    }
}

LayoutBlock const* layout_block(Cursor const& cursor, std::span<SharedPage const> pages)
{
    auto blocks = story_blocks(cursor, pages);
    if (!blocks)
        return nullptr;
    return block_at_path(*blocks, cursor.path, 0, cursor.path.depth);
}

namespace {

enum class Direction : uint8_t {
    Previous,
    Next,
};

void walk_block_starts(Direction direction, Cursor& running, BlockList const& blocks, Cursor const& target, std::optional<Cursor>& result)
{
    // Each element's first piece, and the pieces after the first, by the element's index: a
    // piece goes on where the canvas numbers it, not always in the block after it.
    BlockList firsts;
    std::vector<std::pair<uint64_t, LayoutBlock const*>> later;
    ElementNumbers numbers;
    for (auto const* block : blocks) {
        if (is_repeated_row(*block))
            continue;
        uint64_t const index = numbers.index_of(*block);
        if (index == firsts.size())
            firsts.push_back(block);
        else
            later.emplace_back(index, block);
    }
    std::stable_sort(later.begin(), later.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
    auto more = later.begin();
    for (size_t k = 0; k < firsts.size(); ++k) {
        LayoutBlock const& block = *firsts[k];
        running.path.last() = static_cast<uint32_t>(k);
        running.char_i = 0;
        if (block.kind == LayoutBlockKind::Paragraph) {
            if (running.container.kind == StoryKind::Body)
                running.section_i = block.section_index;
            if (direction == Direction::Previous && running < target)
                result = running;
            else if (direction == Direction::Next && !result && running > target)
                result = running;
        }
        BlockList children;
        append_blocks(children, block.children);
        for (; more != later.end() && more->first == k; ++more)
            append_blocks(children, more->second->children);
        if (!children.empty() && running.path.push(0)) {
            walk_block_starts(direction, running, children, target, result);
            running.path.pop();
        }
    }
}

}

void previous_block_start(Cursor& running, BlockList const& blocks, Cursor const& target, std::optional<Cursor>& result)
{
    walk_block_starts(Direction::Previous, running, blocks, target, result);
}

void next_block_start(Cursor& running, BlockList const& blocks, Cursor const& target, std::optional<Cursor>& result)
{
    walk_block_starts(Direction::Next, running, blocks, target, result);
}

LayoutBlock const* hit_test(LayoutBlock const& block, float x, float y)
{
    if (block.kind == LayoutBlockKind::Empty || !contains(block.rect, x, y))
        return nullptr;
    if (block.has_children()) {
        for (auto const& child : block.children) {
            if (child.kind != LayoutBlockKind::Container)
                continue;
            if (auto const* hit = hit_test(child, x, y))
                return hit;
        }
    }
    return &block;
}

std::optional<uint64_t> page_of_pointer(std::span<SharedPage const> pages, Cursor const& cursor)
{
    auto const* block = layout_block(cursor, pages);
    if (!block || block->kind != LayoutBlockKind::Paragraph)
        return std::nullopt;
    for (size_t i = 0; i < pages.size(); ++i) {
        for (auto const* candidate : blocks_element_blocks(pages[i]->layout()->body)) {
            if (candidate == block)
                return i + 1;
        }
    }
    return std::nullopt;
}

namespace {

void collect_element_blocks(LayoutBlock const& block, std::vector<LayoutBlock const*>& out)
{
    if (block.kind == LayoutBlockKind::Paragraph)
        out.push_back(&block);
    if (block.has_children()) {
        for (auto const& child : block.children)
            collect_element_blocks(child, out);
    }
}

void collect_lines(LayoutBlock const& block, std::vector<LayoutBlock const*>& out)
{
    for (auto const* element : element_blocks(block)) {
        for (auto const& child : element->children) {
            if (child.kind == LayoutBlockKind::Line)
                out.push_back(&child);
        }
    }
}

void count_lines(LayoutBlock const& block, size_t& count)
{
    if (!block.has_children())
        return;
    for (auto const& child : block.children) {
        if (child.kind == LayoutBlockKind::Line)
            count += block.kind == LayoutBlockKind::Paragraph ? 1 : 0;
        else
            count_lines(child, count);
    }
}

template<typename Visit>
void for_each_page_list(PageLayout const& page, Visit&& visit)
{
    visit(page.header);
    visit(page.body);
    for (auto const& area : page.footnotes)
        visit(area.blocks);
    for (auto const& area : page.endnotes)
        visit(area.blocks);
    visit(page.footer);
}

}

std::vector<LayoutBlock const*> element_blocks(LayoutBlock const& block)
{
    std::vector<LayoutBlock const*> out;
    collect_element_blocks(block, out);
    return out;
}

std::vector<LayoutBlock const*> blocks_element_blocks(std::span<LayoutBlock const> blocks)
{
    std::vector<LayoutBlock const*> out;
    for (auto const& block : blocks)
        collect_element_blocks(block, out);
    return out;
}

std::vector<LayoutBlock const*> block_lines(LayoutBlock const& block)
{
    std::vector<LayoutBlock const*> out;
    collect_lines(block, out);
    return out;
}

std::vector<LayoutBlock const*> page_lines(PageLayout const& page)
{
    std::vector<LayoutBlock const*> out;
    for_each_page_list(page, [&](std::vector<LayoutBlock> const& blocks) {
        for (auto const& block : blocks)
            collect_lines(block, out);
    });
    return out;
}

size_t page_line_count(PageLayout const& page)
{
    size_t count = 0;
    for_each_page_list(page, [&](std::vector<LayoutBlock> const& blocks) {
        for (auto const& block : blocks)
            count_lines(block, count);
    });
    return count;
}

std::vector<LayoutBlock const*> pages_lines(std::span<SharedPage const> pages)
{
    std::vector<LayoutBlock const*> out;
    for (auto const& page : pages) {
        auto lines = page_lines(*page->layout());
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

std::vector<LayoutGlyph const*> pages_glyphs(std::span<SharedPage const> pages)
{
    std::vector<LayoutGlyph const*> out;
    for (auto const* line : pages_lines(pages)) {
        for (auto const& glyph : line->glyphs)
            out.push_back(&glyph);
    }
    return out;
}

std::string line_glyphs_text(std::span<LayoutGlyph const> glyphs)
{
    std::string text;
    for (auto const& glyph : glyphs) {
        if (glyph.has_code_point())
            stdx::append_utf8(text, glyph.code_point);
    }
    return text;
}

std::string lines_text(std::span<LayoutBlock const> blocks)
{
    std::string text;
    for (auto const& block : blocks) {
        if (block.kind != LayoutBlockKind::Line)
            continue;
        text.append(line_glyphs_text(block.glyphs));
        text.push_back('\n');
    }
    return text;
}

std::string block_text(LayoutBlock const& block)
{
    if (block.kind == LayoutBlockKind::Line)
        return line_glyphs_text(block.glyphs);
    std::string text;
    if (block.has_children()) {
        for (auto const& child : block.children)
            text.append(block_text(child));
    }
    return text;
}

Rect transformed(Rect const& rect, Vec2 offset, float scale)
{
    return Rect { rect.min_x * scale + offset.x, rect.min_y * scale + offset.y, rect.max_x * scale + offset.x, rect.max_y * scale + offset.y };
}

void transform(LayoutBlock& block, Vec2 offset, float scale)
{
    switch (block.kind) {
    case LayoutBlockKind::Empty:
        return;
    case LayoutBlockKind::Line:
        for (auto& glyph : block.glyphs) {
            if (glyph.has_rect())
                glyph.rect = transformed(glyph.rect, offset, scale);
        }
        block.text_bottom = block.text_bottom * scale + offset.y;
        break;
    case LayoutBlockKind::Paragraph:
    case LayoutBlockKind::Comment:
    case LayoutBlockKind::Container:
        for (auto& child : block.children)
            transform(child, offset, scale);
        break;
    case LayoutBlockKind::Image:
        break;
    }
    block.rect = transformed(block.rect, offset, scale);
}

void transform(PageLayout& page, Vec2 offset, float scale)
{
    for (auto& block : page.body)
        transform(block, offset, scale);
    page.header_rect = transformed(page.header_rect, offset, scale);
    page.footer_rect = transformed(page.footer_rect, offset, scale);
    page.page_rect = transformed(page.page_rect, offset, scale);
}

ParagraphRecord& push_line(ParagraphRecord& record, LayoutBlock line)
{
    auto widen = [](float& bound, float value, bool lower) {
        if (std::isnan(value))
            return;
        bound = lower ? std::min(bound, value) : std::max(bound, value);
    };
    widen(record.rect.min_x, line.rect.min_x, true);
    widen(record.rect.min_y, line.rect.min_y, true);
    widen(record.rect.max_x, line.rect.max_x, false);
    widen(record.rect.max_y, line.rect.max_y, false);
    line.kind = LayoutBlockKind::Line;
    record.lines.push_back(std::move(line));
    return record;
}

void extend_items(std::vector<LayoutBlock>& blocks, std::vector<ParagraphRecord> records)
{
    blocks.reserve(blocks.size() + records.size());
    for (auto& record : records) {
        LayoutBlock block;
        block.kind = LayoutBlockKind::Paragraph;
        block.rect = record.rect;
        block.section_index = static_cast<uint32_t>(record.section_index);
        block.block_id = record.block_id;
        block.is_split = record.is_split;
        block.children = std::move(record.lines);
        blocks.push_back(std::move(block));
    }
}

}
