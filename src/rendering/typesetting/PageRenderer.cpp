#include "rendering/typesetting/PageRenderer.h"

#include "rendering/shaping/TextCache.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace quarvel::rendering {

namespace {

Rect moved(Rect rect, Vec2 offset)
{
    return Rect { rect.min_x + offset.x, rect.min_y + offset.y, rect.max_x + offset.x, rect.max_y + offset.y };
}

uint32_t packed(stdx::Color color)
{
    return uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
}

// What a glyph takes from its run's format: the same for every glyph of a section.
LayoutGlyph formatted_glyph(TextLayoutJob const* job, uint32_t section_index)
{
    LayoutGlyph rendered;
    if (job && section_index < job->sections.size()) {
        RunFormat const& format = job->sections[section_index].format;
        rendered.color = packed(format.color);
        rendered.vertical_align = format.vertical_align;
        rendered.style = (format.bold ? LayoutGlyph::style_bold : 0) | (format.italic ? LayoutGlyph::style_italic : 0)
            | (format.small_caps ? LayoutGlyph::style_small_caps : 0);
        rendered.underline = format.underline.is_present();
        rendered.double_underline = format.double_underline.is_present();
        rendered.strikethrough = format.strikethrough.is_present();
        rendered.double_strikethrough = format.double_strikethrough.is_present();
        rendered.continues_character = format.continues_character;
        rendered.no_position = format.no_position;
    }
    return rendered;
}

// Where an underline of the row's text stands, as the painter draws one: the foot of the
// tallest line height of its characters (of all its glyphs when it has none); NaN without
// glyphs.
float text_bottom(LaidOutText const& text, TextRow const& row)
{
    if (!text.tables)
        return std::numeric_limits<float>::quiet_NaN();
    float characters = -std::numeric_limits<float>::infinity();
    float all = characters;
    for (auto const& glyph : row.glyphs) {
        float const bottom = glyph.y - text.tables->font_ascent(glyph) + text.tables->line_height(glyph);
        if (!std::isfinite(bottom))
            continue;
        all = std::max(all, bottom);
        if (glyph.kind <= static_cast<uint8_t>(GlyphKind::ListLabel))
            characters = std::max(characters, bottom);
    }
    float const bottom = std::isfinite(characters) ? characters : all;
    return std::isfinite(bottom) ? std::min(bottom, row.rect.max_y) : std::numeric_limits<float>::quiet_NaN();
}

// A glyph spans its advance and the height of its row, so that carets and selections fill
// the line. The glyphs of a row, or the characters of a shed one (`place` gives each its
// rectangle's left and right).
template<typename Glyph, typename Place>
void render_glyphs(std::span<Glyph const> glyphs, TextRow const& row, TextLayoutJob const* job, Vec2 origin, std::vector<LayoutGlyph>& output, Place const& place)
{
    output.reserve(output.size() + glyphs.size());
    float const top = row.rect.min_y + origin.y;
    float const bottom = row.rect.max_y + origin.y;
    std::optional<uint32_t> section;
    LayoutGlyph formatted;
    for (auto const& glyph : glyphs) {
        if (section != glyph.section_index) {
            section = glyph.section_index;
            formatted = formatted_glyph(job, glyph.section_index);
        }
        LayoutGlyph& rendered = output.emplace_back(formatted);
        rendered.kind = glyph.kind >= 1 && glyph.kind <= 4 ? glyph.kind : 0;
        rendered.code_point = glyph.chr;
        auto const [left, right] = place(glyph);
        rendered.rect = Rect { left, top, right, bottom };
    }
}

void render_glyphs(TextRow const& row, TextLayoutJob const* job, Vec2 origin, std::vector<LayoutGlyph>& output)
{
    render_glyphs(std::span<TextGlyph const>(row.glyphs), row, job, origin, output, [&](TextGlyph const& glyph) {
        return std::pair { glyph.x + origin.x, glyph.x + glyph.advance + origin.x };
    });
}

// A shed row's characters, where its glyphs would be without their places.
void render_characters(LaidOutText const& text, Vec2 origin, std::vector<LayoutGlyph>& output)
{
    TextRow const& row = text.rows.front();
    float const left = row.rect.min_x + origin.x;
    render_glyphs(TextCache::shed_row_characters(text), row, text.job.get(), origin, output, [&](TextCharacter const&) {
        return std::pair { left, left };
    });
}

// The union of the nodes' bounds moved to the canvas; the zero rectangle there when there is
// nothing finite to unite.
Rect area_rect(std::vector<LayoutNode> const& nodes, Vec2 offset)
{
    Rect rect = Rect::empty();
    for (auto const& node : nodes)
        rect.unite(node.bounds());
    if (nodes.empty() || !rect.is_finite())
        rect = zero_rect;
    return moved(rect, offset);
}

// A header or footer: its blocks and the union of its nodes' bounds; nothing without one.
void render_area(std::optional<std::vector<LayoutNode>> const& nodes, Vec2 offset, std::vector<LayoutBlock>& blocks, Rect& rect, RenderedGlyphs glyphs)
{
    if (!nodes)
        return;
    blocks.reserve(nodes->size());
    for (auto const& node : *nodes)
        PageRenderer::render_node(offset, node, blocks, glyphs);
    rect = area_rect(*nodes, offset);
}

void render_notes(std::vector<ShapedNote> const& notes, Vec2 offset, std::vector<NoteLayout>& output, RenderedGlyphs glyphs)
{
    output.reserve(notes.size());
    for (auto const& note : notes) {
        NoteLayout& area = output.emplace_back();
        area.blocks.reserve(note.nodes.size());
        for (auto const& node : note.nodes)
            PageRenderer::render_node(offset, node, area.blocks, glyphs);
        if (!note.separator)
            area.note_id = note.note_id;
        area.rect = area_rect(note.nodes, offset);
    }
}

}

