#include "rendering/text/ParagraphBuilder.h"

#include "rendering/fonts/FontSet.h"
#include "rendering/text/BreakClass.h"
#include "rendering/text/GlyphMemo.h"
#include "rendering/text/SizedFamily.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace quarvel::rendering {

namespace {

constexpr float reduced_kerning = 0.58f;

struct SectionState {
    uint32_t index { 0 };
    float line_height { 0 };
    float font_ascent { 0 };
    float font_height { 0 };
    uint8_t kind { 0 };
};

// Appends a glyph of the section with no face metrics or image, in place; its face is the
// paragraph's last.
TextGlyph& append_glyph(TextParagraph& paragraph, uint32_t chr, float x, SectionState const& section, uint8_t kind)
{
    TextGlyph& glyph = paragraph.glyphs.emplace_back();
    glyph.chr = chr;
    glyph.x = x;
    glyph.y = std::numeric_limits<float>::quiet_NaN();
    glyph.section_index = section.index;
    glyph.kind = kind;
    paragraph.faces.push_back(GlyphFace { section.font_height, 0 });
    return glyph;
}

// The next character at `offset`; bytes that are no character read as U+FFFD, one at a time.
uint32_t next_char(std::string_view text, size_t& offset)
{
    auto byte = static_cast<uint8_t>(text[offset]);
    if (byte < 0x80) {
        ++offset;
        return byte;
    }
    if (auto decoded = stdx::decode_utf8(text, offset)) {
        offset += decoded->length;
        return decoded->code_point;
    }
    ++offset;
    return 0xFFFD;
}

// Where a list label began: its paragraph, first glyph and x.
struct LabelStart {
    size_t paragraph { 0 };
    size_t glyph { 0 };
    float x { 0 };
};

// Moves the label's glyphs laid so far left by their width (end-aligned) or half of it
// (centred); the text after them follows from the label's new end.
void align_label(std::vector<TextParagraph>& paragraphs, LabelStart const& label, uint8_t alignment)
{
    if (label.paragraph + 1 != paragraphs.size())
        return;
    TextParagraph& paragraph = paragraphs.back();
    float const width = paragraph.cursor_x - label.x;
    if (!(width > 0) || !std::isfinite(width))
        return;
    float const shift = alignment == static_cast<uint8_t>(LabelAlignment::Centre) ? width * 0.5f : width;
    for (size_t g = label.glyph; g < paragraph.glyphs.size(); ++g)
        paragraph.glyphs[g].x -= shift;
    paragraph.cursor_x -= shift;
    if (label.glyph == 0)
        paragraph.label_overhang += shift;
}

// The first stop in list order past `x`, if any.
TabStop const* next_stop(std::span<TabStop const> tab_stops, float x)
{
    auto found = std::find_if(tab_stops.begin(), tab_stops.end(), [&](TabStop const& stop) { return stop.position > x; });
    return found == tab_stops.end() ? nullptr : &*found;
}

// A tab to a centred, end or decimal stop: it takes its room once the text after it is laid,
// up to the next tab or the paragraph's end.
struct AlignedTab {
    size_t paragraph { 0 };
    size_t glyph { 0 };
    TabStop stop;
    // Where the line's pen stood at the paragraph's start (`TextLayoutJob::pen_start`).
    float pen_start { 0 };
};

void place_aligned_tab(std::vector<TextParagraph>& paragraphs, AlignedTab const& tab)
{
    TextParagraph& paragraph = paragraphs[tab.paragraph];
    TextGlyph& glyph = paragraph.glyphs[tab.glyph];
    float const start = glyph.x;
    float width = paragraph.cursor_x - start;
    if (tab.stop.alignment == TabAlignment::Centre) {
        width *= 0.5f;
    } else if (tab.stop.alignment == TabAlignment::Decimal) {
        // Up to the decimal point; text without one ends at the stop.
        for (size_t g = tab.glyph + 1; g < paragraph.glyphs.size(); ++g) {
            if (paragraph.glyphs[g].chr == '.') {
                width = paragraph.glyphs[g].x - start;
                break;
            }
        }
    }
    // Text that reaches past the stop follows the tab at once.
    float const advance = std::max(0.0f, tab.stop.position - (start + tab.pen_start) - width);
    if (!(advance > 0) || !std::isfinite(advance))
        return;
    glyph.advance = advance;
    for (size_t g = tab.glyph + 1; g < paragraph.glyphs.size(); ++g)
        paragraph.glyphs[g].x += advance;
    paragraph.cursor_x += advance;
}

// Numbers a text's images as its glyphs meet them, each image once (equal to the last bit).
// The images and the slots of its table are the thread's, reused from text to text: a slot of
// an earlier text reads as free.
class ImageNumbers {
public:
    ImageNumbers()
        : m_images(t_images)
    {
        m_images.clear();
        Table& table = t_table;
        if (table.slots.empty() || ++table.stamp == 0) {
            table.slots.assign(std::max<size_t>(table.slots.size(), 256), Slot {});
            table.stamp = 1;
        }
    }

