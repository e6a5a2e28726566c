#include "quarvel/annotator/PdfCanvas.h"

#include "cursor/PageQueries.h"
#include "document/OpenDocument.h"
#include "document/PageRequests.h"
#include "quarvel/annotator/DocumentCanvas.h"

#include <algorithm>
#include <cmath>

namespace quarvel::annotator {

namespace {

using rendering::LayoutBlockKind;
using rendering::PageLayout;
using rendering::SharedPage;

bool is_placed(PageLayout const& page)
{
    return std::isfinite(page.page_rect.min_x) && std::isfinite(page.page_rect.min_y);
}

// The page's text geometry on `rect` (canvas coordinates): placed from page points at `zoom`
// the first time, else moved and scaled from where it lay. Null when it lies there already.
SharedPage placed_on(PageLayout const& page, Rect const& rect, float zoom)
{
    Vec2 offset { rect.min_x, rect.min_y };
    float scale = zoom;
    if (is_placed(page)) {
        if (page.page_rect == rect)
            return nullptr;
        // The ratio of the sizes is the ratio of the zooms the page was placed at.
        float const previous = page.page_rect.width();
        scale = previous > 0 ? rect.width() / previous : 1;
        offset = { rect.min_x - page.page_rect.min_x * scale, rect.min_y - page.page_rect.min_y * scale };
    }
    PageLayout moved = page;
    cursor::transform(moved, offset, scale);
    moved.page_rect = rect;
    return std::make_shared<rendering::RenderedPage const>(std::move(moved), rendering::RenderedPage::Packed { .rendered = true });
}

// Canvas coordinates put the first page's top-left at (0, 0); the view moves them to `origin`.
void move_view_to(cursor::Canvas& canvas, Vec2 origin)
{
    Vec2 const offset = canvas.view_offset();
    float const scale = canvas.view_scale();
    if (scale == 1 && offset.x == origin.x && offset.y == origin.y)
        return;
    float const k = 1 / scale;
    canvas.transform({ origin.x - offset.x * k, origin.y - offset.y * k }, k);
}

void outline_text(Painter& painter, cursor::Canvas const& canvas, PageLayout const& page)
{
    for (auto const& block : page.body) {
        if (block.kind != LayoutBlockKind::Paragraph)
            continue;
        for (auto const& line : block.children) {
            if (line.kind != LayoutBlockKind::Line)
                continue;
            painter.outline_rect(canvas.to_view(line.rect), 1, colors::pdf_line_outline);
            for (auto const& glyph : line.glyphs) {
                if (glyph.has_rect())
                    painter.outline_rect(canvas.to_view(glyph.rect), 1, colors::pdf_glyph_outline);
            }
        }
        painter.outline_rect(canvas.to_view(block.rect), 1, colors::pdf_block_outline);
    }
}

// The gap's rectangle is kept on a 1/32-point grid, so page tops do not drift.
float after_gap(float y)
{
    return std::round((y + page_gap) * 32) / 32;
}

}

void place_pdf_column(document::OpenDocument& document)
{
    auto& data = document.pdf_data;
    auto const& slots = data.textured_pages;
    size_t const layouts = document.canvas.pages().size();
    float const zoom = document.zoom;
    if (data.page_tops.size() == slots.size() + 1 && data.column_zoom == zoom && data.column_layouts == layouts)
        return;
    data.page_tops.resize(slots.size() + 1);
    float y = 0;
    float width = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        data.page_tops[i] = y;
        y += slots[i].height * zoom;
        width = std::max(width, slots[i].width * zoom);
        // A slot without its text layout keeps its space but no gap.
        if (i < layouts)
            y = after_gap(y);
    }
    data.page_tops[slots.size()] = y;
    data.column_width = width;
    data.column_zoom = zoom;
    data.column_layouts = layouts;
}

Rect pdf_page_rect(document::OpenDocument const& document, uint64_t page)
{
    return document.pdf_data.column_rect(page);
}

namespace {

// Places the page's text geometry where the column shows the page; true when it moved.
bool place_page(document::OpenDocument& document, uint64_t page)
{
    auto& canvas = document.canvas;
    auto moved = placed_on(*canvas.pages()[page]->layout(), pdf_page_rect(document, page), document.zoom);
    if (!moved)
        return false;
    canvas.replace_page(page, std::move(moved), canvas.laid_out_at());
    return true;
}

// The pages of the column that may meet the rows from `top` to `bottom` (canvas coordinates):
// from the first whose bottom is not above `top` to before the first whose top is below
// `bottom`.
document::PageSpan pages_between(document::OpenDocument const& document, float top, float bottom)
{
    auto const& data = document.pdf_data;
    size_t const count = data.textured_pages.size();
    size_t const first = data.first_page_reaching(top, count);
    auto const tops = data.page_tops.begin();
    size_t const end = size_t(std::upper_bound(tops + std::ptrdiff_t(first), tops + std::ptrdiff_t(count), bottom) - tops);
    return { first, end };
}

}