namespace {

// A line whose y on the page is `y`.
void render_line(Vec2 offset, ShapedLine const& line, float y, std::vector<LayoutBlock>& output, RenderedGlyphs glyphs)
{
    // A line far from the view when it was shaped has its glyphs laid out again here, unless
    // only its text is read.
    bool const text_only = glyphs == RenderedGlyphs::TextOnly && line.row_text && line.row_text->glyphs_shed;
    auto const text = text_only ? line.row_text : TextCache::row_glyphs(line.row_text);
    if (!text || text->rows.empty())
        return;
    TextRow const& row = text->rows.front();
    Vec2 const origin { line.x + offset.x, y + offset.y };
    LayoutBlock& block = output.emplace_back();
    block.kind = LayoutBlockKind::Line;
    block.rect = moved(row.rect, origin);
    if (text_only) {
        render_characters(*text, origin, block.glyphs);
    } else {
        block.text_bottom = text_bottom(*text, row) + origin.y;
        render_glyphs(row, text->job.get(), origin, block.glyphs);
    }
    // The objects in the line follow it, as objects above lines follow their paragraph.
    for (auto const& object : line.objects())
        PageRenderer::render_node(offset, object, output, glyphs);
}

}

void PageRenderer::render_node(Vec2 offset, LayoutNode const& node, std::vector<LayoutBlock>& output, RenderedGlyphs glyphs)
{
    switch (node.kind()) {
    case LayoutNodeKind::Paragraph: {
        auto const& paragraph = *node.as_paragraph();
        LayoutBlock& block = output.emplace_back();
        block.kind = LayoutBlockKind::Paragraph;
        block.rect = moved(paragraph.bounds(), offset);
        block.block_id = paragraph.block_id;
        block.section_index = static_cast<uint32_t>(paragraph.section_index());
        block.is_split = paragraph.is_split;
        block.children.reserve(paragraph.items.size());
        for (auto const& item : paragraph.items)
            render_node(offset, item, block.children, glyphs);
        return;
    }
    case LayoutNodeKind::Line:
        render_line(offset, *node.as_line(), node.as_line()->y, output, glyphs);
        return;
    case LayoutNodeKind::Placed: {
        auto const& placed = *node.as_placed();
        auto const& paragraph = *placed.shaped;
        LayoutBlock& block = output.emplace_back();
        block.kind = LayoutBlockKind::Paragraph;
        block.rect = moved(placed.bounds(), offset);
        block.block_id = paragraph.block_id;
        block.section_index = static_cast<uint32_t>(paragraph.section_index());
        block.children.reserve(paragraph.items.size());
        // Lines and empty items only.
        placed.for_each_item([&](LayoutNode const& item, float y) {
            if (auto const* line = item.as_line())
                render_line(offset, *line, y, block.children, glyphs);
            else
                block.children.emplace_back().kind = LayoutBlockKind::Empty;
        });
        return;
    }
    case LayoutNodeKind::Dormant: {
        // One nothing shapes again (its layout gone): its block, and a line of as many glyphs
        // as its record counts (the label's, then one unknown character an entry), each an
        // empty rectangle at the line's left edge, so that a walk over its text finds what
        // the count found.
        auto const& dormant = *node.as_dormant();
        LayoutBlock& block = output.emplace_back();
        block.kind = LayoutBlockKind::Paragraph;
        block.rect = moved(node.bounds(), offset);
        block.block_id = dormant.block_id;
        block.section_index = dormant.section_index();
        LayoutBlock& line = block.children.emplace_back();
        line.kind = LayoutBlockKind::Line;
        float const line_top = block.rect.min_y + dormant.placed_before;
        line.rect = Rect { block.rect.min_x, line_top, block.rect.max_x, line_top + dormant.row_height };
        LayoutGlyph glyph;
        glyph.rect = Rect { line.rect.min_x, line.rect.min_y, line.rect.min_x, line.rect.max_y };
        glyph.code_point = 0xFFFD;
        line.glyphs.assign(dormant.text.end, glyph);
        for (size_t g = 0; g < dormant.text.first; ++g)
            line.glyphs[g].kind = static_cast<uint8_t>(GlyphKind::ListLabel);
        return;
    }
    case LayoutNodeKind::Comment: {
        auto const& comment = *node.as_comment();
        if (comment.range_start && !comment.range_end)
            return;
        LayoutBlock& block = output.emplace_back();
        block.kind = LayoutBlockKind::Comment;
        block.rect = moved(node.bounds(), offset);
        block.comment_id = comment.comment_id;
        block.children.reserve(comment.blocks.size());
        for (auto const& child : comment.blocks)
            render_node(offset, child, block.children, glyphs);
        return;
    }
    case LayoutNodeKind::Container: {
        auto const& container = *node.as_container();
        LayoutBlock& block = output.emplace_back();
        block.kind = LayoutBlockKind::Container;
        block.rect = moved(container.bounds(), offset);
        block.block_id = container.block_id;
        block.is_split = container.is_split;
        block.repeated = container.repeated;
        block.children.reserve(container.children.size());
        for (auto const& child : container.children)
            render_node(offset, child, block.children, glyphs);
        return;
    }
    case LayoutNodeKind::Image: {
        auto const& image = *node.as_image();
        LayoutBlock& block = output.emplace_back();
        block.kind = LayoutBlockKind::Image;
        block.rect = moved(image.rect, offset);
        block.source = image.source;
        return;
    }
    case LayoutNodeKind::Empty:
        output.emplace_back().kind = LayoutBlockKind::Empty;
        return;
    }
}

