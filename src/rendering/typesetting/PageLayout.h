#pragma once

#include "docx/core/BlockId.h"
#include "rendering/Geometry.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The rendered pages that the editing canvas reads: blocks and glyphs in canvas coordinates
// (pages stacked from y 0 downwards).
namespace quarvel::rendering {

// The kind of a rendered glyph: the glyph kind of its text (1 generated text: note numbers and
// field results, 2 list label, 3 paragraph mark, 4 empty marker such as a page break or a
// comment reference, which still takes a character position), 0 for text and anything else;
// 5 takes a position but no place.
struct LayoutGlyph {
    Rect rect;
    // The character, for kinds 0 to 2.
    uint32_t code_point { 0 };
    // From the glyph's run format: its colour (premultiplied RGBA, red in the lowest byte),
    // its vertical alignment (0 baseline, 1 superscript, 2 subscript) and its style bits.
    uint32_t color { 0 };
    uint8_t kind { 0 };
    uint8_t vertical_align { 0 };
    uint8_t style { 0 };
    bool underline : 1 { false };
    bool double_underline : 1 { false };
    bool strikethrough : 1 { false };
    bool double_strikethrough : 1 { false };
    // Set on the second and later glyphs of one character laid out as several (ß in capitals
    // as SS): they take no character position of their own.
    bool continues_character : 1 { false };
    // Set on an object for which the model counts no character: it takes no position.
    bool no_position : 1 { false };

    // Whether the glyph carries a character (kinds 0 to 2) and whether it has a place (kinds
    // 0 to 4).
    bool has_code_point() const { return kind <= 2; }
    bool has_rect() const { return kind <= 4; }

    static constexpr uint8_t style_bold = 1;
    static constexpr uint8_t style_italic = 2;
    static constexpr uint8_t style_small_caps = 4;

    bool operator==(LayoutGlyph const&) const = default;
};
// Every glyph of every page has one.
static_assert(sizeof(LayoutGlyph) == 28);

enum class LayoutBlockKind : uint8_t {
    Paragraph = 0,
    Line = 1,
    Image = 2,
    Comment = 3,
    Container = 4,
    Empty = 5,
};

// One rendered node. Paragraphs and containers carry their block id, split flag and child
// blocks (paragraphs also their section), lines their glyphs, images their source, comments
// their child blocks.
struct LayoutBlock {
    LayoutBlockKind kind { LayoutBlockKind::Empty };
    // The block goes on on a later page.
    bool is_split { false };
    // A copy of a table's header row at the top of a later page: shown, but no place of the
    // document of its own.
    bool repeated { false };
    Rect rect;
    docx::BlockId block_id { 0 };
    // Lines: where the text's underline stands, the foot of its glyphs' own line height (above
    // the row's foot when line spacing makes the row taller); NaN when unknown.
    float text_bottom { std::numeric_limits<float>::quiet_NaN() };
    // Paragraphs: the index of their section (a document's sections are far fewer than 2^32).
    uint32_t section_index { 0 };
    // Comment blocks: the w:id of the comment shown.
    std::optional<int64_t> comment_id;
    std::vector<LayoutBlock> children;
    std::vector<LayoutGlyph> glyphs;
    std::string source;

    bool has_children() const { return kind == LayoutBlockKind::Paragraph || kind == LayoutBlockKind::Comment || kind == LayoutBlockKind::Container; }
};
// Every line of every page has one: the small fields share one word.
static_assert(sizeof(LayoutBlock) <= 128);

// One rendered note area: the blocks of one note, the note's w:id (absent for an area that
// shows no note, such as a separator) and the area's rectangle.
struct NoteLayout {
    std::vector<LayoutBlock> blocks;
    std::optional<int64_t> note_id;
    Rect rect { Rect::empty() };
};

// A page as the editing canvas reads it: its place in the stack of pages and its blocks.
struct PageLayout {
    std::vector<LayoutBlock> body;
    std::vector<NoteLayout> footnotes;
    std::vector<NoteLayout> endnotes;
    std::vector<LayoutBlock> header;
    // The union of the header's blocks; the empty rectangle when the page has no header.
    Rect header_rect { Rect::empty() };
    std::vector<LayoutBlock> footer;
    Rect footer_rect { Rect::empty() };
    Rect page_rect;
    uint64_t section_index { 0 };
    // The first page its section opened: a title page's first header and footer show on it.
    bool section_first { false };
};

// Pages are stacked with this gap between them.
inline constexpr float page_gap = 20;

}
