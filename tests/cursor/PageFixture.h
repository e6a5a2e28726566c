/*
 * Builds page layouts by hand, from glyphs up to pages, so that queries can be tested on
 * coordinates worked out in the head. Glyphs go into lines, lines into paragraphs, and paragraphs
 * into containers, comments and page bodies; the rect of a block is the union of its children's.
 * Coordinates are absolute in the stack of pages, so a line on a later page starts from top_of.
 * Finished pages go through shared, which gives the form the queries take.
 */
#pragma once

#include "cursor/PageQueries.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// Hand-made laid-out pages: glyphs 10 units wide and 20 high, lines from a given origin.
namespace quarvel::cursor::test {

inline LayoutGlyph glyph(char32_t c, float x, float y, uint32_t kind = 0)
{
    LayoutGlyph glyph;
    glyph.kind = kind;
    glyph.code_point = c;
    glyph.rect = Rect { x, y, x + 10, y + 20 };
    return glyph;
}

// A line of one glyph per character; '^' stands for an empty marker (kind 4), '#' for a list
// label glyph (kind 2) and '$' for the paragraph mark (kind 3).
inline LayoutBlock line(std::u32string_view text, float x, float y)
{
    LayoutBlock block;
    block.kind = LayoutBlockKind::Line;
    block.rect = Rect { x, y, x + 10 * static_cast<float>(text.size()), y + 20 };
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        uint32_t kind = c == U'^' ? 4 : c == U'#' ? 2 : c == U'$' ? 3 : 0;
        block.glyphs.push_back(glyph(c, x + 10 * static_cast<float>(i), y, kind));
    }
    return block;
}

inline Rect union_of(std::vector<LayoutBlock> const& blocks)
{
    // Empty blocks add nothing, so a list without other blocks gives Rect::empty().
    Rect rect = Rect::empty();
    for (auto const& block : blocks) {
        if (block.kind != LayoutBlockKind::Empty)
            rect.unite(block.rect);
    }
    return rect;
}

inline LayoutBlock paragraph(uint32_t id, std::vector<LayoutBlock> lines, bool split = false, uint64_t section = 0)
{
    LayoutBlock block;
    block.kind = LayoutBlockKind::Paragraph;
    block.block_id = id;
    block.is_split = split;
    block.section_index = section;
    // The rect has to be read before the next line moves the lines away.
    block.rect = union_of(lines);
    block.children = std::move(lines);
    return block;
}

inline LayoutBlock container(uint32_t id, std::vector<LayoutBlock> children, bool split = false)
{
    LayoutBlock block;
    block.kind = LayoutBlockKind::Container;
    block.block_id = id;
    block.is_split = split;
    block.rect = union_of(children);
    block.children = std::move(children);
    return block;
}

inline LayoutBlock comment(std::optional<int64_t> id, std::vector<LayoutBlock> children)
{
    LayoutBlock block;
    block.kind = LayoutBlockKind::Comment;
    block.comment_id = id;
    block.rect = union_of(children);
    block.children = std::move(children);
    return block;
}

inline LayoutBlock empty_block()
{
    return LayoutBlock {};
}

// A page of 600 by 900 units, the n-th (from 0) of a stack with gaps of 20.
inline PageLayout page(size_t n, std::vector<LayoutBlock> body, uint64_t section = 0)
{
    PageLayout page;
    float top = static_cast<float>(n) * 920;
    page.page_rect = Rect { 0, top, 600, top + 900 };
    page.body = std::move(body);
    page.section_index = section;
    return page;
}

// The step is the one in page: 900 units of height and a gap of 20, so page 2 starts at 1840.
inline float top_of(size_t n)
{
    return static_cast<float>(n) * 920;
}

// Takes the pages over and makes them const; tests may then compare addresses inside them.
inline std::vector<SharedPage> shared(std::vector<PageLayout> pages)
{
    std::vector<SharedPage> out;
    for (auto& page : pages)
        out.push_back(std::make_shared<rendering::RenderedPage const>(std::move(page)));
    return out;
}

}
