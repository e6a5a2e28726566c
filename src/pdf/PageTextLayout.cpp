#include "pdf/PageTextLayout.h"

#include "cursor/PageQueries.h"
#include "pdf/TextStructure.h"

#include <algorithm>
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

LayoutGlyph laid_out(PageGlyph const& glyph)
{
    LayoutGlyph out;
    out.kind = 0;
    out.code_point = glyph.character;
    out.rect = glyph.rect;
    // A glyph without ink (a zero-width space) stands where its pen does.
    if (glyph.has_pen && glyph.rect.min_x == glyph.rect.max_x && glyph.rect.min_y == glyph.rect.max_y) {
        float const x1 = glyph.origin.x + glyph.advance.x;
        out.rect = { std::min(glyph.origin.x, x1), glyph.origin.y - glyph.font_size * glyph.ascent, std::max(glyph.origin.x, x1), glyph.origin.y };
    }
    out.color = glyph.color;
    out.vertical_align = glyph.vertical_align;
    out.style = glyph.style;
    out.underline = glyph.underline;
    out.double_underline = glyph.double_underline;
    out.strikethrough = glyph.strikethrough;
    out.double_strikethrough = glyph.double_strikethrough;
    return out;
}

LayoutGlyph space_glyph(Rect rect)
{
    LayoutGlyph space;
    space.kind = 1;
    space.code_point = 0x20;
    space.rect = rect;
    space.color = 0xFF000000;
    return space;
}

// The characters of a line in reading order: a right-to-left run reads from its right end, and
// on a page that reads right to left the whole line does, its left-to-right runs kept as they
// are. Neutral characters (spaces, punctuation) between right-to-left letters go with them.
std::vector<LayoutGlyph> logical_order(std::vector<LayoutGlyph> visual, bool left_to_right)
{
    auto direction = [&](size_t i) { return text::direction_of(visual[i].code_point); };
    auto is_strong_or_number = [&](size_t i) {
        auto const d = direction(i);
        return d == text::Direction::LeftToRight || d == text::Direction::Number;
    };
    bool any_right_to_left = false;
    for (size_t i = 0; i < visual.size() && !any_right_to_left; ++i)
        any_right_to_left = direction(i) == text::Direction::RightToLeft;
    if (left_to_right && !any_right_to_left)
        return visual;
    std::vector<LayoutGlyph> logical;
    logical.reserve(visual.size());
    size_t const n = visual.size();
    if (left_to_right) {
        size_t i = 0;
        while (i < n) {
            size_t j = i;
            while (j < n && direction(j) != text::Direction::RightToLeft)
                ++j;
            logical.insert(logical.end(), visual.begin() + std::ptrdiff_t(i), visual.begin() + std::ptrdiff_t(j));
            i = j;
            while (j < n && !is_strong_or_number(j))
                ++j;
            // Spaces and punctuation after the run read where they stand.
            while (j > i + 1 && direction(j - 1) != text::Direction::RightToLeft)
                --j;
            for (size_t k = j; k > i; --k)
                logical.push_back(visual[k - 1]);
            i = j;
        }
        return logical;
    }
    std::ptrdiff_t i = std::ptrdiff_t(n) - 1;
    while (i >= 0) {
        std::ptrdiff_t j = i;
        while (j >= 0 && !is_strong_or_number(size_t(j)))
            --j;
        for (std::ptrdiff_t k = i; k > j; --k)
            logical.push_back(visual[size_t(k)]);
        i = j;
        while (j >= 0 && direction(size_t(j)) != text::Direction::RightToLeft)
            --j;
        for (std::ptrdiff_t k = j + 1; k <= i; ++k)
            logical.push_back(visual[size_t(k)]);
        i = j;
    }
    return logical;
}

// The glyphs of a line: its words' characters with a space after each word followed by a gap.
// Across a horizontal line every glyph spans the line's height.
TextLine line_glyphs(text::Line const& line, std::vector<text::Word> const& words, std::vector<PageGlyph> const& glyphs, bool left_to_right)
{
    bool const across = line.rotation == 0 || line.rotation == 2;
    float const top = float(line.y_min);
    float const bottom = float(line.y_max);
    std::vector<LayoutGlyph> visual;
    for (size_t w = 0; w < line.words.size(); ++w) {
        text::Word const& word = words[size_t(line.words[w])];
        for (uint32_t index : word.glyphs) {
            LayoutGlyph glyph = laid_out(glyphs[index]);
            if (across) {
                glyph.rect.min_y = top;
                glyph.rect.max_y = bottom;
            }
            visual.push_back(glyph);
        }
        if (!word.space_after || w + 1 == line.words.size())
            continue;
        // The space fills the gap to the next word.
        Rect const& before = visual.back().rect;
        Rect const after = laid_out(glyphs[words[size_t(line.words[w + 1])].glyphs.front()]).rect;
        Rect gap = before;
        if (line.rotation == 0 && after.min_x > before.max_x)
            gap = { before.max_x, before.min_y, after.min_x, before.max_y };
        else if (line.rotation == 2 && before.min_x > after.max_x)
            gap = { after.max_x, before.min_y, before.min_x, before.max_y };
        else if (across)
            gap = { before.max_x, before.min_y, before.max_x + 1, before.max_y };
        visual.push_back(space_glyph(gap));
    }
    TextLine out;
    out.glyphs = logical_order(std::move(visual), left_to_right);
    for (auto const& glyph : out.glyphs) {
        out.rect.add_point({ glyph.rect.min_x, glyph.rect.min_y });
        out.rect.add_point({ glyph.rect.max_x, glyph.rect.max_y });
    }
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

// Each line of a paragraph but the last ends in a space; the last keeps no trailing one.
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
        float const width = last.rect.max_x - last.rect.min_x;
        line.glyphs.push_back(space_glyph({ last.rect.max_x, last.rect.min_y, last.rect.max_x + width, last.rect.max_y }));
    }
    auto& last_line = block.lines.back();
    if (last_line.kind == rendering::LayoutBlockKind::Line && !last_line.glyphs.empty()) {
        LayoutGlyph const& last = last_line.glyphs.back();
        if (last.has_code_point() && is_white_space(last.code_point))
            last_line.glyphs.pop_back();
    }
}

