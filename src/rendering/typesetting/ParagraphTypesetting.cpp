#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/LineFeed.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace quarvel::rendering {

namespace {

// Rows are re-based to their own top and snapped to whole device pixels.
class PixelSnap {
public:
    PixelSnap(float top, float pixels_per_point)
        : m_top(top)
        , m_pixels_per_point(pixels_per_point > 0 && std::isfinite(pixels_per_point) ? pixels_per_point : 0)
    {
    }

    float operator()(float y) const
    {
        if (m_pixels_per_point == 0)
            return y - m_top;
        return round_half_away((y - m_top) * m_pixels_per_point) / m_pixels_per_point;
    }

private:
    // Rounds half away from zero, as std::round does, without a library call: a row has
    // hundreds of glyph positions.
    static float round_half_away(float value)
    {
        if (!(std::fabs(value) < 8388608.0f))
            return value;
        auto const whole = static_cast<int64_t>(value);
        float const rest = value - static_cast<float>(whole);
        if (rest >= 0.5)
            return static_cast<float>(whole + 1);
        if (rest <= -0.5)
            return static_cast<float>(whole - 1);
        return static_cast<float>(whole);
    }

    float m_top;
    float m_pixels_per_point;
};

// A height in whole grid pitches, at least one; a height a hair above a whole number of
// pitches takes no pitch more.
float snapped_to_grid(float height, float pitch)
{
    constexpr float tolerance = 0.01f;
    return pitch * std::max(1.0f, std::ceil(height / pitch - tolerance));
}

float spaced_height(float height, LineRule rule, float spacing)
{
    switch (rule) {
    case LineRule::Auto:
        return height * spacing;
    case LineRule::Exact:
        return spacing;
    case LineRule::AtLeast:
        return std::max(height, spacing);
    case LineRule::None:
        break;
    }
    return height;
}

}

namespace {

// Rows copied from a text that stays, or moved out of one that is given up.
template<typename Text>
std::vector<std::shared_ptr<LaidOutText const>> cut_texts(Text&& text, LineRule rule, std::optional<float> spacing, float pixels_per_point, float grid_pitch)
{
    bool const on_grid = grid_pitch > 0 && std::isfinite(grid_pitch) && rule != LineRule::Exact;
    std::vector<std::shared_ptr<LaidOutText const>> texts;
    texts.reserve(text.rows.size());
    float top = 0;
    size_t glyphs_before = 0;
    for (size_t r = 0; r < text.rows.size(); ++r) {
        auto& source = text.rows[r];
        float const source_bottom = source.rect.max_y;
        float const natural = source.rect.max_y - source.rect.min_y;
        // On the grid the row takes whole pitches, and the spacing rule measures from them.
        float const gridded = on_grid ? snapped_to_grid(natural, grid_pitch) : natural;
        float height = gridded;
        if (spacing) {
            // Proportional spacing widens the text of a line, not the pictures standing in it.
            float objects = 0;
            float text_height = 0;
            GlyphTables const& tables = text.glyph_tables();
            for (auto const& glyph : source.glyphs) {
                if (glyph.kind == static_cast<uint8_t>(GlyphKind::InlineObject))
                    objects = std::max(objects, tables.line_height(glyph));
                else if (glyph.kind != paragraph_mark_glyph || text_height == 0)
                    text_height = std::max(text_height, tables.line_height(glyph));
            }
            if (on_grid) {
                objects = objects > 0 ? snapped_to_grid(objects, grid_pitch) : 0.0f;
                text_height = snapped_to_grid(text_height, grid_pitch);
            }
            if (rule == LineRule::Auto && objects > 0)
                height = std::max(objects, spaced_height(text_height, rule, *spacing));
            else
                height = spaced_height(gridded, rule, *spacing);
        }
        // The text stands in the middle of the pitches it takes.
        float const grid_offset = 0.5f * (gridded - natural);

        auto line_text = std::make_shared<LaidOutText>();
        line_text->job = text.job;
        line_text->tables = text.tables;
        line_text->pixels_per_point = text.pixels_per_point;
        line_text->row_index = static_cast<uint32_t>(r);
        line_text->glyph_start = static_cast<uint32_t>(glyphs_before);
        line_text->glyph_count = static_cast<uint32_t>(source.glyphs.size());
        glyphs_before += source.glyphs.size();
        line_text->rows.reserve(1);
        TextRow& row = [&]() -> TextRow& {
            if constexpr (std::is_lvalue_reference_v<Text>)
                return line_text->rows.emplace_back(source);
            else
                return line_text->rows.emplace_back(std::move(source));
        }();
        PixelSnap const snap(top - grid_offset, pixels_per_point);
        for (auto& glyph : row.glyphs)
            glyph.y = snap(glyph.y);
        for (auto& leader : row.leaders)
            leader.y = snap(leader.y);
        row.rect.min_y = 0;
        row.rect.max_y = height;
        row.spacing_extra = rule == LineRule::Auto && height > gridded ? height - gridded : 0.0f;
        texts.push_back(std::move(line_text));
        top = source_bottom;
    }
    return texts;
}

}

