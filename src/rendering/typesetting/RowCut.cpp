#include "rendering/typesetting/RowCut.h"

#include "rendering/typesetting/LayoutNode.h"

namespace quarvel::rendering {

namespace {

bool holds_text_lines(LayoutNode const& node)
{
    bool found = false;
    node.for_each_line([&](ShapedLine const& line) { found = found || line.row_text; });
    return found;
}

bool cell_holds_text_lines(ShapedContainer const& cell)
{
    for (auto const& child : cell.children) {
        if (holds_text_lines(child))
            return true;
    }
    return false;
}

// Whether a cell's child goes to the next page with the one after it when that one goes whole.
bool goes_with_following(LayoutNode const& child)
{
    if (auto const* paragraph = child.as_paragraph())
        return paragraph->keep_next();
    auto const* row = child.as_container();
    return row && row->kind == FramedBlockKind::Row && row->keeps_with_next_row();
}

bool same_item(LayoutNode const& original, LayoutNode const& going_on)
{
    auto const* line = original.as_line();
    auto const* other = going_on.as_line();
    if (line || other)
        return line && other && line->row_text == other->row_text;
    return original.kind() == going_on.kind();
}

// Whether `going_on` is child `original` of the cell as shaped, whole or (as the first child
// going on, with `item` given) the rest of its lines.
bool same_child(LayoutNode const& original, LayoutNode const& going_on, uint64_t* item)
{
    if (original.kind() != going_on.kind())
        return false;
    if (auto const* paragraph = original.as_paragraph()) {
        auto const& rest = *going_on.as_paragraph();
        size_t const all = paragraph->items.size();
        size_t const left = rest.items.size();
        if (rest.block_id != paragraph->block_id || left > all || (left < all && !item))
            return false;
        if (left > 0 && !same_item(paragraph->items[all - left], rest.items.front()))
            return false;
        if (item)
            *item = all - left;
        return true;
    }
    if (auto const* container = original.as_container()) {
        // A first child that is a container may have been cut inside: that is not described.
        auto const& rest = *going_on.as_container();
        return !item && rest.block_id == container->block_id && rest.children.size() == container->children.size();
    }
    return true;
}

// The last child of the cell that the cut at `at` measured: the one it cut, or past those that
// went on with the one that went whole, to the end of the row of children it stands in.
uint64_t measured_to(ShapedContainer const& cell, CellCut const& at, bool kept_lines)
{
    uint64_t const count = cell.children.size();
    if (!kept_lines || at.child >= count)
        return count;
    uint64_t to = at.child;
    if (at.item == 0) {
        while (to + 1 < count && (goes_with_following(cell.children[to]) || !holds_text_lines(cell.children[to])))
            ++to;
    }
    ContainerRowWalk walk(cell);
    while (auto const row = walk.next()) {
        if (row->begin <= to && to < row->end) {
            to = row->end - 1;
            break;
        }
    }
    return to;
}

}

std::optional<RowCut> RowCut::of(LayoutNode const& original, LayoutNode const& kept, LayoutNode const& rest)
{
    auto const* row = original.as_container();
    auto const* kept_row = kept.as_container();
    auto const* rest_row = rest.as_container();
    if (!row || !kept_row || !rest_row || row->kind != FramedBlockKind::Row || kept_row->kind != FramedBlockKind::Row || rest_row->kind != FramedBlockKind::Row)
        return std::nullopt;
    // Whether such a row splits, and the room it splits in, depend on all of its content.
    if (row->cant_split || row->repeated || kept_row->repeated || rest_row->repeated || original.holds_notes())
        return std::nullopt;
    size_t const count = row->children.size();
    if (kept_row->children.size() != count || rest_row->children.size() != count)
        return std::nullopt;
    RowCut cut;
    cut.cells.reserve(count);
    for (size_t c = 0; c < count; ++c) {
        auto const* cell = row->children[c].as_container();
        auto const* kept_cell = kept_row->children[c].as_container();
        auto const* rest_cell = rest_row->children[c].as_container();
        if (!cell || !kept_cell || !rest_cell || cell->kind != FramedBlockKind::Cell || rest_cell->kind != FramedBlockKind::Cell)
            return std::nullopt;
        // A cell merged over later rows sets the height of another row.
        if (cell->spans_rows() || kept_cell->spans_rows() || rest_cell->spans_rows())
            return std::nullopt;
        auto const& children = cell->children;
        auto const& going_on = rest_cell->children;
        if (going_on.size() > children.size())
            return std::nullopt;
        CellCut at;
        at.child = children.size() - going_on.size();
        for (size_t j = 0; j < going_on.size(); ++j) {
            if (!same_child(children[at.child + j], going_on[j], j == 0 ? &at.item : nullptr))
                return std::nullopt;
        }
        at.looked_to = measured_to(*cell, at, cell_holds_text_lines(*kept_cell));
        at.lines_from = no_child;
        for (size_t j = 0; j < going_on.size(); ++j) {
            if (holds_text_lines(going_on[j])) {
                at.lines_from = at.child + j;
                break;
            }
        }
        cut.cells.push_back(at);
    }
    return cut;
}

bool RowCut::fits(LayoutNode const& original) const
{
    auto const* row = original.as_container();
    if (!row || row->kind != FramedBlockKind::Row || row->children.size() != cells.size())
        return false;
    for (size_t c = 0; c < cells.size(); ++c) {
        auto const* cell = row->children[c].as_container();
        CellCut const& at = cells[c];
        if (!cell || cell->kind != FramedBlockKind::Cell || at.child > cell->children.size())
            return false;
        if (at.item > 0) {
            auto const* paragraph = at.child < cell->children.size() ? cell->children[at.child].as_paragraph() : nullptr;
            if (!paragraph || at.item >= paragraph->items.size())
                return false;
        }
    }
    return true;
}

LayoutNode RowCut::rest_of(LayoutNode const& original) const
{
    auto const& row = *original.as_container();
    ShapedContainer rest = row.clone_properties();
    rest.is_split = false;
    rest.children.reserve(cells.size());
    for (size_t c = 0; c < cells.size(); ++c) {
        auto const& cell = *row.children[c].as_container();
        CellCut const& at = cells[c];
        ShapedContainer part = cell.clone_properties();
        part.is_split = false;
        part.children.reserve(cell.children.size() - at.child);
        for (size_t k = at.child; k < cell.children.size(); ++k) {
            if (k != at.child || at.item == 0) {
                part.children.push_back(cell.children[k].clone());
                continue;
            }
            // The lines the earlier pages took stay behind, as a split leaves them.
            auto const& paragraph = *cell.children[k].as_paragraph();
            ShapedParagraph going_on = paragraph.clone_properties();
            going_on.items.reserve(paragraph.items.size() - at.item);
            for (size_t i = at.item; i < paragraph.items.size(); ++i)
                going_on.items.push_back(paragraph.items[i].clone());
            part.children.emplace_back(std::move(going_on));
        }
        rest.children.emplace_back(std::move(part));
    }
    return LayoutNode(std::move(rest));
}

bool RowCut::stands_before(uint64_t cell, uint64_t child) const
{
    if (cell >= cells.size() || !(cells[cell].looked_to < child))
        return false;
    // The row was cut because its rest holds lines: lines the edit cannot take away.
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c != cell && cells[c].lines_from != no_child)
            return true;
    }
    return cells[cell].lines_from < child;
}

bool RowCut::stands_after(uint64_t cell, uint64_t child) const
{
    return cell < cells.size() && cells[cell].child > child;
}

}
