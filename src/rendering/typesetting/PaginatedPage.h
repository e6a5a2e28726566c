#pragma once

#include "rendering/Geometry.h"
#include "rendering/typesetting/LayoutNode.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quarvel::rendering {

// The line between two columns of a page.
struct ColumnRule {
    float x { 0 };
    float top { 0 };
    float bottom { 0 };
};

// One page: its body nodes at their page coordinates, its note areas, header and footer.
struct PaginatedPage {
    std::vector<LayoutNode> body;
    // The separator (when the section has one) first, then the page's footnotes.
    std::vector<ShapedNote> footnotes;
    std::vector<ShapedNote> endnotes;
    // Absent when the section has no header (footer) for this page.
    std::optional<std::vector<LayoutNode>> header;
    std::optional<std::vector<LayoutNode>> footer;
    // The body area.
    Rect content_rect;
    // (0, 0, page width, page height).
    Rect page_rect;
    uint64_t section_index { 0 };
    float header_distance { 0 };
    float footer_distance { 0 };
    // A blank page put in so that a section starts on an even or odd page.
    bool inserted { false };
    // The first page its section opened (a blank one put in before it is not).
    bool section_first { false };
    // The lines between columns of the sections that ask for them.
    std::vector<ColumnRule> column_rules;
    // The drawings that text goes above and below only, where they stand.
    std::vector<Rect> exclusions;
    // The drawings that text goes beside.
    std::vector<WrapArea> wraps;
};

}
