#pragma once

#include "rendering/text/LaidOutText.h"
#include "rendering/text/TabStop.h"

#include <span>
#include <vector>

namespace quarvel::rendering {

class FontSet;

// A paragraph of a text: the glyphs up to a newline, x measured from its start.
struct TextParagraph {
    std::vector<TextGlyph> glyphs;
    float cursor_x { 0 };
    uint32_t section_index_at_start { 0 };
    float empty_paragraph_height { 0 };
    // How far a centred or end-aligned list label at the start moved left of where it began.
    float label_overhang { 0 };
    // The sources of its glyphs shown larger than the atlas holds them (`TextGlyph::large`).
    std::vector<LargeGlyph> large_glyphs;
    // One for each glyph.
    std::vector<GlyphFace> faces;
};

// A glyph's character, kind and section as laying its text out gives them.
struct TextCharacter {
    uint32_t chr { 0 };
    uint32_t section_index { 0 };
    uint8_t kind { 0 };

    bool operator==(TextCharacter const&) const = default;
};

// Splits a text into paragraphs of positioned glyphs: fonts, kerning, tabs and newlines.
class ParagraphBuilder {
public:
    // Each section's metrics and the glyphs' images go into `tables`.
    static std::vector<TextParagraph> build(FontSet& font_set, TextLayoutJob const& job, std::span<TabStop const> tab_stops, GlyphTables& tables);
    // The glyphs of sections in a symbol font's stand-in (`RunFormat::line_from_text`) take the
    // line height and ascent of the job's text in its font at their own size, and stand on its
    // baseline: the job's first text in a font of its own, else its paragraph mark; without
    // either they keep their own.
    // The glyphs `build` gives the job's text, in order, by their characters, kinds and
    // sections alone: no font is read. The two walk the text alike.
    static void characters(TextLayoutJob const& job, std::vector<TextCharacter>& out);
    static void take_text_line_metrics(FontSet& font_set, TextLayoutJob const& job, std::vector<TextParagraph>& paragraphs, std::vector<SectionMetrics>& sections);
};

}
