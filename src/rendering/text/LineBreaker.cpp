#include "rendering/text/LineBreaker.h"

#include "rendering/text/RunFormat.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

namespace quarvel::rendering {

namespace {

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// The line-break iterator of this thread, opened once: opening one reads its rules.
UBreakIterator* line_iterator()
{
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UBreakIterator, BreakIteratorClose> opened(ubrk_open(UBRK_LINE, "en", nullptr, 0, &status));
        if (U_FAILURE(status))
            opened.reset();
        return opened;
    }();
    return iterator.get();
}

TextRow empty_row(float x, float height, uint32_t section_index)
{
    TextRow row;
    row.rect = Rect { x, 0, x, height };
    row.section_index_at_start = section_index;
    return row;
}

// Where the glyphs' ink ends: past the last glyph that neither hangs nor marks the paragraph.
float ink_end(std::span<TextGlyph const> glyphs)
{
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it) {
        if (it->kind != paragraph_mark_glyph && !LineBreaker::hangs(it->chr))
            return it->x + it->advance;
    }
    return glyphs.front().x;
}

// A row of glyphs, its rect ending at the last glyph that is no paragraph mark; spaces that
// hang past the wrap width widen it no further than that.
TextRow row_of(stdx::CompactList<TextGlyph> glyphs, uint32_t section_index, float wrap_width)
{
    TextRow row;
    row.glyphs = std::move(glyphs);
    float const left = row.glyphs.front().x;
    float right = left;
    for (auto it = row.glyphs.rbegin(); it != row.glyphs.rend(); ++it) {
        if (it->kind != paragraph_mark_glyph) {
            right = it->x + it->advance;
            break;
        }
    }
    if (right > wrap_width)
        right = std::max({ left, ink_end(row.glyphs), wrap_width });
    row.rect = Rect { left, 0, right, 0 };
    row.section_index_at_start = section_index;
    return row;
}

// Glyphs [begin, end) moved left by `shift`, their faces appended to `faces`.
TextRow cut_row(TextParagraph const& paragraph, size_t begin, size_t end, float shift, float wrap_width, RowFaces& faces)
{
    auto const& glyphs = paragraph.glyphs;
    stdx::CompactList<TextGlyph> cut;
    cut.insert(cut.end(), glyphs.begin() + std::ptrdiff_t(begin), glyphs.begin() + std::ptrdiff_t(end));
    for (auto& glyph : cut)
        glyph.x -= shift;
    auto& row_faces = faces.emplace_back();
    if (paragraph.faces.size() >= end)
        row_faces.insert(row_faces.end(), paragraph.faces.begin() + std::ptrdiff_t(begin), paragraph.faces.begin() + std::ptrdiff_t(end));
    uint32_t const section_index = cut.front().section_index;
    TextRow row = row_of(std::move(cut), section_index, wrap_width);
    row.pen_start = shift;
    return row;
}

}

bool LineBreaker::hangs(uint32_t c)
{
    return c == 0x20 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x205F || c == 0x3000;
}

std::vector<bool> LineBreaker::break_opportunities(std::vector<TextGlyph> const& glyphs)
{
    std::vector<bool> opportunities(glyphs.size(), false);
    UBreakIterator* iterator = line_iterator();
    if (!iterator || glyphs.empty())
        return opportunities;
    // The glyphs' characters in UTF-16, and the glyph each unit belongs to.
    std::vector<UChar> text;
    std::vector<uint32_t> glyph_of;
    text.reserve(glyphs.size() + 8);
    glyph_of.reserve(glyphs.size() + 8);
    for (size_t g = 0; g < glyphs.size(); ++g) {
        // An empty marker (an anchored drawing, a comment reference) is no character of the
        // line: the words around it break as if it were not there.
        if (glyphs[g].kind == static_cast<uint8_t>(GlyphKind::EmptyMarker))
            continue;
        uint32_t c = glyphs[g].chr;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c > 0xFFFF) {
            text.push_back(U16_LEAD(c));
            text.push_back(U16_TRAIL(c));
            glyph_of.push_back(static_cast<uint32_t>(g));
        } else {
            text.push_back(static_cast<UChar>(c));
        }
        glyph_of.push_back(static_cast<uint32_t>(g));
    }
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator, text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return opportunities;
    for (int32_t boundary = ubrk_first(iterator); boundary != UBRK_DONE; boundary = ubrk_next(iterator)) {
        if (boundary > 0 && static_cast<size_t>(boundary) < text.size())
            opportunities[glyph_of[static_cast<size_t>(boundary) - 1]] = true;
    }
    // The iterator keeps no pointer into text that is gone.
    ubrk_setText(iterator, nullptr, 0, &status);
    auto line_break = [&](size_t g) {
        return glyphs[g].chr < 0x110000 ? u_getIntPropertyValue(static_cast<UChar32>(glyphs[g].chr), UCHAR_LINE_BREAK) : U_LB_UNKNOWN;
    };
    auto word_character = [](int32_t lb) { return lb == U_LB_ALPHABETIC || lb == U_LB_HEBREW_LETTER || lb == U_LB_NUMERIC; };
    for (size_t g = 0; g + 1 < glyphs.size(); ++g) {
        // A closing brace stays with the word it touches, as a closing parenthesis does
        // ("{IF included}Business"), as the common word processors break.
        if (opportunities[g] && glyphs[g].chr == '}' && word_character(line_break(g + 1)))
            opportunities[g] = false;
        // A hyphen inside a word breaks before a digit too ("60-" / "3320", "999-99-" /
        // "9999"), as WordprocessingML's hyphen does; a minus sign that begins a number
        // ("-5") stays with it.
        if (!opportunities[g] && glyphs[g].chr == '-' && g > 0 && line_break(g + 1) == U_LB_NUMERIC && word_character(line_break(g - 1)))
            opportunities[g] = true;
    }
    return opportunities;
}