std::vector<std::shared_ptr<LaidOutText const>> ShapedLine::cut_row_texts(LaidOutText const& text, LineRule rule, std::optional<float> spacing, float pixels_per_point, float grid_pitch)
{
    return cut_texts(text, rule, spacing, pixels_per_point, grid_pitch);
}

std::vector<std::shared_ptr<LaidOutText const>> ShapedLine::cut_row_texts(LaidOutText&& text, LineRule rule, std::optional<float> spacing, float pixels_per_point, float grid_pitch)
{
    return cut_texts(std::move(text), rule, spacing, pixels_per_point, grid_pitch);
}

void ShapedLine::cut_rows(std::vector<LayoutNode>& output, LaidOutText const& text, LineRule rule, std::optional<float> spacing, float pixels_per_point, float x, float grid_pitch)
{
    auto texts = cut_row_texts(text, rule, spacing, pixels_per_point, grid_pitch);
    output.reserve(output.size() + texts.size());
    for (auto& row_text : texts) {
        ShapedLine line;
        line.row_text = std::move(row_text);
        line.x = x;
        output.emplace_back(std::move(line));
    }
}

void ShapedParagraph::arrange()
{
    float y = space_before + border_above();
    for (auto& item : items) {
        // Lines and images stand at the paragraph's top until stacked, so arranging again gives
        // the same places.
        if (auto* line = item.as_line())
            line->y = 0;
        else if (auto* image = item.as_image())
            image->rect = Rect { image->rect.min_x, 0, image->rect.max_x, image->rect.height() };
        item.arrange();
        if (!item.is_counted())
            continue;
        item.translate_y(y);
        y += item.height();
    }
}

void ShapedComment::arrange()
{
    float y = comment_padding_top;
    if (header) {
        header->arrange();
        for (auto& item : header->items) {
            if (item.is_counted())
                item.translate_y(comment_padding_top);
        }
        y = header->height() + comment_padding_top + comment_header_gap;
    }
    for (auto& block : blocks) {
        block.arrange();
        block.translate_y(y);
        y += block.height();
    }
}

size_t ShapedParagraph::items_within(float available) const
{
    float total = space_before + border_above();
    for (size_t i = 0; i < items.size(); ++i) {
        total += finite_or_zero(items[i].bounds().height());
        if (total > available)
            return i;
    }
    return items.size();
}

std::optional<ShapedParagraph> ShapedParagraph::split_at_height(float available)
{
    size_t kept = items_within(available);
    if (kept == 0 || kept == items.size())
        return std::nullopt;
    // Lines kept together move whole.
    bool const lines = std::all_of(items.begin(), items.end(), [](LayoutNode const& item) { return item.as_line() != nullptr; });
    if (lines && keep_lines())
        return std::nullopt;
    kept = widow_controlled(kept);
    if (kept == 0)
        return std::nullopt;
    return split(ParagraphSplit { SplitResult::Overflow, 0, 0, kept });
}

