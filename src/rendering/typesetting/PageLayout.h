#pragma once

#include "rendering/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::rendering {

// The laid-out pages as the editing canvas reads them, in canvas coordinates (pages stacked
// downwards). Rectangles are (min x, min y, max x, max y); an empty rectangle is
// (+inf, +inf, -inf, -inf) and contains nothing.

// One glyph of a line: kinds 0 to 2 carry a character (0 text, 1 generated: note numbers and
// field results, 2 list labels), 3 is the paragraph mark, 4 an empty marker (a page break, a
// comment reference) that still takes a character position; 5 takes a position but no place.
struct LayoutGlyph {
    uint32_t kind { 0 };
    uint32_t code_point { 0 };
    Rect rect;
    // Copied from the glyph's run format for the painter: its colour and two style bytes.
    uint32_t color { 0 };
    uint8_t style[2] {};
    // The strokes of the run format: underline, double underline, strikethrough, double
    // strikethrough.
    bool strokes[4] {};
    // Set on the second and later glyphs of one character laid out as several (ß in capitals
    // as SS): they take no character position of their own.
    bool continues_character { false };

    // Whether the glyph carries a character (kinds 0 to 2) and whether it has a place (kinds
    // 0 to 4).
    bool has_code_point() const { return kind <= 2; }
    bool has_rect() const { return kind <= 4; }
};

enum class LayoutBlockKind : uint8_t {
    Element = 0,   // a paragraph: its lines and nested blocks
    Line = 1,      // glyphs
    Image = 2,     // stands for one element, holds no lines
    Comment = 3,   // a comment shown beside the page
    Container = 4, // a table, row, cell or group
    Empty = 5,     // stands for one element, without a place
};

struct LayoutBlock {
    LayoutBlockKind kind { LayoutBlockKind::Empty };
    Rect rect { Rect::empty() };
    // Element and container blocks: the runtime block id of the element.
    uint32_t block_id { 0 };
    // Element blocks: the section the element lies in.
    uint64_t section_index { 0 };
    // Element, comment and container blocks: the element continues on the next page.
    bool is_split { false };
    // Comment blocks: the w:id of the comment shown.
    std::optional<int64_t> comment_id;
    // Element, comment and container blocks.
    std::vector<LayoutBlock> children;
    // Lines.
    std::vector<LayoutGlyph> glyphs;
    // Images: the source of the picture.
    std::string source;

    bool has_children() const { return kind == LayoutBlockKind::Element || kind == LayoutBlockKind::Comment || kind == LayoutBlockKind::Container; }
};

// One note area of a page: the blocks of one note, the note's w:id (absent for an area that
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
    Rect header_rect { Rect::empty() };
    std::vector<LayoutBlock> footer;
    Rect footer_rect { Rect::empty() };
    Rect page_rect { Rect::empty() };
    uint64_t section_index { 0 };
};

}