PageLayout PageRenderer::render_page(PaginatedPage const& page, Vec2 offset, RenderedGlyphs glyphs)
{
    PageLayout layout;
    layout.page_rect = moved(page.page_rect, offset);
    layout.section_index = page.section_index;
    layout.section_first = page.section_first;
    render_area(page.header, offset, layout.header, layout.header_rect, glyphs);
    layout.body.reserve(page.body.size());
    for (auto const& node : page.body) {
        // A dormant paragraph is rendered as its placed record, shaped again.
        auto const* dormant = node.as_dormant();
        auto shaped = dormant ? page.woken(*dormant) : nullptr;
        if (shaped)
            render_node(offset, LayoutNode(PlacedParagraph { std::move(shaped), dormant->top, dormant->placed_before }), layout.body, glyphs);
        else
            render_node(offset, node, layout.body, glyphs);
    }
    render_notes(page.footnotes, offset, layout.footnotes, glyphs);
    render_notes(page.endnotes, offset, layout.endnotes, glyphs);
    render_area(page.footer, offset, layout.footer, layout.footer_rect, glyphs);
    return layout;
}

namespace {

template<typename Pages>
std::vector<PageLayout> render_stacked(Pages const& pages, std::array<float, 2>& page_stack_extent)
{
    std::vector<PageLayout> rendered;
    rendered.reserve(pages.size());
    float page_y = 0;
    for (auto const& page : pages) {
        rendered.push_back(PageRenderer::render_page(page, Vec2 { 0, page_y }));
        float const height = page.page_rect.height();
        page_stack_extent[1] = page_y + height;
        page_y += height + page_gap;
    }
    return rendered;
}

}

std::vector<PageLayout> PageRenderer::render_pages(std::vector<PaginatedPage> const& pages, std::array<float, 2>& page_stack_extent)
{
    return render_stacked(pages, page_stack_extent);
}

std::vector<PageLayout> PageRenderer::render_pages(PageList const& pages, std::array<float, 2>& page_stack_extent)
{
    return render_stacked(pages, page_stack_extent);
}

}
