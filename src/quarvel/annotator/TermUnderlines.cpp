#include "quarvel/annotator/TermUnderlines.h"

#include "cursor/PageQueries.h"
#include "platform/ItemRects.h"
#include "quarvel/annotator/PagePainter.h"
#include "stdx/Utf8.h"

#include <algorithm>

namespace quarvel::annotator {

namespace {

bool inside(Rect const& inner, Rect const& outer)
{
    return inner.min_x >= outer.min_x && inner.max_x <= outer.max_x && inner.min_y >= outer.min_y && inner.max_y <= outer.max_y;
}

// Less than the delay since `then`; an instant after now counts as less.
bool within_delay(rendering::MonotonicTime now, rendering::MonotonicTime then)
{
    return now < then || now - then < TermUnderlines::delay;
}

// Input came after the pointer's last movement: the user is typing, not pointing.
bool typing(TermViewState const& state)
{
    return state.last_input_at > state.pointer_moved_at;
}

// A glyph entry in view: its global number, its rectangle on screen and its character (none:
// `no_character`).
struct VisibleGlyph {
    static constexpr uint32_t no_character = 0xFFFF'FFFF;
    size_t number;
    Rect rect;
    uint32_t character;
    // Where its line's text is underlined on screen.
    float underline_y;
};

// Whether the glyphs in view from number `start` on spell `term` one character each.
bool spells(std::span<VisibleGlyph const> visible, size_t start, std::string_view term)
{
    auto it = std::lower_bound(visible.begin(), visible.end(), start, [](VisibleGlyph const& glyph, size_t n) { return glyph.number < n; });
    size_t number = start;
    size_t at = 0;
    while (at < term.size()) {
        if (it == visible.end() || it->number != number)
            return false;
        auto const decoded = stdx::decode_utf8(term, at);
        if (!decoded || decoded->code_point != it->character)
            return false;
        at += decoded->length;
        ++it;
        ++number;
    }
    return number > start;
}

// A use to draw once the document's lock is released: its line rectangles and, for each, where
// its text is underlined.
struct UseToPaint {
    std::vector<Rect> lines;
    std::vector<float> underlines;
    bool show_popup { false };
};

// Where each line of a use is underlined: at the foot of its text, the lowest its glyphs'
// lines give (the foot of the line rectangle when they give none below its top).
std::vector<float> underline_positions(std::span<Rect const> lines, std::span<VisibleGlyph const> glyphs)
{
    std::vector<float> positions;
    positions.reserve(lines.size());
    for (auto const& line : lines) {
        float y = line.min_y;
        for (auto const& glyph : glyphs) {
            float const middle = (glyph.rect.min_y + glyph.rect.max_y) * 0.5f;
            if (middle >= line.min_y && middle <= line.max_y && glyph.rect.max_x > line.min_x && glyph.rect.min_x < line.max_x)
                y = std::max(y, glyph.underline_y);
        }
        positions.push_back(y > line.min_y ? std::min(y, line.max_y) : line.max_y);
    }
    return positions;
}

// Underlines each line of a use where its text is underlined (at the line's foot without a
// position).
void paint_underlines(Painter& painter, std::span<Rect const> lines, std::span<float const> positions, Color color)
{
    Rect const clip = painter.clip_rect();
    for (size_t i = 0; i < lines.size(); ++i) {
        float const y = i < positions.size() ? positions[i] : lines[i].max_y;
        if (intersects(lines[i], clip))
            painter.line({ lines[i].min_x, y - 1 }, { lines[i].max_x, y - 1 }, 1, color);
    }
}

void show_popup_and_fill(TermViewState& state, document::Annotation const& annotation, std::span<Rect const> lines, std::vector<float> underlines, TermFrame const& frame,
    Painter& painter, PopupWindow& window)
{
    auto const underline = TermUnderlines::underline(annotation.link->other_document);
    paint_rect_highlights(painter, lines, TermUnderlines::hover_fill(underline), std::nullopt);
    paint_underlines(painter, lines, underlines, underline);
    show_definition_popup(state, annotation, lines, frame.pointer, frame.now, window, frame.is_focused);
    if (state.popup)
        state.popup->underlines = std::move(underlines);
    state.shown_at = frame.now;
}

}

Color TermUnderlines::hover_fill(Color c)
{
    auto scaled = [](uint8_t channel) { return static_cast<uint8_t>(std::clamp(static_cast<int>(channel * 0.4 + 0.5), 0, 255)); };
    return Color { scaled(c.r), scaled(c.g), scaled(c.b), scaled(c.a) };
}

void term_activity_step(TermViewState& state, TermFrame const& frame)
{
    if (frame.input_events)
        state.last_input_at = frame.now;
    if (frame.pointer && (!state.last_pointer || state.last_pointer->x != frame.pointer->x || state.last_pointer->y != frame.pointer->y)) {
        state.last_pointer = frame.pointer;
        state.pointer_moved_at = frame.now;
    }
    {
        bool offset_moved = false;
        auto const& offset = frame.scroll_offset;
        if (offset && (offset->x != state.last_scroll_offset[0] || offset->y != state.last_scroll_offset[1])) {
            state.last_scroll_offset[0] = offset->x;
            state.last_scroll_offset[1] = offset->y;
            state.scroll_changed_at = frame.now;
            offset_moved = true;
        }
        if (!offset_moved && frame.scrolled && frame.pointer) {
            // Scrolling inside the popup's own window leaves it open.
            bool in_popup = state.popup && state.popup->window_rect && cursor::contains(*state.popup->window_rect, *frame.pointer);
            if (!in_popup)
                state.scroll_changed_at = frame.now;
        }
    }
    if (frame.zoom_factor != 1)
        state.zoom_changed_at = frame.now;
    if (within_delay(frame.now, state.scroll_changed_at) || within_delay(frame.now, state.zoom_changed_at) || typing(state))
        state.popup.reset();
}

bool term_annotation_step(TermViewState& state, document::DocumentHandle const& handle, TermFrame const& frame, Painter& painter, PopupWindow& window,
    TermStepsOutcome& outcome)
{
    std::vector<UseToPaint> uses;
    // The uses are copied: the popup runs without the document's lock (its definition may be
    // in this very document).
    std::vector<document::Annotation> annotations;
    {
        auto document = handle.read();
        auto const& canvas = document->canvas;
        if (!document->annotations || document->annotations->uses.empty() || canvas.items().empty())
            return false;
        // Items not built from the latest pages yet: the glyph numbers would not match.
        if (!canvas.is_built())
            return false;

        // The glyph entries of the items in view, by global number (ascending).
        std::vector<VisibleGlyph> visible;
        auto const items = canvas.items();
        auto const [first_item, end_item] = canvas.items_of_pages_in_view(frame.clip);
        for (size_t i = first_item; i < end_item; ++i) {
            auto const& item = items[i];
            if (!intersects(canvas.to_view(item.rect), frame.clip))
                continue;
            size_t const number = canvas.glyphs_before(i);
            Rect const line = canvas.to_view(item.rect);
            float const text_bottom = std::isfinite(item.text_bottom) ? canvas.to_view(Rect { item.rect.min_x, item.text_bottom, item.rect.max_x, item.text_bottom }).min_y : line.max_y;
            for (size_t g = 0; g < item.glyphs.size(); ++g) {
                auto const& glyph = item.glyphs[g];
                if (glyph.has_rect())
                    visible.push_back(VisibleGlyph { number + g, canvas.to_view(glyph.rect), glyph.has_code_point() ? glyph.code_point : VisibleGlyph::no_character, text_bottom });
            }
        }
        if (visible.empty())
            return false;
        size_t const smallest = visible.front().number;
        size_t const largest = visible.back().number;
        // Uses found before the last change (the user is typing): each is shown where its
        // glyphs still spell the term, at its old number (before the change) or moved by the
        // glyphs the change added or took (after it); elsewhere it waits for the next search.
        bool const stale = document->annotations->stamp != document->stamp();
        size_t const glyph_count = canvas.glyphs_before(items.size());
        auto const moved_by = static_cast<std::ptrdiff_t>(glyph_count) - static_cast<std::ptrdiff_t>(document->annotations->glyph_count);

        bool const typed = typing(state);
        // A zoom moves the pages under a still pointer as a scroll does: the rest starts again.
        auto const rest = std::min({ frame.now - state.pointer_moved_at, frame.now - state.scroll_changed_at, frame.now - state.zoom_changed_at });
        // Only uses that start in view, where they stand or moved by the change, can be shown;
        // the uses go in text order.
        auto const& all = document->annotations->uses;
        auto starting_from = [&](std::ptrdiff_t number) {
            auto const from = static_cast<size_t>(std::max<std::ptrdiff_t>(0, number));
            return static_cast<size_t>(std::lower_bound(all.begin(), all.end(), from, [](document::Annotation const& use, size_t n) { return use.start < n; }) - all.begin());
        };
        auto const low = static_cast<std::ptrdiff_t>(smallest);
        auto const high = static_cast<std::ptrdiff_t>(largest) + 1;
        size_t const first_use = std::min(starting_from(low), stale ? starting_from(low - moved_by) : all.size());
        size_t const end_use = std::max(starting_from(high), stale ? starting_from(high - moved_by) : 0);
        for (size_t u = first_use; u < end_use; ++u) {
            auto use = all[u];
            if (stale && !spells(visible, use.start, use.link->term)) {
                auto const start = static_cast<std::ptrdiff_t>(use.start) + moved_by;
                if (moved_by == 0 || start < 0 || !spells(visible, static_cast<size_t>(start), use.link->term))
                    continue;
                use.end = static_cast<size_t>(static_cast<std::ptrdiff_t>(use.end) + moved_by);
                use.start = static_cast<size_t>(start);
            }
            // Only uses wholly in view.
            if (use.start >= use.end || use.start < smallest || use.end - 1 > largest)
                continue;
            auto first = std::lower_bound(visible.begin(), visible.end(), use.start, [](VisibleGlyph const& glyph, size_t n) { return glyph.number < n; });
            std::vector<Rect> glyphs;
            auto last = first;
            for (; last != visible.end() && last->number < use.end; ++last)
                glyphs.push_back(last->rect);
            auto lines = line_rects(glyphs);
            auto underlines = underline_positions(lines, std::span(first, last));
            bool hovered = false;
            if (!typed && !lines.empty() && frame.pointer && frame.pointer_on_region) {
                for (auto const& line : lines) {
                    if (inside(line, frame.region) && cursor::contains(intersection(line, frame.clip), *frame.pointer)) {
                        hovered = true;
                        break;
                    }
                }
            }
            bool const due = hovered && rest >= TermUnderlines::delay;
            if (hovered && !due)
                outcome.repaint = true;
            annotations.push_back(use);
            uses.push_back(UseToPaint { std::move(lines), std::move(underlines), due });
        }
    }
    bool shown = false;
    for (size_t i = 0; i < uses.size(); ++i) {
        auto const& use = uses[i];
        auto const& annotation = annotations[i];
        // Each use in view can be pointed at by name: "term" and the term.
        if (!use.lines.empty() && platform::ItemRects::recording()) {
            auto const& line = use.lines.front();
            platform::ItemRects::record("term " + annotation.link->term, { line.min_x, line.min_y, line.max_x, line.max_y });
        }
        if (use.show_popup && !use.lines.empty()) {
            show_popup_and_fill(state, annotation, use.lines, use.underlines, frame, painter, window);
            // The pointer is on the use: the popup lingers from here once it leaves.
            if (state.popup)
                state.popup->last_inside_at = frame.now;
            shown = true;
        } else {
            paint_underlines(painter, use.lines, use.underlines, TermUnderlines::underline(annotation.link->other_document));
        }
    }
    return shown;
}

void term_open_popup_step(TermViewState& state, TermFrame const& frame, Painter& painter, PopupWindow& window)
{
    // Shown once a frame, by the canvas that got to it first.
    if (!state.popup || state.shown_at == frame.now)
        return;
    if (!frame.pointer || !state.popup->window_rect)
        return;
    auto const& popup = *state.popup;
    bool over = cursor::contains(*popup.window_rect, *frame.pointer);
    for (auto const& line : popup.line_rects)
        over = over || cursor::contains(line, *frame.pointer);
    if (over) {
        state.popup->last_inside_at = frame.now;
    } else if (frame.now > popup.last_inside_at && frame.now - popup.last_inside_at > TermUnderlines::delay) {
        state.popup.reset();
        return;
    }
    if (state.popup->line_rects.empty())
        return;
    auto annotation = state.popup->annotation;
    auto lines = state.popup->line_rects;
    show_popup_and_fill(state, annotation, lines, state.popup->underlines, frame, painter, window);
}

std::optional<document::DocumentHandle> term_navigation_step(TermViewState& state, IsFocused const& is_focused, app::DocumentViews& views)
{
    auto navigation = std::exchange(state.pending_navigation, std::nullopt);
    if (!navigation || navigation->document.is_null())
        return std::nullopt;
    // Followed, the popup has done its work; its use may not even be in view any more.
    state.popup.reset();
    if (navigation->target)
        views.scroll_to(navigation->document, std::move(*navigation->target));
    if (is_focused && is_focused(navigation->document))
        return std::nullopt;
    return navigation->document;
}

TermStepsOutcome term_steps(TermViewState& state, document::DocumentHandle const& handle, TermFrame const& frame, Painter& painter, PopupWindow& window, app::DocumentViews& views)
{
    TermStepsOutcome outcome;
    term_activity_step(state, frame);
    if (!term_annotation_step(state, handle, frame, painter, window, outcome))
        term_open_popup_step(state, frame, painter, window);
    outcome.focus = term_navigation_step(state, frame.is_focused, views);
    return outcome;
}

}
