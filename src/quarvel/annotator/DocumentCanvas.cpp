#include "quarvel/annotator/DocumentCanvas.h"

#include "quarvel/annotator/DrawListPainter.h"
#include "quarvel/annotator/PageSheets.h"
#include "quarvel/annotator/PdfCanvas.h"

#include "document/OpenDocument.h"
#include "rendering/DormantPages.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <imgui_internal.h>
#include <optional>
#include <utility>

namespace quarvel::annotator {

namespace {

// Pages larger than this in device pixels (a page zoomed far in) are painted as they are.
constexpr double max_sheet_side = 4096;

void paint_nodes(Tessellator& tessellator, std::vector<rendering::LayoutNode> const& nodes, Painter& painter)
{
    for (auto const& node : nodes)
        paint_layout_node(tessellator, node, painter);
}

void paint_note_areas(Tessellator& tessellator, std::vector<rendering::ShapedNote> const& areas, Painter& painter, bool with_rules)
{
    for (auto const& area : areas) {
        if (area.separator && with_rules) {
            Rect bounds = Rect::empty();
            for (auto const& node : area.nodes)
                bounds.unite(node.bounds());
            // An area without nodes has no rule to show.
            if (!bounds.is_empty()) {
                float y = tessellator.origin.y + (bounds.min_y + bounds.max_y) / 2;
                painter.line({ tessellator.origin.x + bounds.min_x, y }, { tessellator.origin.x + bounds.max_x, y }, 1, colors::note_rule);
            }
        }
        paint_nodes(tessellator, area.nodes, painter);
    }
}

}

void paint_page(Tessellator& tessellator, rendering::PaginatedPage const& page, Rect const& screen, Painter& painter)
{
    painter.fill_rect(screen, tessellator.dark_mode ? colors::page_sheet_dark : colors::page_sheet);
    if (tessellator.debug_outlines)
        painter.outline_rect(translated(page.content_rect, { screen.min_x, screen.min_y }), 1, colors::debug_content);
    painter.outline_rect(screen, 1, colors::page_outline);
    // What a page holds is shown on its sheet only.
    painter.push_clip(screen);
    // The drawings behind the text, the text, then the drawings in front of it.
    FloatLayer const layer = tessellator.floats;
    for (FloatLayer pass : { FloatLayer::Behind, FloatLayer::None, FloatLayer::InFront }) {
        tessellator.floats = pass;
        if (page.header)
            paint_nodes(tessellator, *page.header, painter);
        paint_nodes(tessellator, page.body, painter);
        if (pass == FloatLayer::None) {
            for (auto const& rule : page.column_rules) {
                Vec2 const top { tessellator.origin.x + rule.x, tessellator.origin.y + rule.top };
                painter.line(top, { top.x, tessellator.origin.y + rule.bottom }, 1, tessellator.dark_mode ? colors::white : colors::black);
            }
        }
        paint_note_areas(tessellator, page.footnotes, painter, pass == FloatLayer::None);
        paint_note_areas(tessellator, page.endnotes, painter, pass == FloatLayer::None);
        if (page.footer)
            paint_nodes(tessellator, *page.footer, painter);
    }
    tessellator.floats = layer;
    painter.pop_clip();
}

namespace {

// Draws the page from its sheet, painting the sheet first when none is kept; false when the
// page is to be painted as it is.
bool paint_page_from_sheet(Tessellator& tessellator, document::OpenDocument const& document, size_t index, rendering::PaginatedPage const& page, Rect const& screen, Painter& painter)
{
    if (!tessellator.page_sheets || tessellator.debug_outlines || !tessellator.font_texture_size)
        return false;
    float const ppp = tessellator.pixels_per_point;
    if (!(ppp > 0))
        return false;
    // The sheet starts on the device pixel the page's corner falls in; the corner's place
    // within it is part of what the sheet shows.
    Vec2 const corner { std::floor(screen.min_x * ppp) / ppp, std::floor(screen.min_y * ppp) / ppp };
    Vec2 const phase { screen.min_x - corner.x, screen.min_y - corner.y };
    double const width = std::ceil((double(phase.x) + screen.width()) * ppp);
    double const height = std::ceil((double(phase.y) + screen.height()) * ppp);
    if (!(width >= 1 && height >= 1 && width <= max_sheet_side && height <= max_sheet_side))
        return false;
    // The rendered page stands for what the page shows: a layout hands over the same one for
    // a page that did not change.
    auto const rendered = document.canvas.pages();
    if (index >= rendered.size() || !rendered[index])
        return false;
    std::shared_ptr<void const> const content = rendered[index];
    PageSheetKey const key {
        .document = &document,
        .content = content.get(),
        .page = index,
        .zoom = document.zoom,
        .pixels_per_point = ppp,
        .phase_x = phase.x,
        .phase_y = phase.y,
        .dark_mode = tessellator.dark_mode,
        .atlas = tessellator.font_texture,
        .atlas_width = tessellator.font_texture_size->first,
        .atlas_height = tessellator.font_texture_size->second,
    };
    Rect const shown { corner.x, corner.y, corner.x + float(width / ppp), corner.y + float(height / ppp) };
    if (auto texture = tessellator.page_sheets->find(key)) {
        painter.image(shown, *texture);
        return true;
    }
    // The page painted from the sheet's corner; kept only when nothing on it is still to come
    // (text before the atlas has its size, a picture that decodes, an animation).
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), ImVec2(float(width / ppp), float(height / ppp)));
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    DrawListPainter sheet_painter(list);
    Tessellator sheet = tessellator;
    sheet.origin = { tessellator.origin.x - corner.x, tessellator.origin.y - corner.y };
    sheet.text_skipped = 0;
    sheet.pictures_waiting = 0;
    sheet.pictures_changing = 0;
    paint_page(sheet, page, translated(screen, { -corner.x, -corner.y }), sheet_painter);
    tessellator.text_skipped += sheet.text_skipped;
    tessellator.pictures_waiting += sheet.pictures_waiting;
    tessellator.pictures_changing += sheet.pictures_changing;
    if (sheet.text_skipped > 0 || sheet.pictures_waiting > 0 || sheet.pictures_changing > 0)
        return false;
    auto texture = tessellator.page_sheets->paint(key, content, uint32_t(width), uint32_t(height), list);
    if (!texture)
        return false;
    painter.image(shown, *texture);
    return true;
}