// The visible part of the page in page space; glyphs whose pen lies outside are not shown.
// Page space is not turned with the page, so a turned page is not bounded.
text::PageArea page_area(PageBoxes const& page)
{
    text::PageArea area;
    if (page.rotation == 90 || page.rotation == 270)
        return area;
    PdfBox const visible = visible_box(page);
    double const height = display_size(page).y;
    area = { visible.x0, height - visible.y1, visible.x1, height - visible.y0, true };
    return area;
}

}

std::vector<TextLine> read_text_lines(std::vector<PageGlyph> const& glyphs, PageBoxes const& page, std::vector<size_t>& blocks)
{
    std::vector<uint32_t> unplaced;
    std::vector<text::Word> words = text::read_words(glyphs, page_area(page), unplaced);
    std::vector<text::Block> found = text::build_blocks(words, glyphs);
    text::ReadingOrder const order = text::reading_order(found, words, glyphs);
    std::vector<TextLine> lines;
    for (size_t block : order.blocks) {
        for (auto const& line : found[block].lines) {
            lines.push_back(line_glyphs(line, words, glyphs, order.left_to_right));
            blocks.push_back(block);
        }
    }
    // Glyphs with no place on the page are kept, in drawing order, after the rest.
    if (!unplaced.empty()) {
        TextLine line;
        for (uint32_t index : unplaced) {
            line.glyphs.push_back(laid_out(glyphs[index]));
            line.rect.add_point({ glyphs[index].rect.min_x, glyphs[index].rect.min_y });
            line.rect.add_point({ glyphs[index].rect.max_x, glyphs[index].rect.max_y });
        }
        lines.push_back(std::move(line));
        blocks.push_back(found.size());
    }
    return lines;
}

std::vector<LayoutBlock> pdf_page_text_layout(std::vector<PageGlyph> glyphs, PageBoxes const& page)
{
    std::vector<size_t> line_blocks;
    std::vector<TextLine> lines = read_text_lines(glyphs, page, line_blocks);

    // The gaps between the lines of a block, on average, and half again: a wider one starts a
    // paragraph.
    float threshold = 0;
    {
        float sum = 0;
        size_t gaps = 0;
        for (size_t k = 1; k < lines.size(); ++k) {
            if (line_blocks[k] != line_blocks[k - 1])
                continue;
            sum += lines[k].rect.min_y - lines[k - 1].rect.max_y;
            ++gaps;
        }
        if (gaps > 0)
            threshold = sum / float(gaps) * 1.5f;
    }
    // The column each block stands in: its right margin and its middle.
    size_t const blocks = line_blocks.empty() ? 0 : *std::max_element(line_blocks.begin(), line_blocks.end()) + 1;
    std::vector<float> left(blocks, std::numeric_limits<float>::max());
    std::vector<float> right(left.size(), -std::numeric_limits<float>::max());
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!std::isnan(lines[k].rect.min_x))
            left[line_blocks[k]] = std::min(left[line_blocks[k]], lines[k].rect.min_x);
        if (!std::isnan(lines[k].rect.max_x))
            right[line_blocks[k]] = std::max(right[line_blocks[k]], lines[k].rect.max_x);
    }

    // Within a block of the reading order, a line starts a paragraph when the first word would
    // have fitted at the end of the line before, when the line before ended in the left half
    // of the block's column, or after a wide gap.
    std::vector<cursor::ParagraphRecord> paragraphs;
    cursor::ParagraphRecord current;
    for (size_t k = 0; k < lines.size(); ++k) {
        auto& line = lines[k];
        if (!current.lines.empty()) {
            Rect const& previous = current.lines.back().rect;
            size_t const block = line_blocks[k];
            float const word = first_word_width(line);
            float const middle = 0.5f * (left[block] + right[block]);
            bool const starts = block != line_blocks[k - 1]
                || (word != 0 && previous.max_x + word <= right[block])
                || previous.max_x < middle
                || line.rect.min_y - previous.max_y > threshold;
            if (starts)
                paragraphs.push_back(std::exchange(current, {}));
        }
        LayoutBlock block;
        block.kind = rendering::LayoutBlockKind::Line;
        block.rect = line.rect;
        block.glyphs = std::move(line.glyphs);
        cursor::push_line(current, std::move(block));
    }
    paragraphs.push_back(std::move(current));

    for (auto& paragraph : paragraphs)
        end_lines(paragraph);
    std::erase_if(paragraphs, [](cursor::ParagraphRecord const& paragraph) { return !has_visible_character(paragraph.lines); });

    std::vector<LayoutBlock> result;
    cursor::extend_items(result, std::move(paragraphs));
    return result;
}

}
