#include "rendering/text/LineBreaker.h"

#include "rendering/text/BreakClass.h"
#include "rendering/text/RunFormat.h"

#include <algorithm>
#include <optional>

namespace quarvel::rendering {

namespace {

struct BreakCandidates {
    std::optional<size_t> space;
    std::optional<size_t> cjk;
    std::optional<size_t> pre_cjk;
    std::optional<size_t> dash;
    std::optional<size_t> punctuation;
    std::optional<size_t> any;

    void add(std::vector<TextGlyph> const& glyphs, size_t i)
    {
        uint32_t c = glyphs[i].chr;
        bool has_next = i + 1 < glyphs.size();
        any = i;
        if (c < 0x80) {
            switch (ascii_class(c)) {
            case AsciiClass::WhiteSpace:
                space = i;
                return;
            case AsciiClass::Dash:
                dash = i;
                return;
            case AsciiClass::Punctuation:
                punctuation = i;
                return;
            case AsciiClass::Other:
                break;
            }
            if (has_next && glyphs[i + 1].chr >= 0x3040 && is_cjk(glyphs[i + 1].chr))
                pre_cjk = i;
            return;
        }
        if (is_unicode_whitespace(c) && c != 0xA0)
            space = i;
        else if (is_cjk(c) && (!has_next || !is_no_line_start(glyphs[i + 1].chr)))
            cjk = i;
        else if (has_next && is_cjk(glyphs[i + 1].chr))
            pre_cjk = i;
    }

    std::optional<size_t> word_boundary() const
    {
        std::optional<size_t> best;
        for (auto const& candidate : { space, cjk, pre_cjk }) {
            if (candidate && (!best || *candidate > *best))
                best = candidate;
        }
        return best;
    }

    std::optional<size_t> best() const
    {
        if (auto boundary = word_boundary())
            return boundary;
        if (dash)
            return dash;
        if (punctuation)
            return punctuation;
        return any;
    }

    void forget_before(size_t index)
    {
        for (auto* candidate : { &space, &cjk, &pre_cjk, &dash, &punctuation, &any }) {
            if (*candidate && **candidate < index)
                candidate->reset();
        }
    }
};

TextRow empty_row(float x, float height, uint32_t section_index)
{
    TextRow row;
    row.rect = Rect { x, 0, x, height };
    row.section_index_at_start = section_index;
    return row;
}

// Glyphs [begin, end) moved left by `shift`, the rect ending at the last glyph that is no
// paragraph mark.
TextRow cut_row(std::vector<TextGlyph> const& glyphs, size_t begin, size_t end, float shift)
{
    TextRow row;
    row.glyphs.assign(glyphs.begin() + std::ptrdiff_t(begin), glyphs.begin() + std::ptrdiff_t(end));
    for (auto& glyph : row.glyphs)
        glyph.x -= shift;
    float left = row.glyphs.front().x;
    float right = left;
    for (auto it = row.glyphs.rbegin(); it != row.glyphs.rend(); ++it) {
        if (it->kind != paragraph_mark_glyph) {
            right = it->x + it->advance;
            break;
        }
    }
    row.rect = Rect { left, 0, right, 0 };
    row.section_index_at_start = row.glyphs.front().section_index;
    return row;
}

}

void LineBreaker::append_rows(TextParagraph paragraph, float wrap_width, std::vector<TextRow>& rows)
{
    size_t const first_row = rows.size();
    cut_paragraph(paragraph, wrap_width, rows);
    if (first_row < rows.size())
        rows[first_row].label_overhang = paragraph.label_overhang;
}

void LineBreaker::cut_paragraph(TextParagraph& paragraph, float wrap_width, std::vector<TextRow>& rows)
{
    auto& glyphs = paragraph.glyphs;
    if (glyphs.empty()) {
        rows.push_back(empty_row(paragraph.cursor_x, paragraph.empty_paragraph_height, paragraph.section_index_at_start));
        return;
    }
    if (glyphs.back().x + glyphs.back().advance <= wrap_width) {
        TextRow row;
        row.rect = Rect { glyphs.front().x, 0, glyphs.back().x + glyphs.back().advance, 0 };
        row.section_index_at_start = paragraph.section_index_at_start;
        row.glyphs = std::move(glyphs);
        rows.push_back(std::move(row));
        return;
    }

    BreakCandidates candidates;
    size_t row_start_idx = 0;
    float row_start_x = 0;
    float first_row_indentation = glyphs.front().x;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        TextGlyph const& glyph = glyphs[i];
        if (glyph.kind == paragraph_mark_glyph)
            continue;
        if (glyph.x + glyph.advance - row_start_x > wrap_width) {
            if (first_row_indentation > 0 && !candidates.word_boundary()) {
                rows.push_back(empty_row(first_row_indentation, 0, paragraph.section_index_at_start));
                row_start_x += first_row_indentation;
                first_row_indentation = 0;
            } else if (auto break_index = candidates.best()) {
                rows.push_back(cut_row(glyphs, row_start_idx, *break_index + 1, row_start_x));
                row_start_idx = *break_index + 1;
                row_start_x = glyphs[row_start_idx].x;
                candidates.forget_before(row_start_idx);
            }
        }
        candidates.add(glyphs, i);
    }
    if (row_start_idx < glyphs.size())
        rows.push_back(cut_row(glyphs, row_start_idx, glyphs.size(), row_start_x));
}

}
