#include "pdf/PageTextLayout.h"

#include "cursor/PageQueries.h"
#include "pdf/StableSort.h"

#include <cmath>
#include <limits>

namespace quarvel::pdf {

using rendering::LayoutBlock;
using rendering::LayoutGlyph;
using rendering::Rect;

bool is_white_space(uint32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

// A run of glyphs in drawing order that forms one line, with its vertical span.
struct Span {
    size_t start { 0 };
    float top { infinity };
    float bottom { -infinity };
};

bool spans_touch(Span const& previous, Span const& next)
{
    return next.bottom >= previous.top && previous.bottom >= next.top;
}

LayoutGlyph laid_out(PageGlyph const& glyph)
{
    LayoutGlyph out;
    out.kind = 0;
    out.code_point = glyph.character;
    out.rect = glyph.rect;
    out.color = glyph.color;
    out.vertical_align = glyph.vertical_align;
    out.style = glyph.style;
    out.underline = glyph.underline;
    out.double_underline = glyph.double_underline;
    out.strikethrough = glyph.strikethrough;
    out.double_strikethrough = glyph.double_strikethrough;
    return out;
}

float first_word_width(TextLine const& line)
{
    float width = 0;
    for (auto const& glyph : line.glyphs) {
        width += glyph.rect.max_x - glyph.rect.min_x;
        if (!glyph.has_code_point() || is_white_space(glyph.code_point))
            break;
    }
    return width;
}

bool has_visible_character(std::vector<LayoutBlock> const& lines)
{
    for (auto const& line : lines) {
        for (auto const& glyph : line.glyphs) {
            if (glyph.has_code_point() && !is_white_space(glyph.code_point))
                return true;
        }
    }
    return false;
}

void end_lines(cursor::ParagraphRecord& block)
{
    if (block.lines.empty())
        return;
    for (size_t i = 0; i + 1 < block.lines.size(); ++i) {
        auto& line = block.lines[i];
        if (line.kind != rendering::LayoutBlockKind::Line || line.glyphs.empty())
            continue;
        LayoutGlyph const& last = line.glyphs.back();
        if (!last.has_code_point() || is_white_space(last.code_point))
            continue;
        LayoutGlyph space;
        space.kind = 1;
        space.code_point = 0x20;
        float width = last.rect.max_x - last.rect.min_x;
        space.rect = { last.rect.max_x, last.rect.min_y, last.rect.max_x + width, last.rect.max_y };
        space.color = 0xFF000000;
        line.glyphs.push_back(space);
    }
    auto& last_line = block.lines.back();
    if (last_line.kind == rendering::LayoutBlockKind::Line && !last_line.glyphs.empty()) {
        LayoutGlyph const& last = last_line.glyphs.back();
        if (last.has_code_point() && is_white_space(last.code_point))
            last_line.glyphs.pop_back();
    }
}

}

std::vector<TextLine> join_glyph_lines(std::vector<PageGlyph> glyphs)
{
    std::vector<Span> stack;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        Rect const& rect = glyphs[i].rect;
        Span span { i, std::isnan(rect.min_y) ? infinity : rect.min_y, std::isnan(rect.max_y) ? -infinity : rect.max_y };
        while (!stack.empty() && spans_touch(stack.back(), span)) {
            Span const& previous = stack.back();
            span.start = previous.start;
            span.top = std::min(previous.top, span.top);
            span.bottom = std::max(previous.bottom, span.bottom);
            stack.pop_back();
        }
        stack.push_back(span);
    }

    std::vector<TextLine> lines(stack.size());
    for (size_t s = 0; s < stack.size(); ++s) {
        size_t end = s + 1 < stack.size() ? stack[s + 1].start : glyphs.size();
        TextLine& line = lines[s];
        line.glyphs.reserve(end - stack[s].start);
        for (size_t i = stack[s].start; i < end; ++i) {
            LayoutGlyph glyph = laid_out(glyphs[i]);
            glyph.rect.min_y = stack[s].top;
            glyph.rect.max_y = stack[s].bottom;
            line.rect.add_point({ glyph.rect.min_x, glyph.rect.min_y });
            line.rect.add_point({ glyph.rect.max_x, glyph.rect.max_y });
            line.glyphs.push_back(glyph);
        }
    }
    return lines;
}

std::vector<LayoutBlock> pdf_page_text_layout(std::vector<PageGlyph> glyphs, PageBoxes const& page)
{
    std::vector<TextLine> lines = join_glyph_lines(std::move(glyphs));
    for (auto& line : lines) {
        if (line.glyphs.size() >= 2)
            stable_sort_by(line.glyphs, [](LayoutGlyph const& a, LayoutGlyph const& b) { return a.rect.min_x < b.rect.min_x; });
    }

    float threshold = 0;
    if (lines.size() >= 2) {
        float sum = 0;
        for (size_t k = 1; k < lines.size(); ++k)
            sum += lines[k].rect.min_y - lines[k - 1].rect.max_y;
        threshold = sum / static_cast<float>(lines.size() - 1) * 1.5f;
    }
    float right_margin = -std::numeric_limits<float>::max();
    for (auto const& line : lines) {
        if (!std::isnan(line.rect.max_x))
            right_margin = std::max(right_margin, line.rect.max_x);
    }
    float const half_width = 0.5f * display_size(page).x;

    std::vector<cursor::ParagraphRecord> blocks;
    cursor::ParagraphRecord current;
    for (auto& line : lines) {
        if (!current.lines.empty()) {
            Rect const& previous = current.lines.back().rect;
            float word = first_word_width(line);
            bool starts_block = (word != 0 && previous.max_x + word <= right_margin)
                || previous.max_x < half_width
                || line.rect.min_y - previous.max_y > threshold;
            if (starts_block)
                blocks.push_back(std::exchange(current, {}));
        }
        LayoutBlock block;
        block.kind = rendering::LayoutBlockKind::Line;
        block.rect = line.rect;
        block.glyphs = std::move(line.glyphs);
        cursor::push_line(current, std::move(block));
    }
    blocks.push_back(std::move(current));

    for (auto& block : blocks)
        end_lines(block);
    stable_sort_by(blocks, [](cursor::ParagraphRecord const& a, cursor::ParagraphRecord const& b) { return a.rect.min_y < b.rect.min_y; });
    std::erase_if(blocks, [](cursor::ParagraphRecord const& block) { return !has_visible_character(block.lines); });

    std::vector<LayoutBlock> result;
    cursor::extend_items(result, std::move(blocks));
    return result;
}

}
