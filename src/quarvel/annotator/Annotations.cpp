#include "quarvel/annotator/Annotations.h"

#include "stdx/Utf8.h"

#include <unicode/uchar.h>

#include <utility>

namespace quarvel::annotator {

namespace {

// Stands between paragraphs in the text the matcher reads: no byte of UTF-8, so no term
// matches across it.
constexpr char paragraph_separator = '\xFF';

bool is_letter(uint32_t code_point)
{
    if (code_point < 0x80)
        return (code_point | 0x20) >= 'a' && (code_point | 0x20) <= 'z';
    return u_isUAlphabetic(static_cast<UChar32>(code_point));
}

// The glyphs of the canvas's items in order, as the matcher's text: the characters of text
// and generated text (kinds 0 and 1) in UTF-8, a separator at each paragraph's end, and for
// each byte of the text the number of the glyph it belongs to (the number of glyphs at the
// end). Made for one build and sized from the canvas's glyph count: a long document's text
// is tens of megabytes, which are not kept between builds.
struct GlyphText {
    // Per glyph: its character (kinds 0 to 2) or `no_character`, with `paragraph_start` set on
    // the first glyph of each paragraph's first line, whose glyph before is no neighbour.
    static constexpr uint32_t no_character = 0x00FF'FFFF;
    static constexpr uint32_t paragraph_start = 0x8000'0000;
    std::vector<uint32_t> glyphs;
    std::string text;
    std::vector<uint32_t> glyph_at;

