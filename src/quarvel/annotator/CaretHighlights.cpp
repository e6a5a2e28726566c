#include "quarvel/annotator/CaretHighlights.h"

#include "document/OpenDocument.h"
#include "quarvel/annotator/PagePainter.h"

#include <algorithm>
#include <cmath>

namespace quarvel::annotator {

bool caret_shown(double seconds)
{
    if (!(seconds >= 0.5) || seconds >= caret_blink_seconds)
        return true;
    return seconds - std::floor(seconds) <= 0.5;
}

float caret_x(float left, float pixels_per_point)
{
    if (!(pixels_per_point > 0))
        pixels_per_point = 1;
    return std::round(left * pixels_per_point) / pixels_per_point + 0.5f;
}

Color match_color(Color selection)
{
    auto scale = [](uint8_t channel) { return static_cast<uint8_t>(std::clamp(static_cast<int>(channel * 0.35f + 0.5f), 0, 255)); };
    return Color { scale(selection.r), scale(selection.g), scale(selection.b), scale(selection.a) };
}

std::optional<Rect> laid_out_caret_rect(document::OpenDocument const& document, cursor::Cursor const& at)
{
    auto location = document.canvas.locate(at);
    if (!location)
        return std::nullopt;
    auto items = document.canvas.items();
    if (location->item >= items.size() || !items[location->item].cursor.same_paragraph(at))
        return std::nullopt;
    return document.canvas.caret_rect(at);
}

namespace {

// The caret moved into its story's first laid-out position; false when the story shows nothing.
bool repair_caret(document::OpenDocument& document)
{
    // Only the pages that show the story are built.
    if (auto first = document.canvas.first_item_of_story(document.cursor.container)) {
        auto const& item = document.canvas.item(*first);
        for (size_t g = 0; g < item.glyphs.size(); ++g) {
            if (item.glyphs[g].has_rect()) {
                document.cursor = item.glyph_cursor(g);
                return true;
            }
        }
        document.cursor = item.cursor;
        return true;
    }
    return false;
}

}

CaretOutcome caret_step(document::OpenDocument& document, Painter& painter, CaretFrame const& frame)
{
    CaretOutcome outcome;
    if (document.read_only || !frame.canvas_may_type)
        return outcome;
    auto const& selection = document.selection;
    if (selection.active && !(selection.primary == selection.secondary && selection.primary == document.cursor))
        return outcome;
    // Not flattened yet: nothing to place the caret on this frame.
    if (!document.canvas.is_built())
        return outcome;
    auto rect = laid_out_caret_rect(document, document.cursor);
    if (!rect) {
        // Pages from before the latest edit do not show where it left the caret (a new note's
        // story, or one whose number moved on): it waits for them to be laid out again.
        if (document.laid_out())
            outcome.repaired = repair_caret(document);
        return outcome;
    }
    outcome.text_input_area = frame.visible;
    if (!frame.window_focused || !caret_shown(frame.seconds_since_epoch))
        return outcome;
    float x = caret_x(rect->min_x, frame.pixels_per_point);
    painter.push_clip(frame.visible);
    painter.line({ x, rect->min_y }, { x, rect->max_y }, 1, frame.dark_mode ? colors::caret_dark : colors::caret);
    painter.pop_clip();
    outcome.drawn = true;
    return outcome;
}

std::pair<cursor::Cursor, cursor::Cursor> visible_window(document::OpenDocument const& document, Rect const& visible)
{
    auto const& canvas = document.canvas;
    auto items = canvas.items();
    // Items go page by page, and every item lies on its page: the first item that may be in
    // view is the first one at or below the top of the first page in view.
    float top = visible.min_y;
    for (auto const& page : canvas.pages()) {
        Rect rect = canvas.to_view(page->page_rect);
        if (rect.max_y >= visible.min_y) {
            top = std::min(top, rect.min_y);
            break;
        }
    }
    // The items of the pages above the view lie above it: they are not read.
    auto first_candidate = std::partition_point(items.begin() + static_cast<std::ptrdiff_t>(canvas.items_of_pages_in_view(visible).first), items.end(), [&](cursor::CanvasItem const& item) {
        return canvas.to_view(item.rect).max_y < top;
    });
    std::optional<cursor::Cursor> first;
    std::optional<cursor::Cursor> last;
    float page_bottom = visible.max_y;
    for (auto const& page : canvas.pages()) {
        Rect rect = canvas.to_view(page->page_rect);
        if (rect.min_y <= visible.max_y)
            page_bottom = std::max(page_bottom, rect.max_y);
    }
    for (auto it = first_candidate; it != items.end(); ++it) {
        Rect rect = canvas.to_view(it->rect);
        if (rect.min_y > page_bottom)
            break;
        if (it->glyphs.empty() || !intersects(rect, visible))
            continue;
        if (!first)
            first = it->glyph_cursor(0);
        last = it->glyph_cursor(it->glyphs.size() - 1);
    }
    if (!first)
        return { cursor::Cursor {}, cursor::Cursor {} };
    return { *first, *last };
}

HighlightOutcome highlight_step(document::OpenDocument const& document, Painter& painter, HighlightFrame const& frame)
{
    HighlightOutcome outcome;
    auto const& canvas = document.canvas;
    if (!canvas.is_built())
        return outcome;
    auto const& selection = document.selection;
    if (selection.active)
        paint_range_highlight(painter, canvas, selection.primary, selection.secondary, frame.selection);
    if (!frame.matches.empty() && frame.selection) {
        auto [window_first, window_last] = visible_window(document, frame.visible);
        Color color = match_color(*frame.selection);
        for (auto const& [start, end] : frame.matches) {
            ++outcome.matches_examined;
            if (start > window_last)
                break;
            if (end < window_first)
                continue;
            paint_range_highlight(painter, canvas, start, end, color);
            ++outcome.matches_painted;
        }
    }
    auto const& story = selection.active ? selection.primary.container : document.cursor.container;
    if (!document.read_only && story.is_header_or_footer()) {
        painter.push_clip(frame.visible);
        for (auto const& page : canvas.pages()) {
            Rect rect = canvas.to_view(page->page_rect);
            if (!intersects(rect, frame.visible))
                continue;
            auto const layout = page->layout();
            for (Rect const& area : { layout->header_rect, layout->footer_rect }) {
                if (!area.is_empty())
                    painter.outline_rect(canvas.to_view(area), 1, colors::header_footer_outline);
            }
        }
        painter.pop_clip();
    }
    return outcome;
}

}
