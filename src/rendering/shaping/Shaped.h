#pragma once

#include "rendering/MonotonicTime.h"
#include "rendering/framing/Framed.h"
#include "rendering/shaping/ShapedSection.h"

#include <vector>

namespace quarvel::rendering {

// The framed document and one shaped section per framed section.
struct Shaped {
    Framed framed;
    std::vector<ShapedSection> sections;
    // When the stage was built or last patched; glyphs drawn into an atlas uploaded later are
    // shaped again.
    MonotonicTime shaped_at {};

    // The node list of a footnote or endnote (the first with the story's w:id, hung on a line
    // of the body) or of a comment, for change in place; nothing for the body, headers,
    // footers and for a note the stage does not hold.
    static std::vector<LayoutNode>* story_blocks(Story const&, std::vector<ShapedSection>&);
    // Removes the node of a top-level block: by its index in a note's or comment's list, or
    // in the bodies of all sections taken together. Headers and footers hold no shaped nodes;
    // an index out of range changes nothing.
    static void remove_block(BlockReference const&, std::vector<ShapedSection>&);
};

}
