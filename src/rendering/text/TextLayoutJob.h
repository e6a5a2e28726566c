#pragma once

#include "rendering/text/TextSections.h"
#include "stdx/CompactList.h"
#include "stdx/InlineList.h"
#include "stdx/SmallString.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace quarvel::rendering {

// A text to lay out: the text once, its sections in text order, the wrap width. Every shaped
// paragraph keeps one: its sections are the framed segment's list, shared, and a short text
// stands in place.
struct TextLayoutJob {
    stdx::SmallString text;
    TextSections sections;
    // The wrap width of each row in turn (text beside a drawing), the last for every later row;
    // empty: `wrap_width` for all.
    stdx::CompactList<float> row_widths;
    float wrap_width { std::numeric_limits<float>::infinity() }; // infinity: rows never wrap
    // Where the pen stands on its line at the text's start, for the tab stops of that line: a
    // piece of a longer text takes up a line where the piece before it left it (positions
    // still count from the text's start).
    float pen_start { 0 };
    uint8_t formatting_marks { 0 }; // bit 0: marks shown

    // The wrap width of the row of that index.
    float width_of_row(size_t row) const { return row_widths.empty() ? wrap_width : row_widths[std::min(row, row_widths.size() - 1)]; }

    bool operator==(TextLayoutJob const&) const = default;
};

// Every shaped paragraph holds one in its row source.
static_assert(sizeof(TextLayoutJob) == 48);

}
