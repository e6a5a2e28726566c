#include "quarvel/annotator/CanvasInput.h"

#include "cursor/PageQueries.h"
#include "document/OpenDocument.h"
#include "quarvel/annotator/DocumentCanvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarvel::annotator {

namespace {

bool inside(Rect const& rect, Vec2 point)
{
    return !rect.is_empty() && rect.min_x <= point.x && point.x <= rect.max_x && rect.min_y <= point.y && point.y <= rect.max_y;
}

bool is_column_edge(cursor::BorderSide side)
{
    return side == cursor::BorderSide::Left || side == cursor::BorderSide::Right;
}

// The first cell of the row above a cell's row: a row's top edge is the bottom edge of the row
// above, which is the row whose height it sets. Nothing above the table's first row.
std::optional<cursor::Cursor> first_cell_above(docx::Docx const& model, cursor::Cursor cell)
{
    cursor::Cursor row = cell;
    if (!row.path.pop())
        return std::nullopt;
    cursor::Cursor table = row;
    if (!table.path.pop())
        return std::nullopt;
    auto const* story = cursor::story_elements(table, model);
    auto const* table_element = story ? cursor::element_at_path(*story, table.path) : nullptr;
    auto const rows = table_element ? table_element->children() : std::nullopt;
    if (!rows || row.path.last() >= rows->size())
        return std::nullopt;
    for (uint32_t above = row.path.last(); above-- > 0;) {
        auto const& element = (*rows)[above];
        if (!element.is(docx::Kind::Tr))
            continue;
        auto const cells = element.children();
        for (uint32_t i = 0; cells && i < cells->size(); ++i) {
            if (!(*cells)[i].is(docx::Kind::Tc))
                continue;
            cursor::Cursor found = row;
            found.path.last() = above;
            if (!found.path.push(i))
                return std::nullopt;
            return found;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<cursor::EditRequest> finish_border_drag(document::DocumentHandle const& handle, BorderDrag drag, Vec2 release, float zoom)
{
    if (!drag.pointer.border || drag.pointer.path.depth == 0)
        return std::nullopt;
    cursor::BorderSide side = *drag.pointer.border;
    // Let go where it was pressed: a click on a border, which resizes nothing.
    if (is_column_edge(side) ? release.x == drag.press_origin.x : release.y == drag.press_origin.y)
        return std::nullopt;
    cursor::Cursor pointer = drag.pointer;
    // One level up: the element that owns the border.
    pointer.path.pop();
    auto record = handle.read();
    // A row's top edge moves the row above, by its own height and the drag.
    if (side == cursor::BorderSide::Top) {
        auto above = first_cell_above(record->docx, pointer);
        if (!above)
            return std::nullopt;
        pointer = *above;
        pointer.border = cursor::BorderSide::Bottom;
    }
    auto const* block = record->canvas.layout_block(pointer);
    if (!block)
        return std::nullopt;
    if (is_column_edge(side)) {
        int32_t delta = drag_in_twips(release.x - drag.press_origin.x, zoom);
        if (delta == 0)
            return std::nullopt;
        return cursor::EditRequest(cursor::EditTarget::caret(pointer), cursor::EditOp(cursor::edit::ResizeTableColumn { pointer, delta }), true);
    }
    float block_height = record->canvas.view_scale() * block->rect.height();
    int32_t height = drag_in_twips(block_height + release.y - drag.press_origin.y, zoom);
    if (height < 0)
        return std::nullopt;
    return cursor::EditRequest(cursor::EditTarget::caret(pointer), cursor::EditOp(cursor::edit::SetTableRowHeight { pointer, height }), true);
}

// The first top-level container block (table cell) of a page holding the point that a hit
// test finds, else that page, else all pages.
Rect block_under(document::OpenDocument const& document, Vec2 at, Rect const& all_pages)
{
    auto const& canvas = document.canvas;
    for (auto const& page : canvas.pages()) {
        Rect page_rect = canvas.to_view(page->page_rect);
        if (!inside(page_rect, at))
            continue;
        Vec2 on_page = canvas.to_page(at.x, at.y);
        for (auto const& block : page->layout()->body) {
            if (block.kind != rendering::LayoutBlockKind::Container)
                continue;
            if (auto const* hit = cursor::hit_test(block, on_page.x, on_page.y))
                return canvas.to_view(hit->rect);
        }
        return page_rect;
    }
    return all_pages;
}

}

int32_t drag_in_twips(float points, float zoom)
{
    double value = double(points) * 20.0 / (double(zoom) * 1.25);
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

PointerOutcome canvas_input(document::DocumentHandle const& handle, PointerState& state, PointerFrame const& frame, rendering::MonotonicTime)
{
    PointerOutcome outcome;
    if (frame.pinching)
        return outcome;
    outcome.button_down = frame.any_button_down;
    if (frame.primary_pressed)
        state.series_clear = (frame.primary_press_count <= 1 || state.series_clear) && !frame.modal_open && !frame.popup_open;
    if (!frame.primary_down)
        state.press_on_pages = false;
    // A new press ends whatever drag went before it (one whose release its pane never saw).
    if (frame.primary_pressed)
        state.border_drag.reset();
    Rect interaction_area;
    bool dragging = false;
    // What lies under the pointer on these pages in this frame; nothing while it is elsewhere
    // (a panel, a bar, another pane), so that a border it rested on before is not pressed from
    // there.
    std::optional<cursor::Cursor> hovered;
    {
        auto record = handle.read();
        Rect pages = pages_area(*record);
        interaction_area = pages.is_empty() ? pages : intersection(pages, frame.clip);
        dragging = record->selection.dragging;
        if (frame.latest && inside(interaction_area, *frame.latest))
            outcome.shape = PointerShape::Text;
        if (frame.interaction && std::any_of(frame.shields.begin(), frame.shields.end(), [&](Rect const& shield) { return inside(shield, *frame.interaction); }))
            return outcome;
        if (frame.latest && inside(interaction_area, *frame.latest) && !frame.modal_open) {
            Vec2 at = *frame.latest;
            if (frame.debug_overlay)
                outcome.debug_outline = block_under(*record, at, pages);
            hovered = record->canvas.pointer_at_point(at.x, at.y);
        }
    }
    if (frame.modal_open || frame.popup_open)
        return outcome;
    if (frame.pressed && frame.primary_down)
        state.press_on_pages = frame.press_origin && inside(interaction_area, *frame.press_origin);

    std::optional<cursor::BorderSide> const hovered_border = hovered ? hovered->border : std::nullopt;
    if (!dragging) {
        if (hovered_border)
            outcome.shape = is_column_edge(*hovered_border) ? PointerShape::ResizeColumn : PointerShape::ResizeRow;
        if (!state.border_drag && hovered_border && frame.primary_pressed && frame.primary_down && state.press_on_pages && frame.interaction)
            state.border_drag = BorderDrag { handle.weak(), *hovered, *frame.interaction };
    }
    // The drag of a border on other pages is theirs to follow and end.
    if (state.border_drag && state.border_drag->document.lock() == handle) {
        bool column = is_column_edge(*state.border_drag->pointer.border);
        outcome.shape = column ? PointerShape::ResizeColumn : PointerShape::ResizeRow;
        if (frame.interaction) {
            if (column)
                outcome.guide_x = frame.interaction->x;
            else
                outcome.guide_y = frame.interaction->y;
        }
        if (!frame.primary_down) {
            BorderDrag drag = std::move(*state.border_drag);
            state.border_drag.reset();
            // Only a release seen in this frame ends the drag with a resize.
            if (frame.primary_click_count && frame.latest)
                outcome.request = finish_border_drag(handle, std::move(drag), *frame.latest, frame.zoom);
        }
        return outcome;
    }

    auto record = handle.write();
    auto& document = *record;
    auto& selection = document.selection;
    if (frame.interaction) {
        Vec2 p = *frame.interaction;
        bool in_pages = inside(interaction_area, p);
        bool const series = in_pages && state.series_clear;
        if (series && frame.primary_click_count == 2u) {
            document.canvas.select_word_at(selection);
            document.cursor = std::max(selection.primary, selection.secondary);
        } else if (series && frame.primary_click_count == 3u) {
            document.canvas.select_paragraph_at(selection);
        } else if (!frame.primary_down) {
            selection.dragging = false;
        } else if (state.press_on_pages && (in_pages || selection.dragging)) {
            auto q = document.canvas.pointer_at_point(p.x, p.y);
            bool extending = (frame.shift && !frame.alt && !frame.command) || selection.dragging;
            if (!q) {
                // Nothing laid out to point at.
            } else if (extending) {
                if (q->container == selection.primary.container && !(*q == selection.primary)) {
                    selection.secondary = *q;
                    selection.active = true;
                }
            } else {
                selection.primary = *q;
                selection.secondary = *q;
                selection.dragging = false;
                selection.expanding = false;
                selection.active = false;
                if (frame.press_origin && !(*frame.press_origin == p) && inside(interaction_area, *frame.press_origin)) {
                    // The drag holds from where the button went down, however far the pointer
                    // went before this frame.
                    if (auto anchor = document.canvas.pointer_at_point(frame.press_origin->x, frame.press_origin->y); anchor && anchor->container == q->container) {
                        selection.primary = *anchor;
                        selection.active = !(*anchor == *q);
                    }
                    selection.dragging = true;
                }
            }
        }
    }
    if (frame.pressed && frame.press_origin && inside(interaction_area, *frame.press_origin)) {
        outcome.take_focus = true;
        if (auto at = document.canvas.pointer_at_point(frame.press_origin->x, frame.press_origin->y))
            document.cursor = *at;
        outcome.ask_focus = !frame.document_focused;
    }
    return outcome;
}

}