    uint32_t character(size_t number) const { return glyphs[number] & ~paragraph_start; }
    bool starts_paragraph(size_t number) const { return glyphs[number] & paragraph_start; }
};

bool in_text(rendering::LayoutGlyph const& glyph)
{
    return glyph.kind <= 1;
}

void append_character(GlyphText& out, uint32_t code_point, uint32_t number)
{
    size_t const from = out.text.size();
    if (code_point < 0x80)
        out.text += static_cast<char>(code_point);
    else if (code_point < 0x800) {
        char const bytes[2] = { static_cast<char>(0xC0 | (code_point >> 6)), static_cast<char>(0x80 | (code_point & 0x3F)) };
        out.text.append(bytes, 2);
    } else
        stdx::append_utf8(out.text, static_cast<char32_t>(code_point));
    out.glyph_at.insert(out.glyph_at.end(), out.text.size() - from, number);
}

void build_glyph_text(cursor::Canvas const& canvas, GlyphText& result)
{
    size_t const glyphs = canvas.glyphs_before(canvas.item_count());
    result.glyphs.reserve(glyphs);
    // Nearly every glyph is one byte of text, and a paragraph's end one more.
    result.text.reserve(glyphs + glyphs / 8);
    result.glyph_at.reserve(glyphs + glyphs / 8);
    // Pages are walked one at a time: the paragraph is kept, not the item.
    std::optional<cursor::Cursor> paragraph;
    canvas.for_each_item([&](cursor::CanvasItem const& item) {
        // A line of another paragraph (a header between two pages of one, say) never joins
        // the one before.
        bool const new_paragraph = !paragraph || !paragraph->same_paragraph(item.cursor);
        if (new_paragraph && !result.text.empty() && result.text.back() != paragraph_separator) {
            result.glyph_at.push_back(static_cast<uint32_t>(result.glyphs.size()));
            result.text += paragraph_separator;
        }
        paragraph = item.cursor;
        uint32_t first = new_paragraph ? GlyphText::paragraph_start : 0;
        for (auto const& glyph : item.glyphs) {
            auto const number = static_cast<uint32_t>(result.glyphs.size());
            uint32_t const character = glyph.has_code_point() && glyph.code_point < GlyphText::no_character ? glyph.code_point : GlyphText::no_character;
            result.glyphs.push_back(character | std::exchange(first, 0));
            if (in_text(glyph)) {
                append_character(result, glyph.code_point, number);
            } else if (glyph.kind == 3) {
                result.glyph_at.push_back(number);
                result.text += paragraph_separator;
            }
        }
    });
    result.glyph_at.push_back(static_cast<uint32_t>(result.glyphs.size()));
}

// Whether glyph `number` carries a character that is a letter.
bool letter_at(GlyphText const& text, size_t number)
{
    uint32_t const c = text.character(number);
    return c != GlyphText::no_character && is_letter(c);
}

// Whether glyph `number` is a letter that goes on the text of the glyph before it.
bool joined_letter_at(GlyphText const& text, size_t number)
{
    return number < text.glyphs.size() && !text.starts_paragraph(number) && letter_at(text, number);
}

bool within_word_bounds(GlyphText const& text, size_t first, size_t end)
{
    if (first > 0 && !text.starts_paragraph(first) && letter_at(text, first - 1))
        return false;
    if (!joined_letter_at(text, end))
        return true;
    if (text.character(end) != U's')
        return false;
    // A plural: "s" and then no letter.
    return !joined_letter_at(text, end + 1);
}

}

void update_defined_terms(document::DefinedTerms& terms, std::span<document::DocumentHandle const> open)
{
    terms.scan_open(open);
    if (!terms.changed())
        return;
    // A failed build leaves no matcher: no uses are found until the terms change again.
    (void)terms.build_matcher();
    for (auto const& handle : open)
        handle.write()->annotations.reset();
}

std::vector<document::Annotation> build_annotations(document::DefinedTerms const& terms, document::DocumentHandle const& self, document::OpenDocument const& record)
{
    std::vector<document::Annotation> annotations;
    auto const* matcher = terms.matcher();
    if (!matcher || !record.canvas.is_built())
        return annotations;
    GlyphText text;
    std::vector<stdx::MultiPatternMatcher::Match> matches;
    build_glyph_text(record.canvas, text);
    matcher->find_all(text.text, matches);
    // Nearly every match is a use: one block of their number, not the doublings before it.
    annotations.reserve(matches.size());
    for (auto const& match : matches) {
        if (match.pattern >= matcher->pattern_count() || match.start >= match.end || match.end >= text.glyph_at.size())
            continue;
        size_t const first = text.glyph_at[match.start];
        size_t const end = text.glyph_at[match.end];
        if (first >= end || !within_word_bounds(text, first, end))
            continue;
        auto const definitions = terms.occurrences(match.pattern);
        if (definitions.empty())
            continue;
        auto const* chosen = &definitions.front();
        for (auto const& definition : definitions) {
            if (definition.document == self) {
                chosen = &definition;
                break;
            }
        }
        annotations.push_back(document::Annotation {
            .other_document = !(chosen->document == self),
            .definition_document = chosen->document.weak(),
            .definition = chosen->term.position,
            .term = chosen->term.text,
            .start = first,
            .end = end,
        });
    }
    return annotations;
}

bool refresh_annotations(document::DefinedTerms const& terms, document::DocumentHandle const& handle, rendering::MonotonicTime now)
{
    std::vector<document::Annotation> built;
    rendering::MonotonicTime stamp;
    size_t glyph_count = 0;
    {
        auto record = handle.read();
        stamp = record->stamp();
        if (record->annotations && record->annotations->stamp == stamp)
            return false;
        // Nothing laid out yet, or the items not built from the pages: wait for the layout.
        if (!record->canvas.has_pages() || !record->canvas.is_built())
            return false;
        auto const laid_out_at = record->canvas.laid_out_at();
        if (record->annotations && (now < laid_out_at || now - laid_out_at < typing_pause))
            return true;
        built = build_annotations(terms, handle, *record);
        glyph_count = record->canvas.glyphs_before(record->canvas.item_count());
    }
    handle.write()->annotations = document::Annotations { stamp, std::move(built), glyph_count };
    return false;
}

}
