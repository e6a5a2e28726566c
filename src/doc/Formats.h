#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quarvel::doc {

// The formatting that a .doc's property modifiers give, as plain values: compared and copied
// cheaply while the text is walked, and made into DOCX property records once per run.

// A toggle property: not set, on, off, or on as an element without a value.
enum class Toggle : uint8_t {
    Unset,
    On,
    Off,
    Bare,
};

constexpr uint16_t no_font = 0xFFFF;
constexpr uint16_t no_style = 0xFFFF;

struct RunFormat {
    Toggle bold { Toggle::Unset };
    Toggle italic { Toggle::Unset };
    Toggle strike { Toggle::Unset };
    Toggle dstrike { Toggle::Unset };
    Toggle small_caps { Toggle::Unset };
    Toggle caps { Toggle::Unset };
    Toggle vanish { Toggle::Unset };
    Toggle bold_cs { Toggle::Unset };
    bool italic_cs { false };
    bool outline { false };
    bool shadow { false };
    bool imprint { false };
    bool emboss { false };
    bool no_proof { false };
    // The sixteen colour indexes, 1 to 16; 0 for none.
    uint8_t highlight { 0 };
    // The underline code of the format (1 single, 3 double, ...); 0 for none.
    uint8_t underline { 0 };
    // 1 superscript, 2 subscript; 0 for none.
    uint8_t vert_align { 0 };
    bool has_color { false };
    // 0xRRGGBB.
    uint32_t color { 0 };
    // Half-points; 0 for none.
    uint16_t kern { 0 };
    // Half-points; 0 for none.
    uint16_t size { 0 };
    // Font numbers (indexes of the font table) of the ascii, eastAsia, hAnsi and cs fonts.
    uint16_t fonts[4] { no_font, no_font, no_font, no_font };
    // Character spacing in twips; 0 for none.
    int16_t spacing { 0 };
    // The character style (istd), or no_style.
    uint16_t character_style { no_style };

    bool operator==(RunFormat const&) const = default;
};

// A border line: width in eighths of a point, the format's line type, colour, space.
struct BorderFormat {
    bool present { false };
    // The format's border type (brcType): 0 none, 1 single, 3 double, ...
    uint8_t type { 0 };
    uint8_t width { 0 };
    uint8_t space { 0 };
    bool has_color { false };
    // 0xRRGGBB.
    uint32_t color { 0 };

    bool operator==(BorderFormat const&) const = default;
};

// A tab stop a paragraph (or style) sets against the one it follows, or takes away: its
// position in twips, the format's alignment (jc: 0 left, 1 centre, 2 right, 3 decimal, 4 bar,
// 6 list) and leader (tlc: 0 none, 1 dot, 2 hyphen, 3 underscore, 4 heavy, 5 middle dot).
struct TabStopFormat {
    int16_t position { 0 };
    uint8_t alignment { 0 };
    uint8_t leader { 0 };
    bool cleared { false };

    bool operator==(TabStopFormat const&) const = default;
};

// The sides of a paragraph's border lines, in the order the DOCX pBdr lists them.
enum ParagraphBorderSide : uint8_t {
    BorderTop,
    BorderLeft,
    BorderBottom,
    BorderRight,
    BorderBetween,
    BorderBar,
    paragraph_border_sides,
};

enum class LineRule : uint8_t {
    Auto,
    Exact,
    AtLeast,
};

enum class FirstLine : uint8_t {
    Unset,
    FirstLine,
    Hanging,
};

struct ParaFormat {
    // The paragraph style (istd), or no_style.
    uint16_t style { no_style };
    Toggle page_break_before { Toggle::Unset };
    bool has_jc { false };
    // 0 left, 1 center, 2 right, 3 both.
    uint8_t jc { 0 };
    bool has_ilvl { false };
    uint8_t ilvl { 0 };
    bool has_ilfo { false };
    uint16_t ilfo { 0 };
    bool has_line { false };
    LineRule line_rule { LineRule::Auto };
    uint16_t line { 0 };
    bool has_before { false };
    uint16_t before { 0 };
    bool has_after { false };
    uint16_t after { 0 };
    bool has_left { false };
    int16_t left { 0 };
    bool has_right { false };
    int16_t right { 0 };
    FirstLine first_line_kind { FirstLine::Unset };
    uint16_t first_line { 0 };
    // Ordered by position, one per position.
    std::vector<TabStopFormat> tabs;
    BorderFormat borders[paragraph_border_sides];