void LineBreaker::append_rows(TextParagraph paragraph, float wrap_width, std::vector<TextRow>& rows)
{
    TextLayoutJob widths;
    widths.wrap_width = wrap_width;
    RowFaces faces;
    append_rows(std::move(paragraph), widths, rows, faces);
}

void LineBreaker::append_rows(TextParagraph paragraph, TextLayoutJob const& job, std::vector<TextRow>& rows, RowFaces& faces)
{
    size_t const first_row = rows.size();
    // One list of faces for each row before these.
    faces.resize(first_row);
    cut_paragraph(paragraph, job, rows, faces);
    if (first_row < rows.size())
        rows[first_row].label_overhang = paragraph.label_overhang;
}

void LineBreaker::cut_paragraph(TextParagraph& paragraph, TextLayoutJob const& widths, std::vector<TextRow>& rows, RowFaces& faces)
{
    // Each row's width, as the rows cut so far count.
    auto wrap_width_now = [&] { return widths.width_of_row(rows.size()); };
    float const wrap_width = wrap_width_now();
    auto& glyphs = paragraph.glyphs;
    if (glyphs.empty()) {
        rows.push_back(empty_row(paragraph.cursor_x, paragraph.empty_paragraph_height, paragraph.section_index_at_start));
        faces.emplace_back();
        return;
    }
    if (ink_end(glyphs) <= wrap_width) {
        rows.push_back(row_of(std::move(glyphs), paragraph.section_index_at_start, wrap_width));
        faces.push_back(std::move(paragraph.faces));
        return;
    }

    auto const opportunities = break_opportunities(glyphs);
    size_t row_start_idx = 0;
    float row_start_x = 0;
    float first_row_indentation = glyphs.front().x;
    // The last opportunity in the row so far, and the last glyph laid in it.
    std::optional<size_t> opportunity;
    std::optional<size_t> any;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        TextGlyph const& glyph = glyphs[i];
        if (glyph.kind == paragraph_mark_glyph)
            continue;
        if (!hangs(glyph.chr) && glyph.x + glyph.advance - row_start_x > wrap_width_now()) {
            if (first_row_indentation > 0 && !opportunity) {
                rows.push_back(empty_row(first_row_indentation, 0, paragraph.section_index_at_start));
                faces.emplace_back();
                row_start_x += first_row_indentation;
                first_row_indentation = 0;
            } else if (auto break_index = opportunity ? opportunity : any) {
                rows.push_back(cut_row(paragraph, row_start_idx, *break_index + 1, row_start_x, wrap_width_now(), faces));
                row_start_idx = *break_index + 1;
                row_start_x = glyphs[row_start_idx].x;
                if (opportunity && *opportunity < row_start_idx)
                    opportunity.reset();
                if (any && *any < row_start_idx)
                    any.reset();
            }
        }
        any = i;
        if (opportunities[i])
            opportunity = i;
    }
    if (row_start_idx < glyphs.size())
        rows.push_back(cut_row(paragraph, row_start_idx, glyphs.size(), row_start_x, wrap_width_now(), faces));
}

}
