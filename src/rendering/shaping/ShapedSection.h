#pragma once

#include "rendering/Geometry.h"
#include "rendering/framing/FramedSection.h"
#include "rendering/typesetting/LayoutNode.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quarvel::rendering {

// The shaped body of one framed section with its note separators and page geometry.
struct ShapedSection {
    std::vector<LayoutNode> body;
    // Empty after shaping; pagination collects the section's endnotes here.
    std::vector<ShapedNote> endnotes;
    std::optional<ShapedNote> footnote_separator;
    std::optional<ShapedNote> endnote_separator;
    // (0, 0, page width, page height).
    Rect page_rect;
    Rect content_rect;
    float header_distance { 0 };
    float footer_distance { 0 };
    // The header (the footer) never moves the body's edge: the section's margin is negative.
    bool top_fixed { false };
    bool bottom_fixed { false };
    uint64_t section_index { 0 };
    bool title_page { false };
    bool starts_new_page { true };
    PageParity start_parity { PageParity::Any };
    // The left and right edges of the text area's columns; empty for a single column. Body
    // nodes are shaped for the first one.
    std::vector<std::pair<float, float>> columns;
    bool column_separator { false };

    ShapedSection clone() const;
    // The same section with an empty body.
    ShapedSection clone_without_body() const;
};

}