    bool has_numbering() const { return has_ilvl || has_ilfo; }
    bool has_spacing() const { return has_line || has_before || has_after; }
    bool has_indentation() const { return has_left || has_right || first_line_kind != FirstLine::Unset; }
    bool operator==(ParaFormat const&) const = default;
};

// A tracked change as the character properties mark it.
struct RevisionMark {
    bool deleted { false };
    bool inserted { false };
    // Index of the author in the revision-author table, for the insertion and the deletion.
    uint16_t insert_author { 0xFFFF };
    uint16_t delete_author { 0xFFFF };
    // The dates as the format packs them (DTTM); 0 for none.
    uint32_t insert_date { 0 };
    uint32_t delete_date { 0 };

    bool operator==(RevisionMark const&) const = default;
};

// A symbol character: its font number and its character code.
struct SymbolMark {
    bool present { false };
    uint16_t font { no_font };
    uint16_t character { 0 };
};

// Hashes of the formats, so that records built for one are found again by value.
struct FormatHash {
    static void mix(size_t& hash, uint64_t value) { hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2); }

    size_t operator()(RunFormat const& run) const
    {
        size_t hash = 0;
        for (Toggle toggle : { run.bold, run.italic, run.strike, run.dstrike, run.small_caps, run.caps, run.vanish, run.bold_cs })
            mix(hash, static_cast<uint64_t>(toggle));
        mix(hash, uint64_t { run.italic_cs } | uint64_t { run.outline } << 1 | uint64_t { run.shadow } << 2 | uint64_t { run.imprint } << 3 | uint64_t { run.emboss } << 4 | uint64_t { run.no_proof } << 5 | uint64_t { run.has_color } << 6);
        mix(hash, uint64_t { run.highlight } | uint64_t { run.underline } << 8 | uint64_t { run.vert_align } << 16 | uint64_t { run.color } << 24);
        mix(hash, uint64_t { run.kern } | uint64_t { run.size } << 16 | uint64_t { static_cast<uint16_t>(run.spacing) } << 32 | uint64_t { run.character_style } << 48);
        mix(hash, uint64_t { run.fonts[0] } | uint64_t { run.fonts[1] } << 16 | uint64_t { run.fonts[2] } << 32 | uint64_t { run.fonts[3] } << 48);
        return hash;
    }

    size_t operator()(ParaFormat const& paragraph) const
    {
        size_t hash = 0;
        mix(hash, uint64_t { paragraph.style } | uint64_t { static_cast<uint8_t>(paragraph.page_break_before) } << 16 | uint64_t { paragraph.has_jc } << 24 | uint64_t { paragraph.jc } << 32 | uint64_t { paragraph.has_ilvl } << 40 | uint64_t { paragraph.ilvl } << 48);
        mix(hash, uint64_t { paragraph.has_ilfo } | uint64_t { paragraph.ilfo } << 8 | uint64_t { paragraph.has_line } << 24 | uint64_t { static_cast<uint8_t>(paragraph.line_rule) } << 32 | uint64_t { paragraph.line } << 40);
        mix(hash, uint64_t { paragraph.has_before } | uint64_t { paragraph.before } << 8 | uint64_t { paragraph.has_after } << 24 | uint64_t { paragraph.after } << 32);
        mix(hash, uint64_t { paragraph.has_left } | uint64_t { static_cast<uint16_t>(paragraph.left) } << 8 | uint64_t { paragraph.has_right } << 24 | uint64_t { static_cast<uint16_t>(paragraph.right) } << 32 | uint64_t { static_cast<uint8_t>(paragraph.first_line_kind) } << 48);
        mix(hash, paragraph.first_line);
        for (TabStopFormat const& tab : paragraph.tabs)
            mix(hash, uint64_t { static_cast<uint16_t>(tab.position) } | uint64_t { tab.alignment } << 16 | uint64_t { tab.leader } << 24 | uint64_t { tab.cleared } << 32);
        for (BorderFormat const& border : paragraph.borders) {
            if (border.present)
                mix(hash, uint64_t { border.type } | uint64_t { border.width } << 8 | uint64_t { border.space } << 16 | uint64_t { border.has_color } << 24 | uint64_t { border.color } << 32);
        }
        return hash;
    }
};

}
