#include "document/Zoom.h"

#include <algorithm>
#include <cmath>

namespace quarvel::document {

namespace {

template<typename NewZoom>
std::optional<float> change_zoom(DocumentHandle const& handle, float x, float y, NewZoom const& new_zoom)
{
    auto record = handle.write();
    auto pages = record->canvas.pages();
    if (pages.empty())
        return std::nullopt;
    auto bounds = rendering::Rect::empty();
    for (auto const& page : pages)
        bounds.unite(record->canvas.to_view(page->page_rect));
    if (!(bounds.min_x <= x && x <= bounds.max_x && bounds.min_y <= y && y <= bounds.max_y))
        return std::nullopt;
    float const wanted = new_zoom(record->zoom);
    float const zoom = std::isfinite(wanted) ? std::clamp(wanted, min_zoom, max_zoom) : 1.0f;
    // At a bound the layout stays as it is.
    if (zoom == record->zoom)
        return std::nullopt;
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