    // 1 + the image's index; 0 for the empty rectangle.
    uint32_t number(AtlasRect const& rect)
    {
        static AtlasRect const empty {};
        if (std::memcmp(&rect, &empty, sizeof rect) == 0)
            return 0;
        Table& table = t_table;
        size_t const mask = table.slots.size() - 1;
        size_t i = hash_of(rect) & mask;
        for (; table.slots[i].stamp == table.stamp; i = (i + 1) & mask) {
            if (std::memcmp(&m_images[table.slots[i].number - 1], &rect, sizeof rect) == 0)
                return table.slots[i].number;
        }
        if (m_images.size() >= UINT32_MAX - 1)
            return 0;
        m_images.push_back(rect);
        auto const number = static_cast<uint32_t>(m_images.size());
        if (m_images.size() * 2 > table.slots.size())
            grow(table);
        else
            table.slots[i] = Slot { table.stamp, number };
        return number;
    }

private:
    struct Slot {
        uint32_t stamp { 0 };
        uint32_t number { 0 };
    };
    struct Table {
        std::vector<Slot> slots;
        uint32_t stamp { 0 };
    };

    static size_t hash_of(AtlasRect const& rect)
    {
        static_assert(sizeof(AtlasRect) == 24);
        // The texels tell images apart; the offsets tell apart those without any.
        std::array<uint64_t, 3> words;
        std::memcpy(words.data(), &rect, sizeof rect);
        return size_t(((words[2] ^ (words[0] >> 17) ^ words[1]) * 0x9e3779b97f4a7c15ull) >> 40);
    }

    void grow(Table& table)
    {
        table.slots.assign(table.slots.size() * 2, Slot {});
        table.stamp = 1;
        size_t const mask = table.slots.size() - 1;
        for (size_t k = 0; k < m_images.size(); ++k) {
            size_t i = hash_of(m_images[k]) & mask;
            while (table.slots[i].stamp == table.stamp)
                i = (i + 1) & mask;
            table.slots[i] = Slot { table.stamp, static_cast<uint32_t>(k + 1) };
        }
    }

public:
    // The images numbered, in order, at their size.
    std::vector<AtlasRect> images() const { return std::vector<AtlasRect>(m_images.begin(), m_images.end()); }

private:
    std::vector<AtlasRect>& m_images;
    static thread_local Table t_table;
    static thread_local std::vector<AtlasRect> t_images;
};

thread_local ImageNumbers::Table ImageNumbers::t_table;
thread_local std::vector<AtlasRect> ImageNumbers::t_images;

}

namespace {

// The section whose font a symbol section's lines take their height from: the first text of
// the job in a font of its own, else its paragraph mark's; none without either.
TextSection const* line_height_source(TextLayoutJob const& job)
{
    TextSection const* mark = nullptr;
    for (auto const& section : job.sections) {
        if (section.format->line_from_text)
            continue;
        uint8_t const kind = section.format->glyph_kind;
        if ((kind == static_cast<uint8_t>(GlyphKind::Text) || kind == static_cast<uint8_t>(GlyphKind::Generated)) && section.byte_end > section.byte_start)
            return &section;
        if (kind == paragraph_mark_glyph && !mark)
            mark = &section;
    }
    return mark;
}

}

