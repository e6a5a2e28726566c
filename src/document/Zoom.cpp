#include "document/Zoom.h"

#include <algorithm>
#include <cmath>

namespace quarvel::document {

namespace {

// The point's place on `page`, its rectangle on the screen.
ZoomAnchor anchor_on(size_t page, rendering::Rect const& rect, float x, float y, uint64_t change_count)
{
    auto fraction = [](float at, float from, float length) { return length > 0 ? (at - from) / length : 0.0f; };
    return { page, fraction(x, rect.min_x, rect.width()), fraction(y, rect.min_y, rect.height()), x, y, change_count };
}

// A PDF's page under the point, from its column of pages: those far from the view are not
// placed on the canvas at the zoom shown. Nothing while the column is not placed at it.
std::optional<ZoomAnchor> pdf_anchor(OpenDocument const& record, float x, float y)
{
    auto const& data = record.pdf_data;
    size_t const count = data.column_pages();
    if (count == 0 || !data.column_at(record.zoom))
        return std::nullopt;
    // The first page whose foot is not above the point, else the last.
    size_t const page = std::min(data.first_page_reaching(record.canvas.to_page(x, y).y, count), count - 1);
    return anchor_on(page, record.canvas.to_view(data.column_rect(page)), x, y, record.change_count());
}

template<typename NewZoom>
std::optional<float> change_zoom(DocumentHandle const& handle, float x, float y, NewZoom const& new_zoom)
{
    auto record = handle.write();
    auto pages = record->canvas.pages();
    if (pages.empty())
        return std::nullopt;
    auto bounds = rendering::Rect::empty();
    // The page under the point: the first whose foot is below it, else the last.
    std::optional<size_t> under;
    rendering::Rect under_rect;
    for (size_t index = 0; index < pages.size(); ++index) {
        auto const rect = record->canvas.to_view(pages[index]->page_rect);
        bounds.unite(rect);
        if (!under && (y <= rect.max_y || index + 1 == pages.size())) {
            under = index;
            under_rect = rect;
        }
    }
    if (!(bounds.min_x <= x && x <= bounds.max_x && bounds.min_y <= y && y <= bounds.max_y))
        return std::nullopt;
    float const wanted = new_zoom(record->zoom);
    float const zoom = std::isfinite(wanted) ? std::clamp(wanted, min_zoom, max_zoom) : 1.0f;
    // At a bound the layout stays as it is.
    if (zoom == record->zoom)
        return std::nullopt;
    // A zoom asked again before the pages were laid out at the last one keeps the first's
    // point: the pages it would be taken from are the old ones.
    if (!record->zoom_anchor || record->drawn_zoom == record->zoom)
        record->zoom_anchor = record->is_pdf ? pdf_anchor(*record, x, y) : anchor_on(*under, under_rect, x, y, record->change_count());
    record->zoom = zoom;
    if (record->layout) {
        record->layout->package.invalidate_framed();
        record->layout->package.invalidate_shaped();
        record->layout->package.invalidate_paginated();
    }
    record->annotations.reset();
    if (record->layout)
        record->layout->package.invalidate_numbered();
    record->needs_redraw = true;
    return record->zoom / record->drawn_zoom;
}

}

std::optional<float> zoom_in(DocumentHandle const& handle, float x, float y)
{
    return change_zoom(handle, x, y, [](float zoom) { return zoom + 0.1f; });
}

std::optional<float> zoom_out(DocumentHandle const& handle, float x, float y)
{
    return change_zoom(handle, x, y, [](float zoom) { return zoom - 0.1f; });
}

std::optional<float> reset_zoom(DocumentHandle const& handle, float x, float y)
{
    return change_zoom(handle, x, y, [](float) { return 1.0f; });
}

std::optional<float> zoom_by(DocumentHandle const& handle, float x, float y, float factor)
{
    // A factor that is no positive number changes nothing.
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return std::nullopt;
    return change_zoom(handle, x, y, [&](float zoom) { return zoom * factor; });
}

void reset_layouts(std::span<DocumentHandle const> documents)
{
    for (auto const& handle : documents) {
        auto record = handle.write();
        if (record->is_pdf) {
            for (auto& slot : record->pdf_data.textured_pages) {
                slot.has_picture = false;
                slot.state = PageState::Wanted;
            }
            record->needs_redraw = true;
        } else {
            record->reset_layout();
        }
    }
}

}
