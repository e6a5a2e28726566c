#include "rendering/shaping/TextPieces.h"

#include "rendering/text/LaidOutText.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::rendering {

namespace {

// Where a piece begins: the section of its first glyph, the byte that glyph stands for and
// where the pen stands there on its line.
struct PieceStart {
    size_t section { 0 };
    size_t byte { 0 };
    float pen { 0 };
};

// A pen past the last tab stop finds none on the rest of its line, wherever it stands: all such
// pens are one, so that the pieces of one long line are alike (and cached as one) where their
// texts are.
float canonical_pen(float pen, std::span<TabStop const> tab_stops)
{
    auto const last = std::max_element(tab_stops.begin(), tab_stops.end(), [](TabStop const& a, TabStop const& b) { return a.position < b.position; });
    if (last == tab_stops.end() || !(pen < last->position))
        return std::numeric_limits<float>::infinity();
    return pen;
}

// The byte past the character at `offset`, as the text layout reads it: a byte that begins no
// character is one character of its own.
size_t after_character(std::string_view text, size_t offset)
{
    if (static_cast<uint8_t>(text[offset]) < 0x80)
        return offset + 1;
    if (auto decoded = stdx::decode_utf8(text, offset))
        return offset + decoded->length;
    return offset + 1;
}

char32_t character_at(std::string_view text, size_t offset)
{
    if (static_cast<uint8_t>(text[offset]) < 0x80)
        return static_cast<uint8_t>(text[offset]);
    if (auto decoded = stdx::decode_utf8(text, offset))
        return decoded->code_point;
    return 0xFFFD;
}

// Where a piece that would end at `end` ends: on the start of a character, past `begin`.
size_t piece_end(std::string_view text, size_t begin, size_t end)
{
    size_t cut = end;
    while (cut > begin && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
        --cut;
    if (cut > begin)
        return cut;
    cut = end;
    while (cut < text.size() && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
        ++cut;
    return cut;
}

// The sections of the text from `start` up to `end` (every one that is left for the last
// piece), their ranges from the piece's start; the first one adds no space before it unless it
// begins the text.
void piece_sections(std::span<TextSection const> sections, PieceStart start, size_t end, bool last, std::vector<TextSection>& out)
{
    out.clear();
    for (size_t s = start.section; s < sections.size(); ++s) {
        TextSection section = sections[s];
        size_t const begin = std::max<size_t>(section.byte_start, start.byte);
        if (!last && begin >= end && s > start.section)
            break;
        size_t const finish = std::max<size_t>(begin, last ? size_t(section.byte_end) : std::min<size_t>(section.byte_end, end));
        section.byte_start = static_cast<uint32_t>(begin - start.byte);
        section.byte_end = static_cast<uint32_t>(finish - start.byte);
        if (s == start.section && start.byte > 0)
            section.leading_space = 0;
        out.push_back(std::move(section));
    }
}

// Where the text after `end` takes up again when a piece's rows are all kept.
PieceStart start_after(std::span<TextSection const> sections, PieceStart start, size_t end)
{
    size_t s = start.section;
    while (s < sections.size() && sections[s].byte_end <= end && sections[s].byte_start < end)
        ++s;
    return PieceStart { s, end };
}

// The row where the piece's kept rows end (its last row with glyphs, when another stands
// before it) and where that row's first glyph stands in the text and on its line; none when
// the piece cannot be cut there.
std::optional<std::pair<size_t, PieceStart>> last_row_start(CutRowTexts const& cut, std::string_view text, std::span<TextSection const> sections, std::span<TabStop const> tab_stops, PieceStart start)
{
    for (size_t r = cut.rows.size(); r-- > 1;) {
        auto const& row_text = cut.rows[r];
        if (!row_text || row_text->glyphs_shed || row_text->rows.empty() || row_text->rows.front().glyphs.empty())
            continue;
        TextGlyph const& first = row_text->rows.front().glyphs.front();
        if (first.section_index >= sections.size())
            return std::nullopt;
        // Each glyph but an empty section's marker stands for one character of its section.
        size_t before = 0;
        // Whether a line ends before the row: its pen then counts from that line's start.
        bool new_line = false;
        for (size_t k = 0; k < r; ++k) {
            if (!cut.rows[k] || cut.rows[k]->glyphs_shed)
                return std::nullopt;
            for (auto const& row : cut.rows[k]->rows) {
                for (auto const& glyph : row.glyphs) {
                    before += glyph.section_index == first.section_index ? 1 : 0;
                    new_line = new_line || glyph.chr == '\n';
                }
            }
        }
        TextSection const& section = sections[first.section_index];
        size_t offset = section.byte_start;
        for (; before > 0 && offset < section.byte_end; --before)
            offset = after_character(text, offset);
        bool const marker = first.kind == static_cast<uint8_t>(GlyphKind::EmptyMarker);
        bool const found = before == 0 && (marker ? section.byte_start == section.byte_end : offset < section.byte_end && character_at(text, offset) == first.chr);
        if (!found || (offset == 0 && first.section_index == 0))
            return std::nullopt;
        float const pen = (new_line ? 0.0f : start.pen) + row_text->rows.front().pen_start;
        return std::pair { r, PieceStart { start.section + first.section_index, start.byte + offset, canonical_pen(pen, tab_stops) } };
    }
    return std::nullopt;
}

}

std::shared_ptr<CutRowTexts const> TextPieces::row_texts(TextLayoutInputs const& inputs, LineCut const& way, LayOut const& lay_out, Memo const* memo)
{
    std::string_view const text = inputs.text;
    if (text.size() <= piece_bytes)
        return lay_out(inputs, 0);
    auto whole = std::make_shared<CutRowTexts>();
    whole->rule = static_cast<uint8_t>(way.rule);
    whole->spacing = way.spacing;
    whole->pixels_per_point = way.pixels_per_point;
    whole->grid_pitch = way.grid_pitch;
    std::vector<TextSection> sections;
    PieceStart start { 0, 0, inputs.pen_start };
    while (true) {
        bool const last = text.size() - start.byte <= piece_bytes;
        size_t const end = last ? text.size() : piece_end(text, start.byte, start.byte + piece_bytes);
        piece_sections(inputs.sections, start, end, last, sections);
        TextLayoutInputs piece = inputs;
        piece.text = text.substr(start.byte, end - start.byte);
        piece.sections = sections;
        piece.pen_start = start.pen;
        std::optional<Kept> kept = memo ? memo->recall(piece, last) : std::nullopt;
        if (!kept) {
            auto const cut = lay_out(piece, whole->rows.size());
            if (!cut)
                return nullptr;
            auto const next = last ? std::nullopt : last_row_start(*cut, piece.text, sections, inputs.tab_stops, start);
            size_t const rows = next ? next->first : cut->rows.size();
            PieceStart const after = next ? next->second : last ? start : start_after(inputs.sections, start, end);
            kept = Kept { std::vector<std::shared_ptr<LaidOutText const>>(cut->rows.begin(), cut->rows.begin() + std::ptrdiff_t(rows)), after.section - start.section,
                after.byte - start.byte, after.pen };
            if (memo)
                memo->keep(piece, last, *kept);
        }
        whole->rows.insert(whole->rows.end(), std::make_move_iterator(kept->rows.begin()), std::make_move_iterator(kept->rows.end()));
        if (last)
            break;
        start = PieceStart { start.section + kept->next_section, start.byte + kept->next_byte, kept->next_pen };
    }
    return whole;
}

}
