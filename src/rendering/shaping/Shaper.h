#pragma once

#include "rendering/framing/BlockReference.h"
#include "rendering/framing/FramedSection.h"
#include "rendering/shaping/ShapedSection.h"
#include "rendering/typesetting/LayoutNode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarvel::rendering {

struct FontSetSlot;
struct Framed;
struct TextLayoutInputs;

// Whether the results of PAGE fields show the page being shaped for (headers and footers,
// shaped per page) or stay as framed (the body).
enum class PageNumbers : uint8_t {
    AsFramed,
    Substituted,
};

// What every shaping call passes on to the blocks inside.
struct ShapeOptions {
    uint64_t section_index { 0 };
    PageNumbers page_numbers { PageNumbers::AsFramed };
    uint64_t page_number { 0 };
};

// Where the lines of a paragraph stand when text goes beside drawings: for each line in turn
// its left and right edges (as the paragraph is framed) and the room left free above it to
// pass a drawing; the last slot serves every later line.
struct LineSlot {
    float left { 0 };
    float right { 0 };
    float gap { 0 };

    bool operator==(LineSlot const&) const = default;
};
using WrapPlan = std::vector<LineSlot>;

// The work of shaping, counted for tests and benchmarks: the blocks shaped (each block in a
// table, list, note or comment too) and the most threads that took blocks of one list.
struct ShapingCounts {
    uint64_t blocks { 0 };
    size_t threads { 0 };

    void add(ShapingCounts const& other)
    {
        blocks += other.blocks;
        threads = std::max(threads, other.threads);
    }
};

// Lays out the text of framed blocks into layout nodes: each segment of a paragraph through
// the slot's text cache, cut into one line per row at the paragraph's alignment anchor, with
// the paragraph's footnotes, endnotes and comments hung on the lines that hold their
// references. Shaping never changes the framed stage.
class Shaper {
public:
    // `threads`: how many threads shape long lists of blocks (a section's body, a paste's new
    // blocks); 1 shapes everything on the caller's thread. Results are the same either way.
    Shaper(FontSetSlot& slot, float pixels_per_point, bool show_formatting_marks, size_t threads = 1);

    // The body blocks, note separators and page geometry of each section (no substitution),
    // the bodies of all as one list.
    std::vector<ShapedSection> shape_sections(std::span<FramedSection const> sections);
    LayoutNode shape_block(FramedBlock const&, ShapeOptions const&);
    void shape_blocks(std::vector<FramedBlock> const&, ShapeOptions const&, std::vector<LayoutNode>& output);
    ShapedParagraph shape_paragraph(FramedParagraph const&, ShapeOptions const&);
    // The same with its lines in the slots of a plan (laid out anew, outside the text cache).
    ShapedParagraph shape_paragraph(FramedParagraph const&, ShapeOptions const&, WrapPlan const&);
    ShapedContainer shape_container(FramedBox const&, ShapeOptions const&);
    // A dormant body paragraph shaped again from `block`, the framed block it was shaped from
    // in section `section_index`: as it was before it went dormant.
    LayoutNode wake(DormantParagraph const&, FramedBlock const& block, uint64_t section_index);
    // Each block shaped with the options of its own section (`section_indices`, one per
    // block), long lists on the shaper's threads; the nodes in the blocks' order.
    std::vector<LayoutNode> shape_each(std::span<FramedBlock const* const> blocks, std::span<uint64_t const> section_indices);

    // Shapes the framed block at `reference` and puts its node at the same place of the shaped
    // sections: in a note's or comment's list, or in the body of the section that holds the
    // index (appended to section `section_i` when its index lies just past that section's
    // last block). A reference that names no framed block, and headers and footers, change
    // nothing.
    void reshape_block(BlockReference const&, std::vector<ShapedSection>&, Framed const&);
    // Puts a body node shaped before at the place `reshape_block` would put it; false (and
    // nothing changed) when that place is not there.
    static bool place_body_node(BlockReference const&, std::vector<ShapedSection>&, LayoutNode&&);
    // Shapes again the one paragraph that `within` leads to in a body block (framed again
    // there alone) and measures the cells, rows and tables around it again; every other node
    // stays as it is. False, with nothing changed, when the shaped and framed blocks do not
    // hold that paragraph at the same place.
    bool reshape_within(BlockReference const&, std::vector<ShapedSection>&, Framed const&, std::span<uint64_t const> within);

    // What this shaper did so far.
    ShapingCounts const& counts() const { return m_counts; }

    // `shape_sections` shapes a body longer than `stretch` blocks a stretch at a time and puts
    // each stretch's paragraphs of one bare line that pagination places as they stand to sleep
    // (`LayoutNode::go_dormant`) once it is shaped, so that a long body is never held shaped
    // whole; 0 shapes every body whole.
    void sleep_past(size_t stretch) { m_sleep_stretch = stretch; }

private:
    // The inputs of a segment's text as framed.
    TextLayoutInputs text_inputs(FramedParagraph const&, FramedSegment const&) const;
    ShapedParagraph shape_paragraph(FramedParagraph const&, ShapeOptions const&, WrapPlan const*);
    ShapedNote shape_note(FramedNote const&, ShapeOptions const&);
    // A box's edges, margins and flags, without its content.
    static ShapedContainer bare_container(FramedBox const&);
    // A container of `kind` with its content shaped: its row spans or cell spacing settled and
    // its extent measured.
    LayoutNode settled(ShapedContainer&&, FramedBlockKind kind);
    // Gives the paragraph the record of the paragraph shaped before it when the two are equal,
    // else one made of `look`.
    void share_look(ShapedParagraph&, ParagraphLook look);
    // The same for the record the paragraph holds.
    void share_look(ShapedParagraph&);
    // Settles the spacing between a cell's paragraphs; those it changed share records again.
    void settle_cell(ShapedContainer& cell);
    // Shapes the objects of the line's object glyphs, from `next` on among the segment's, and
    // stands each on its glyph.
    void place_inline_objects(ShapedLine&, std::span<FramedBlock const> objects, size_t& next, ShapeOptions const&);

    FontSetSlot& m_slot;
    float m_pixels_per_point;
    uint8_t m_formatting_marks;
    size_t m_threads;
    ShapingCounts m_counts;
    size_t m_sleep_stretch { 0 };
    // The look the last paragraph shaped took.
    stdx::SharedConst<ParagraphLook> m_last_look;
};

// Where the lines of a paragraph start: centred text centres on the space between the
// indents, right-aligned text ends at the right indent, every other line starts at the left
// indent.
float line_origin(FramedParagraph const&);

// A segment's text with the result of every PAGE field replaced by `page_number`; the ranges
// of the sections after a replaced one move with it. The number takes the character places of
// the result it replaces: digits past them continue the last place, markers hold the places
// left over. A range that does not lie on character boundaries of the text stays as it is.
void substitute_page_number(std::string& text, std::vector<TextSection>& sections, uint64_t page_number);

}
