#pragma once

#include "rendering/shaping/Shaped.h"
#include "rendering/typesetting/PaginatedPage.h"
#include "rendering/typesetting/RowCut.h"

#include <memory>
#include <optional>
#include <vector>

namespace quarvel::rendering {

// What a vertical merge open above a table's cut carried into a cell of the first row below
// it: the rows it still covers and the sides and fill of the cell it goes on from.
struct CarriedCell {
    uint32_t row_span { 1 };
    std::optional<FramedBorder> border_top;
    std::optional<FramedBorder> border_right;
    std::optional<FramedBorder> border_bottom;
    std::optional<FramedBorder> border_left;
    std::optional<stdx::Color> fill;

    bool operator==(CarriedCell const&) const = default;
};

// The cells of that row in order (every child of the row; one that is no cell keeps the
// defaults).
using CarriedRow = std::vector<CarriedCell>;

// Where a page starts in the flow of the shaped body, with what pagination carries into it:
// enough to take pagination up again at that page.
struct PageStart {
    // The page's first body node: its section and its index among all sections' bodies.
    uint64_t section { 0 };
    uint64_t node { 0 };
    // The items of a split paragraph (the children of a table cut between rows) that earlier
    // pages took: the page starts at this one (0 for a page that starts with a whole node). In a
    // table cut inside a row, the row's index.
    uint64_t item { 0 };
    // The page's own number (from 1).
    uint64_t page_number { 0 };
    // The space before of the paragraph that starts the page, as pagination had reduced it (0
    // for the rest of a split one).
    float space_before { 0 };
    // The page begins with the whole of its first node, or with the lines of a paragraph split
    // between them, and nothing else is carried into it (no part of a note or a container, no
    // endnotes): pagination can be taken up here.
    bool resumable { false };
    // The first page of its section.
    bool section_first { false };
    // The flow opened the page, so that its first paragraph has no space before.
    bool opened_by_flow { false };
    // The last node (among all sections' bodies) whose size the page breaks up to this page's
    // start depended on: at least `node`, more where a chain that keeps with the next was
    // measured ahead. Not part of where the page starts.
    uint64_t looked_ahead_to { 0 };
    // The children of that node before this index were measured ahead (0: none).
    uint64_t looked_ahead_end { 0 };
    // A table taken up at `item` under cells merged down past the cut (or inside the row): the
    // state of that row's cells as the cut left it; none for a cut below every merged cell.
    std::shared_ptr<CarriedRow const> carried;
    // A table taken up inside its row `item`: where each of its cells goes on.
    std::shared_ptr<RowCut const> row_cut;
    // The page starts inside a chain that keeps with the next but is longer than a page, which
    // ends at this node: the chain's nodes flow as they come.
    std::optional<uint64_t> long_chain_end;
    // Whether any node before the page (its own lines that earlier pages took included) held an
    // endnote: pagination taken up here gathers none when none did. Not part of where the page
    // starts.
    bool endnotes_before { true };

    bool operator==(PageStart const& other) const
    {
        bool const same_carried = carried == other.carried || (carried && other.carried && *carried == *other.carried);
        bool const same_cut = row_cut == other.row_cut || (row_cut && other.row_cut && *row_cut == *other.row_cut);
        return section == other.section && node == other.node && item == other.item && page_number == other.page_number && space_before == other.space_before
            && resumable == other.resumable && section_first == other.section_first && opened_by_flow == other.opened_by_flow && same_carried && same_cut
            && long_chain_end == other.long_chain_end;
    }
};

// The shaped document cut into pages, with the start of each.
struct Paginated {
    Shaped shaped;
    PageList pages;
    std::vector<PageStart> starts;
};

}