void ParagraphBuilder::take_text_line_metrics(FontSet& font_set, TextLayoutJob const& job, std::vector<TextParagraph>& paragraphs, std::vector<SectionMetrics>& sections)
{
    TextSection const* source = line_height_source(job);
    if (!source)
        return;
    // Per symbol section: its metrics at its size in the text's font, looked up once.
    std::vector<std::optional<std::array<float, 3>>> metrics(job.sections.size());
    for (size_t s = 0; s < job.sections.size(); ++s) {
        RunFormat const& format = job.sections[s].format;
        if (!format.line_from_text)
            continue;
        SizedFamily& family = font_set.sized_family(format.font_size, source->format->font_family);
        metrics[s] = std::array { format.line_height.value_or(family.row_height()), family.ascent(), family.row_height() };
        if (s < sections.size())
            sections[s] = SectionMetrics { (*metrics[s])[0], (*metrics[s])[1] };
    }
    for (auto& paragraph : paragraphs) {
        for (size_t g = 0; g < paragraph.glyphs.size(); ++g) {
            TextGlyph& glyph = paragraph.glyphs[g];
            GlyphFace& face = paragraph.faces[g];
            if (glyph.section_index >= metrics.size() || !metrics[glyph.section_index])
                continue;
            float const ascent = (*metrics[glyph.section_index])[1];
            face.font_height = (*metrics[glyph.section_index])[2];
            // On the text's baseline, whatever face drew it; a newline keeps no face.
            if (face.face_height != 0) {
                face.face_ascent = ascent;
                face.face_height = face.font_height;
            }
        }
        if (paragraph.glyphs.empty() && paragraph.section_index_at_start < metrics.size() && metrics[paragraph.section_index_at_start])
            paragraph.empty_paragraph_height = (*metrics[paragraph.section_index_at_start])[0];
    }
}

void ParagraphBuilder::characters(TextLayoutJob const& job, std::vector<TextCharacter>& out)
{
    out.clear();
    std::string_view const text = job.text;
    bool const marks_shown = (job.formatting_marks & 1) != 0;
    for (size_t s = 0; s < job.sections.size(); ++s) {
        TextSection const& section = job.sections[s];
        RunFormat const& format = section.format;
        auto const index = static_cast<uint32_t>(s);
        uint8_t const kind = format.glyph_kind;
        size_t const start = std::min<uint64_t>(section.byte_start, text.size());
        size_t const end = std::clamp<uint64_t>(section.byte_end, start, text.size());
        // An object's characters keep its kind; a newline without marks shown is plain text.
        bool const object = kind == static_cast<uint8_t>(GlyphKind::InlineObject);
        for (size_t offset = start; offset < end;) {
            uint32_t const c = next_char(text, offset);
            out.push_back(TextCharacter { c, index, !object && c == '\n' && !marks_shown ? uint8_t(0) : kind });
        }
        if (start == end && kind == static_cast<uint8_t>(GlyphKind::EmptyMarker))
            out.push_back(TextCharacter { 0x20, index, kind });
    }
}

