#pragma once

#include "rendering/fonts/FontFamily.h"
#include "stdx/Color.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace quarvel::rendering {

// A decoration line: width in layout units and colour; width 0 with colour 0 is no line.
struct Stroke {
    float width { 0 };
    stdx::Color color;

    bool is_present() const { return width != 0.0f || color != stdx::Color {}; }
    bool operator==(Stroke const&) const = default;
};

// The text format of one byte range of a text.
struct RunFormat {
    FontFamily font_family { FontFamily::noto() };
    float font_size { 12.5f }; // layout units
    std::optional<float> line_height;
    Stroke underline;
    Stroke double_underline;
    Stroke strikethrough;
    Stroke double_strikethrough;
    stdx::Color color { 0, 0, 0, 255 };
    stdx::Color background; // all 0 when there is none
    bool italic { false };
    bool bold { false };
    bool small_caps { false };
    bool page_field { false };
    uint8_t vertical_align { 0 }; // 0 baseline, 1 superscript, 2 subscript
    uint8_t glyph_kind { 0 };     // GlyphKind
    uint8_t label_alignment { 0 }; // LabelAlignment of a list label
    // Pairs are kerned from the font's kerning table (w:kern asks for it at this size).
    bool kerning { false };
    // The text continues the character before it: the later characters of one upper-cased as
    // several (ß as SS).
    bool continues_character { false };
    // The font stands in for a symbol font (Symbol, Wingdings): its lines are as high as the
    // paragraph's text would be at this size, whatever the stand-in face's own height, and its
    // characters stand on their baseline.
    bool line_from_text { false };
    // An object in the line (glyph kind 5): its width and its height above the baseline.
    float object_width { 0 };
    float object_height { 0 };
    // What a character grid adds to the advance of each East Asian character (layout units,
    // may be negative); 0 off a character grid.
    float east_asian_spacing { 0 };
    // The glyph takes no character position: an object in the line for which the model counts
    // no character (a legacy picture).
    bool no_position { false };

    bool operator==(RunFormat const&) const = default;
};

// A run format held once for the many sections that have it: reads as the format, equal
// when the formats are. Framing gives the runs of one format one record (`shared`).
class SharedRunFormat {
public:
    // The default format.
    SharedRunFormat();
    // A record of its own.
    SharedRunFormat(RunFormat format);

    // A record of that format: the one made last on this thread for an equal format when a
    // small table of recent ones still holds it.
    static SharedRunFormat shared(RunFormat const&);

    RunFormat const& operator*() const { return *m_format; }
    RunFormat const* operator->() const { return m_format.get(); }
    operator RunFormat const&() const { return *m_format; }
    bool operator==(SharedRunFormat const& other) const { return m_format == other.m_format || *m_format == *other.m_format; }
    bool operator==(RunFormat const& other) const { return *m_format == other; }

    // The format made a record of its own (no other section sees the change) to change.
    RunFormat& edit();

private:
    explicit SharedRunFormat(std::shared_ptr<RunFormat const> format)
        : m_format(std::move(format))
    {
    }

    std::shared_ptr<RunFormat const> m_format;
};

// What a glyph stands for; layout reads kinds 3 (ignored by breaking and widths) and 4.
enum class GlyphKind : uint8_t {
    Text = 0,
    Generated = 1, // note references and marks, field results
    ListLabel = 2,
    ParagraphMark = 3,
    EmptyMarker = 4,
    // A picture, drawing or chart standing in the line as one character of its size.
    InlineObject = 5,
};

// Where a list label stands against the number position, the x its section starts at: it
// begins there, straddles it or ends there. What follows the label starts after its end.
enum class LabelAlignment : uint8_t {
    Start = 0,
    Centre = 1,
    End = 2,
};

// The kind of a paragraph mark as laid-out glyphs hold it; the kinds below it are drawn text.
inline constexpr uint8_t paragraph_mark_glyph = static_cast<uint8_t>(GlyphKind::ParagraphMark);

}