// A page in view or near it counts the sheet it takes, or would take, in the budget.
void need_sheet(Tessellator const& tessellator, rendering::PaginatedPage const& page)
{
    float const ppp = tessellator.pixels_per_point;
    if (!tessellator.page_sheets || tessellator.debug_outlines || !(ppp > 0))
        return;
    // The corner's place within a device pixel adds at most one to each side.
    double const width = std::ceil(double(page.page_rect.width()) * ppp) + 1;
    double const height = std::ceil(double(page.page_rect.height()) * ppp) + 1;
    if (width <= max_sheet_side && height <= max_sheet_side)
        tessellator.page_sheets->need(uint32_t(width), uint32_t(height));
}

}

void align_canvas(document::OpenDocument& document, Vec2 origin)
{
    auto pages = document.canvas.pages();
    if (pages.empty())
        return;
    // Pages are stacked downwards from the first one, all at x 0: its corner is the corner of
    // their union.
    Rect first = document.canvas.to_view(pages.front()->page_rect);
    Vec2 d { origin.x - first.min_x, origin.y - first.min_y };
    if (d.x != 0 || d.y != 0)
        document.canvas.transform(d, 1);
}

Rect pages_area(document::OpenDocument const& document)
{
    auto pages = document.canvas.pages();
    if (pages.empty())
        return Rect::empty();
    // A PDF's pages lie where its column's table puts them, placed or not.
    if (document.is_pdf && !document.locked)
        return pdf_pages_area(document);
    Rect area = Rect::empty();
    for (auto const& page : pages)
        area.unite(document.canvas.to_view(page->page_rect));
    return area;
}

CanvasPlacement place_and_paint_pages(document::OpenDocument& document, Tessellator& tessellator, Painter& painter, CanvasRegion const& region)
{
    CanvasPlacement placement;
    if (document.locked) {
        empty_locked_canvas(document, rendering::monotonic_now());
    } else if (document.is_pdf) {
        placement.placed = true;
        placement.min_size = place_pdf_pages(document, painter, PdfFrame { region.cursor, region.clip, tessellator.debug_outlines, tessellator.page_images });
    } else {
        tessellator.origin = region.cursor;
        auto const* paginated = document.layout ? std::as_const(*document.layout).package.paginated() : nullptr;
        if (paginated) {
            placement.placed = true;
            align_canvas(document, tessellator.origin);
            float height = page_gap;
            float width = 0;
            for (auto const& page : paginated->pages) {
                height += page.page_rect.height() + page_gap;
                width = std::max(width, page.page_rect.width());
            }
            placement.min_size = { width, height };
            Rect clip = region.clip;
            document.canvas.shown_in(clip);
            std::optional<size_t> first_shown;
            size_t last_shown = 0;
            for (size_t index = 0; index < paginated->pages.size(); ++index) {
                auto const& page = paginated->pages[index];
                Rect screen = translated(Rect { page.page_rect.min_x, page.page_rect.min_y, page.page_rect.min_x + page.page_rect.width(), page.page_rect.min_y + page.page_rect.height() }, tessellator.origin);
                if (intersects(screen, clip)) {
                    first_shown = first_shown.value_or(index);
                    last_shown = index;
                    // A page shown holds what it shows.
                    if (page.dormant > 0)
                        rendering::DormantPages::wake(*document.layout, index);
                    need_sheet(tessellator, page);
                    if (!paint_page_from_sheet(tessellator, document, index, page, screen, painter))
                        paint_page(tessellator, page, screen, painter);
                }
                tessellator.origin.y += page.page_rect.height() + page_gap;
            }
            // The pages just scrolled past keep their sheets within the budget.
            if (first_shown) {
                auto const margin = size_t(sheet_margin_pages);
                for (size_t index = *first_shown - std::min(*first_shown, margin); index < *first_shown; ++index)
                    need_sheet(tessellator, paginated->pages[index]);
                for (size_t index = last_shown + 1; index < std::min(paginated->pages.size(), last_shown + 1 + margin); ++index)
                    need_sheet(tessellator, paginated->pages[index]);
            }
        }
    }
    if (tessellator.debug_outlines)
        painter.outline_rect(Rect { region.cursor.x, region.cursor.y, region.cursor.x + placement.min_size.x, region.cursor.y + placement.min_size.y }, 1, colors::debug_region);
    document.needs_redraw = false;
    document.drawn_zoom = document.zoom;
    return placement;
}

}
