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
// each byte that starts a character its glyph's number (the number of glyphs at the end).
struct GlyphText {
    std::vector<rendering::LayoutGlyph const*> glyphs;
    // Set on the first glyph of each paragraph's first line: what stands before it is no
    // neighbour.
    std::vector<bool> starts_paragraph;
    std::string text;
    std::vector<uint32_t> glyph_at;
};

bool in_text(rendering::LayoutGlyph const& glyph)
{
    return glyph.kind <= 1;
}

GlyphText glyph_text(std::span<cursor::CanvasItem const> items)
{
    GlyphText result;
    // One pass to size, one to fill.
    size_t glyphs = 0;
    size_t bytes = 0;
    for (auto const& item : items) {
        glyphs += item.glyphs.size();
        bytes += 1;
        for (auto const& glyph : item.glyphs) {
            auto const c = glyph.code_point;
            bytes += !in_text(glyph) ? 1 : c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        }
    }
    result.glyphs.reserve(glyphs);
    result.starts_paragraph.reserve(glyphs);
    result.text.reserve(bytes);
    result.glyph_at.resize(bytes + 1, 0);

    cursor::Cursor const* paragraph = nullptr;
    for (auto const& item : items) {
        // A line of another paragraph (a header between two pages of one, say) never joins
        // the one before.
        bool const new_paragraph = !paragraph || !paragraph->same_paragraph(item.cursor);
        if (new_paragraph && !result.text.empty() && result.text.back() != paragraph_separator) {
            result.glyph_at[result.text.size()] = static_cast<uint32_t>(result.glyphs.size());
            result.text += paragraph_separator;
        }
        paragraph = &item.cursor;
        bool first = new_paragraph;
        for (auto const& glyph : item.glyphs) {
            auto const number = static_cast<uint32_t>(result.glyphs.size());
            result.glyphs.push_back(&glyph);
            result.starts_paragraph.push_back(std::exchange(first, false));
            if (in_text(glyph)) {
                result.glyph_at[result.text.size()] = number;
                stdx::append_utf8(result.text, static_cast<char32_t>(glyph.code_point));
            } else if (glyph.kind == 3) {
                result.glyph_at[result.text.size()] = number;
                result.text += paragraph_separator;
            }
        }
    }
    if (result.glyph_at.size() < result.text.size() + 1)
        result.glyph_at.resize(result.text.size() + 1, 0);
    result.glyph_at[result.text.size()] = static_cast<uint32_t>(result.glyphs.size());
    return result;
}

// Whether glyph `number` carries a character that is a letter.
bool letter_at(GlyphText const& text, size_t number)
{
    auto const& glyph = *text.glyphs[number];
    return glyph.has_code_point() && is_letter(glyph.code_point);
}

// Whether glyph `number` is a letter that goes on the text of the glyph before it.
bool joined_letter_at(GlyphText const& text, size_t number)
{
    return number < text.glyphs.size() && !text.starts_paragraph[number] && letter_at(text, number);
}

bool within_word_bounds(GlyphText const& text, size_t first, size_t end)
{
    if (first > 0 && !text.starts_paragraph[first] && letter_at(text, first - 1))
        return false;
    if (!joined_letter_at(text, end))
        return true;
    if (text.glyphs[end]->code_point != U's')
        return false;
    // A plural: "s" and then no letter.
    return !joined_letter_at(text, end + 1);
}

}

void update_defined_terms(document::DefinedTerms& terms, std::span<document::DocumentHandle const> open)
{
    for (auto const& handle : open)
        terms.scan(handle);
    terms.retain(open);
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
    auto const text = glyph_text(record.canvas.items());
    for (auto const& match : matcher->find_all(text.text)) {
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

void refresh_annotations(document::DefinedTerms const& terms, document::DocumentHandle const& handle)
{
    std::vector<document::Annotation> built;
    rendering::MonotonicTime stamp;
    {
        auto record = handle.read();
        stamp = record->stamp();
        if (record->annotations && record->annotations->stamp == stamp)
            return;
        // Nothing laid out yet, or the items not built from the pages: wait for the layout.
        if (!record->canvas.has_pages() || !record->canvas.is_built())
            return;
        built = build_annotations(terms, handle, *record);
    }
    handle.write()->annotations = document::Annotations { stamp, std::move(built) };
}

}