std::vector<TextParagraph> ParagraphBuilder::build(FontSet& font_set, TextLayoutJob const& job, std::span<TabStop const> tab_stops, GlyphTables& tables)
{
    std::vector<SectionMetrics>& sections = tables.sections;
    sections.assign(job.sections.size(), SectionMetrics {});
    ImageNumbers images;
    std::vector<TextParagraph> paragraphs(1);
    std::optional<AlignedTab> aligned;
    auto place_aligned = [&] {
        if (aligned)
            place_aligned_tab(paragraphs, *aligned);
        aligned.reset();
    };
    std::string_view text = job.text;
    bool marks_shown = (job.formatting_marks & 1) != 0;

    for (size_t s = 0; s < job.sections.size(); ++s) {
        TextSection const& section = job.sections[s];
        RunFormat const& format = section.format;
        SizedFamily& family = font_set.sized_family(format.font_size, format.font_family);
        SectionState state { static_cast<uint32_t>(s), format.line_height.value_or(family.row_height()), family.ascent(), family.row_height(), format.glyph_kind };
        sections[s] = SectionMetrics { state.line_height, state.font_ascent };
        uint64_t family_id = family.id();
        float kerning_scale = format.font_size * (format.vertical_align == 0 ? 1.0f : reduced_kerning);
        if (!std::isfinite(kerning_scale))
            kerning_scale = 0;

        if (paragraphs.back().glyphs.empty())
            paragraphs.back().empty_paragraph_height = state.line_height;
        paragraphs.back().cursor_x += section.leading_space;

        size_t start = std::min<uint64_t>(section.byte_start, text.size());
        size_t end = std::clamp<uint64_t>(section.byte_end, start, text.size());
        paragraphs.back().glyphs.reserve(paragraphs.back().glyphs.size() + (end - start));
        paragraphs.back().faces.reserve(paragraphs.back().faces.size() + (end - start));
        GlyphKey key { 0, format.small_caps ? uint8_t(1) : uint8_t(0), job.formatting_marks, format.vertical_align };
        // What a character grid adds to each East Asian character's advance.
        float const grid_spacing = format.east_asian_spacing;
        std::optional<uint32_t> previous;
        // A centred or end-aligned label is moved once its text up to the first tab is laid.
        std::optional<LabelStart> label;
        if (format.glyph_kind == static_cast<uint8_t>(GlyphKind::ListLabel) && format.label_alignment != static_cast<uint8_t>(LabelAlignment::Start))
            label = LabelStart { paragraphs.size() - 1, paragraphs.back().glyphs.size(), paragraphs.back().cursor_x };

        if (format.glyph_kind == static_cast<uint8_t>(GlyphKind::InlineObject)) {
            // An object stands on the baseline as one glyph of its width and height.
            TextParagraph& paragraph = paragraphs.back();
            sections[s] = SectionMetrics { format.object_height, format.object_height };
            for (size_t offset = start; offset < end;) {
                uint32_t const c = next_char(text, offset);
                TextGlyph& object = append_glyph(paragraph, c, paragraph.cursor_x, state, state.kind);
                object.advance = format.object_width;
                paragraph.faces.back() = GlyphFace { format.object_height, format.object_height, format.object_height };
                paragraph.cursor_x += format.object_width;
            }
            continue;
        }

        for (size_t offset = start; offset < end;) {
            uint32_t c = next_char(text, offset);
            if (c == '\t' && label) {
                align_label(paragraphs, *label, format.label_alignment);
                label.reset();
            }
            if (c == '\t' || c == '\n')
                place_aligned();
            TextParagraph* paragraph = &paragraphs.back();
            if (c == '\n' && !marks_shown) {
                append_glyph(*paragraph, '\n', paragraph->cursor_x, state, 0);
                paragraphs.push_back(TextParagraph { {}, 0, state.index, state.line_height });
                continue;
            }
            key.ch = c;
            MemoGlyph const glyph = GlyphMemo::glyph(family, family_id, key);
            if (previous && glyph.face && format.kerning) {
                FontFace& face = glyph.face->kerning_face();
                if (face.has_kerning()) {
                    if (int16_t kern = face.char_kerning(*previous, c); kern != 0)
                        paragraph->cursor_x += float(kern) * (kerning_scale / float(face.units_per_em()));
                }
            }
            float advance = glyph.entry.advance;
            if (grid_spacing != 0 && takes_grid_cell(c)) [[unlikely]]
                advance = std::max(0.0f, advance + grid_spacing);
            // The text's first line may take up a line begun before it.
            float const pen_start = paragraphs.size() == 1 ? job.pen_start : 0.0f;
            TabStop const* stop = c == '\t' ? next_stop(tab_stops, paragraph->cursor_x + pen_start) : nullptr;
            if (stop) {
                advance = stop->alignment == TabAlignment::Start ? stop->position - (paragraph->cursor_x + pen_start) : 0.0f;
                if (stop->alignment != TabAlignment::Start)
                    aligned = AlignedTab { paragraphs.size() - 1, paragraph->glyphs.size(), *stop, pen_start };
            }

            TextGlyph& placed = append_glyph(*paragraph, c, paragraph->cursor_x, state, state.kind);
            placed.advance = advance;
            if (stop)
                placed.leader = static_cast<uint8_t>(stop->leader);
            paragraph->faces.back().face_height = glyph.face_height;
            paragraph->faces.back().face_ascent = glyph.face_ascent;
            placed.image = images.number(glyph.entry.rect);
            if (glyph.entry.stretched && glyph.entry.rect.has_image() && glyph.face && paragraph->large_glyphs.size() < UINT16_MAX) {
                bool const capitals = key.small_caps != 0 && c >= 'a' && c <= 'z';
                paragraph->large_glyphs.push_back(LargeGlyph { glyph.face->shared_from_this(), glyph.entry.glyph_id, key.vertical_align,
                    capitals ? CapitalsScaled::Yes : CapitalsScaled::No });
                placed.large = static_cast<uint16_t>(paragraph->large_glyphs.size());
            }

            if (c == '\n') {
                paragraphs.push_back(TextParagraph { {}, 0, state.index, state.line_height });
                continue;
            }
            paragraph->cursor_x += advance;
            previous = c;
        }

        if (label)
            align_label(paragraphs, *label, format.label_alignment);

        if (start == end && format.glyph_kind == static_cast<uint8_t>(GlyphKind::EmptyMarker)) {
            TextParagraph& paragraph = paragraphs.back();
            append_glyph(paragraph, 0x20, paragraph.cursor_x, state, format.glyph_kind);
            // The section holds nothing but its marker, which has no ascent.
            sections[s].font_ascent = 0;
            paragraph.faces.back().font_height = 0;
        }
    }
    place_aligned();
    tables.images = images.images();
    return paragraphs;
}

}
