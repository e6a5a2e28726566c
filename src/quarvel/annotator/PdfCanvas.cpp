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
    return std::make_shared<rendering::RenderedPage const>(std::move(moved));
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

Vec2 place_pdf_pages(document::OpenDocument& document, Painter& painter, PdfFrame const& frame)
{
    auto& canvas = document.canvas;
    auto& visible = document.pdf_data.visible_pages;
    visible.clear();
    move_view_to(canvas, frame.origin);

    auto const& slots = document.pdf_data.textured_pages;
    auto const pages = canvas.pages();
    // A copy of the page list once a page moves; scrolling moves none.
    std::vector<SharedPage> moved_pages;
    float const zoom = document.zoom;
    float y = 0;
    float width = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        Rect const local { 0, y, slots[i].width * zoom, y + slots[i].height * zoom };
        y = local.max_y;
        width = std::max(width, local.width());
        if (i >= pages.size())
            continue;

        Rect const screen = translated(local, frame.origin);
        bool const shown = intersects(screen, frame.clip);
        if (shown) {
            visible.push_back(i);
            if (document.path && frame.images) {
                if (auto texture = frame.images->page_texture(*document.path, i))
                    painter.image(screen, texture);
            }
        }
        if (auto moved = placed_on(*(moved_pages.empty() ? pages[i] : moved_pages[i])->layout(), local, zoom)) {
            if (moved_pages.empty())
                moved_pages.assign(pages.begin(), pages.end());
            moved_pages[i] = std::move(moved);
        }
        if (shown && frame.debug_outlines)
            outline_text(painter, canvas, *(moved_pages.empty() ? pages[i] : moved_pages[i])->layout());
        painter.outline_rect(screen, 1, colors::page_outline);
        y = after_gap(y);
    }
    // The pages near the view keep their textures as if shown, ready when scrolled to.
    if (document.path && frame.images) {
        auto const near = document::pages_near_view(visible, slots.size());
        for (uint64_t i = near.first; i < near.end; ++i)
            frame.images->keep(*document.path, i, slots[i].width, slots[i].height);
    }
    bool const replaced = !moved_pages.empty();
    if (replaced)
        canvas.set_pages(std::move(moved_pages), canvas.laid_out_at());
    if (replaced || document.needs_redraw || !canvas.is_built())
        canvas.rebuild_items();
    return { width, y };
}

bool add_page_text(document::OpenDocument& document, uint64_t page, std::vector<rendering::LayoutBlock> blocks, rendering::MonotonicTime now)
{
    auto& canvas = document.canvas;
    if (page >= canvas.pages().size())
        return false;
    std::vector<SharedPage> pages(canvas.pages().begin(), canvas.pages().end());
    auto changed = std::make_shared<PageLayout>(*pages[page]->layout());
    auto const& slots = document.pdf_data.textured_pages;
    if (is_placed(*changed) && page < slots.size() && slots[page].width > 0) {
        float const scale = changed->page_rect.width() / slots[page].width;
        for (auto& block : blocks)
            cursor::transform(block, { changed->page_rect.min_x, changed->page_rect.min_y }, scale);
    }
    changed->body.insert(changed->body.end(), std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
    pages[page] = std::make_shared<rendering::RenderedPage const>(std::move(*changed));
    canvas.set_pages(std::move(pages), now);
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