size_t ShapedParagraph::widow_controlled(size_t kept) const
{
    if (!widow_control() || kept == 0 || kept >= items.size())
        return kept;
    if (!std::all_of(items.begin(), items.end(), [](LayoutNode const& item) { return item.as_line() != nullptr; }))
        return kept;
    if (items.size() - kept == 1)
        --kept;
    if (kept == 1)
        kept = 0;
    return kept;
}

namespace {

// Cuts note `note` where `available` runs out: the nodes after the one that does not fit, and
// the part of that one that does not fit, form the continuation; nothing when it all fits.
std::optional<ShapedNote> cut_note(ShapedNote& note, float available)
{
    float budget = available;
    for (size_t j = 0; j < note.nodes.size(); ++j) {
        float const before = budget;
        budget -= note.nodes[j].height();
        if (budget > 0)
            continue;
        ShapedNote continuation { {}, note.note_id, note.offset, note.separator };
        std::optional<LayoutNode> rest;
        if (auto* paragraph = note.nodes[j].as_paragraph()) {
            if (auto remainder = paragraph->split_at_height(before))
                rest = LayoutNode(std::move(*remainder));
        } else if (auto* container = note.nodes[j].as_container()) {
            if (auto remainder = container->split(before))
                rest = LayoutNode(std::move(*remainder));
        }
        if (rest)
            continuation.nodes.push_back(std::move(*rest));
        for (size_t k = j + 1; k < note.nodes.size(); ++k)
            continuation.nodes.push_back(std::move(note.nodes[k]));
        note.nodes.resize(j + 1);
        return continuation;
    }
    return std::nullopt;
}

}

std::optional<ShapedParagraph> ShapedParagraph::split(ParagraphSplit const& at)
{
    size_t const kept = std::min(items.size(), at.index + (at.result == SplitResult::NoteTooTall ? 1 : 0));
    ShapedParagraph rest = clone_properties();
    rest.items.reserve(items.size() - kept);
    for (size_t i = kept; i < items.size(); ++i)
        rest.items.push_back(std::move(items[i]));
    items.resize(kept);
    // The part kept holds only its own lines: a paragraph split over many pages would
    // otherwise keep, on each page, room for every line after it.
    items.shrink_to_fit();
    forget_measures();
    count_paragraph_items_moved(kept + rest.items.size());

    ShapedLine* last = kept > 0 ? items[kept - 1].as_line() : nullptr;
    // A line without footnotes has none to cut or carry.
    if (at.result == SplitResult::NoteTooTall && last && !last->footnotes().empty()) {
        auto& footnotes = last->attachments().footnotes;
        std::vector<ShapedNote> later;
        for (size_t n = at.note_index + 1; n < footnotes.size(); ++n)
            later.push_back(std::move(footnotes[n]));
        footnotes.resize(std::min(footnotes.size(), at.note_index + 1));
        std::optional<ShapedNote> continuation;
        if (at.note_index < footnotes.size())
            continuation = cut_note(footnotes[at.note_index], at.available);

        if (continuation || !later.empty()) {
            // The notes go on at the remainder's first line; one is made when the remainder
            // does not start with a line.
            if (rest.items.empty() || !rest.items.front().as_line())
                rest.items.emplace(rest.items.begin())->payload.emplace<ShapedLine>();
            auto& notes = rest.items.front().as_line()->attachments().footnotes;
            if (continuation)
                later.insert(later.begin(), std::move(*continuation));
            notes.insert(notes.begin(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
        }
    }

    if (rest.items.empty())
        return std::nullopt;
    is_split = true;
    return rest;
}

}
