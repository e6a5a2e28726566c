#pragma once

#include "rendering/typesetting/LayoutNode.h"

#include <memory>
#include <string>
#include <vector>

namespace quarvel::rendering::test {

// A laid-out text of rows of the given heights stacked from y 0, as the text layout gives
// them: row i holds the characters of `texts[i]` (or one 'x'), 10 units apart, baselines at
// 0.8 of the row.
std::shared_ptr<LaidOutText const> rows_text(std::vector<float> const& heights, std::vector<std::string> const& texts = {});

// A line of one row of that height at x 0, y 0.
LayoutNode line_node(float height, std::string const& text = "x");
ShapedLine line_of(float height, std::string const& text = "x");

// A paragraph of lines of these heights between x0 and x1, each line 10 units wide per
// character at x0.
ShapedParagraph paragraph_of(std::vector<float> const& line_heights, float x0 = 0, float x1 = 100);
LayoutNode paragraph_node(std::vector<float> const& line_heights, float x0 = 0, float x1 = 100);

ShapedContainer container_of(float x0, float x1, std::vector<LayoutNode> children);
LayoutNode container_node(float x0, float x1, std::vector<LayoutNode> children);

// A note of one paragraph per height (each one line of that height).
ShapedNote note_of(int64_t id, std::vector<float> const& paragraph_heights);

// The y of a line's row top as placed (its y plus its row's min y).
float line_top(LayoutNode const&);

}