Vec2 place_pdf_pages(document::OpenDocument& document, Painter& painter, PdfFrame const& frame)
{
    auto& canvas = document.canvas;
    auto& visible = document.pdf_data.visible_pages;
    visible.clear();
    move_view_to(canvas, frame.origin);
    place_pdf_column(document);

    auto const& slots = document.pdf_data.textured_pages;
    size_t const layouts = canvas.pages().size();
    // Only the pages the clip meets are looked at: the frame costs what it shows.
    auto const candidates = pages_between(document, frame.clip.min_y - frame.origin.y, frame.clip.max_y - frame.origin.y);
    for (uint64_t i = candidates.first; i < std::min<uint64_t>(candidates.end, layouts); ++i) {
        Rect const screen = translated(pdf_page_rect(document, i), frame.origin);
        if (intersects(screen, frame.clip))
            visible.push_back(i);
    }
    // The pages near the view have their text geometry on their pages, ready when scrolled to.
    auto const near = document::pages_near_view(visible, layouts);
    bool replaced = false;
    for (uint64_t i = near.first; i < near.end; ++i)
        replaced |= place_page(document, i);
    for (uint64_t i : visible) {
        Rect const screen = translated(pdf_page_rect(document, i), frame.origin);
        if (document.path && frame.images) {
            if (auto texture = frame.images->page_texture(*document.path, i))
                painter.image(screen, texture);
        }
        if (frame.debug_outlines)
            outline_text(painter, canvas, *canvas.pages()[i]->layout());
        painter.outline_rect(screen, 1, colors::page_outline);
    }
    // The pages near the view keep their textures as if shown, ready when scrolled to.
    if (document.path && frame.images) {
        auto const kept = document::pages_near_view(visible, slots.size());
        for (uint64_t i = kept.first; i < kept.end; ++i)
            frame.images->keep(*document.path, i, slots[i].width, slots[i].height);
    }
    if (replaced || document.needs_redraw || !canvas.is_built())
        canvas.rebuild_changed_items();
    return { document.pdf_data.column_width, document.pdf_data.page_tops.back() };
}

void place_pdf_page_of(document::OpenDocument& document, cursor::Cursor const& at)
{
    auto& canvas = document.canvas;
    if (!document.is_pdf || document.locked || !canvas.is_built())
        return;
    auto location = canvas.locate(at);
    if (!location || location->item >= canvas.item_count())
        return;
    place_pdf_column(document);
    size_t const page = canvas.page_of_item(location->item);
    if (page < canvas.pages().size() && page < document.pdf_data.textured_pages.size() && place_page(document, page))
        canvas.rebuild_changed_items();
}

Rect pdf_pages_area(document::OpenDocument const& document)
{
    auto const& data = document.pdf_data;
    size_t const shown = data.column_pages();
    if (shown == 0 || data.page_tops.size() != data.textured_pages.size() + 1)
        return Rect::empty();
    Rect const column { 0, 0, data.column_width, data.column_rect(shown - 1).max_y };
    return document.canvas.to_view(column);
}

bool add_page_text(document::OpenDocument& document, uint64_t page, std::vector<rendering::LayoutBlock> blocks, rendering::MonotonicTime now)
{
    auto& canvas = document.canvas;
    if (page >= canvas.pages().size())
        return false;
    auto changed = std::make_shared<PageLayout>(*canvas.pages()[page]->layout());
    auto const& slots = document.pdf_data.textured_pages;
    if (is_placed(*changed) && page < slots.size() && slots[page].width > 0) {
        float const scale = changed->page_rect.width() / slots[page].width;
        for (auto& block : blocks)
            cursor::transform(block, { changed->page_rect.min_x, changed->page_rect.min_y }, scale);
    }
    changed->body.insert(changed->body.end(), std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
    canvas.replace_page(page, std::make_shared<rendering::RenderedPage const>(std::move(*changed), rendering::RenderedPage::Packed { .rendered = true }), now);
    document.needs_redraw = true;
    return true;
}

void empty_locked_canvas(document::OpenDocument& document, rendering::MonotonicTime now)
{
    auto& canvas = document.canvas;
    if (canvas.is_built() && !canvas.has_pages() && canvas.items().empty())
        return;
    canvas.forget();
    canvas.set_pages({}, now);
    canvas.rebuild_items();
}

}
