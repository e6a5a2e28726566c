#pragma once

#include "cursor/Cursor.h"
#include "rendering/CanvasSink.h"
#include "rendering/typesetting/PageLayout.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

// Questions to the laid-out pages that go from cursors to blocks without the canvas: which
// blocks show a story, which block stands at a path, which lies under a point, where a
// paragraph starts, and the lines, glyphs and text of pages and blocks.
namespace quarvel::cursor {

using rendering::LayoutBlock;
using rendering::LayoutBlockKind;
using rendering::LayoutGlyph;
using rendering::PageLayout;
using rendering::Rect;
using rendering::SharedPage;
using rendering::Vec2;

using BlockList = std::vector<LayoutBlock const*>;

// Whether a rectangle contains a point, edges included; an empty one contains nothing.
bool contains(Rect const&, float x, float y);
inline bool contains(Rect const& rect, Vec2 point)
{
    return contains(rect, point.x, point.y);
}

// Whether a block advances the index of the list it stands in: every block but the pieces of an
// element split over pages before its last.
bool advances_index(LayoutBlock const&);

// The top-level blocks that show a story: the body blocks of all pages (comment blocks left
// out); the header or footer blocks of the page a `Page` story names (0 counts as 1; nothing
// for an `Id` story); the children of the comment blocks of the comment's w:id; the blocks of
// the note areas showing the note. Nothing when the story is not shown.
std::optional<BlockList> story_blocks(Cursor const&, std::span<SharedPage const>);

// The block at `path`'s entries from `level` to `depth`: the first piece of an element split
// over pages (its pieces known by their kind and block id); below it, the children of all its
// pieces joined.
LayoutBlock const* block_at_path(BlockList const& blocks, ElementPath const&, uint8_t level, uint8_t depth);
// block_at_path of the cursor's story blocks down to its depth.
LayoutBlock const* layout_block(Cursor const&, std::span<SharedPage const>);

// Paragraph navigation: `running` starts as the story's start cursor; the last paragraph start
// before `target` (previous) or the first one after it (next) is written into `result`.
void previous_block_start(Cursor& running, BlockList const& blocks, Cursor const& target, std::optional<Cursor>& result);
void next_block_start(Cursor& running, BlockList const& blocks, Cursor const& target, std::optional<Cursor>& result);

// The deepest container block under a point among the block's container children, or the
// block itself when none; null when the point is outside it. Only container children are
// entered.
LayoutBlock const* hit_test(LayoutBlock const&, float x, float y);

// The 1-based number of the page on which the element at the cursor's path starts; nothing for
// an element that is not a body element block.
std::optional<uint64_t> page_of_pointer(std::span<SharedPage const>, Cursor const&);

// Element blocks of a tree (depth first, the block itself first) and of a list.
std::vector<LayoutBlock const*> element_blocks(LayoutBlock const&);
std::vector<LayoutBlock const*> blocks_element_blocks(std::span<LayoutBlock const>);

// Lines in reading order: of a block's element blocks; of a page (header, body, footnote and
// endnote areas, footer); of all pages; and every glyph of them.
std::vector<LayoutBlock const*> block_lines(LayoutBlock const&);
std::vector<LayoutBlock const*> page_lines(PageLayout const&);
std::vector<LayoutBlock const*> pages_lines(std::span<SharedPage const>);
std::vector<LayoutGlyph const*> pages_glyphs(std::span<SharedPage const>);
// The number of lines of a page, counted without listing them.
size_t page_line_count(PageLayout const&);

// Text: the characters of the glyphs that carry one; each line of a list followed by a line
// feed; a block's lines joined without separators.
std::string line_glyphs_text(std::span<LayoutGlyph const>);
std::string lines_text(std::span<LayoutBlock const>);
std::string block_text(LayoutBlock const&);

// Moves and scales in place: min' = min * scale + offset, max' likewise.
Rect transformed(Rect const&, Vec2 offset, float scale);
void transform(LayoutBlock&, Vec2 offset, float scale);
// The body blocks and the header, footer and page rectangles; header, footer and note blocks
// keep their coordinates.
void transform(PageLayout&, Vec2 offset, float scale);

// The paragraph record that text layouts (PDF pages, recognised text) build before it becomes
// an element block.
struct ParagraphRecord {
    std::vector<LayoutBlock> lines;
    Rect rect { Rect::empty() };
    uint64_t section_index { 0 };
    uint32_t block_id { 0 };
    bool is_split { false };
};
// Widens the record to the line's rectangle (a bound that is not a number keeps the old
// value) and appends the line.
ParagraphRecord& push_line(ParagraphRecord&, LayoutBlock line);
// Appends one element block per record.
void extend_items(std::vector<LayoutBlock>&, std::vector<ParagraphRecord>);

}
