#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <algorithm>
#include <cmath>

namespace quarvel::rendering {

namespace {

float tallest_counted(std::vector<LayoutNode> const& children, std::vector<size_t> const& row)
{
    float height = 0;
    for (size_t i : row) {
        if (children[i].is_counted())
            height = std::max(height, children[i].height());
    }
    return height;
}

void translate_counted(std::vector<LayoutNode>& nodes, float dy)
{
    for (auto& node : nodes) {
        if (node.is_counted())
            node.translate_y(dy);
    }
}

// Moves a cell's content down within the row's height: by half the free space for centred
// content, by all of it for content at the bottom.
void align_vertically(ShapedContainer& cell)
{
    auto const alignment = static_cast<VerticalAlignment>(cell.v_align);
    if (alignment != VerticalAlignment::Centre && alignment != VerticalAlignment::Bottom)
        return;
    Rect content = Rect::empty();
    for (auto const& child : cell.children) {
        Rect const rect = child.bounds();
        if (rect != zero_rect)
            content.unite(rect);
    }
    if (!(content.min_y <= content.max_y))
        return;
    Rect const box = cell.bounds();
    float const free = box.height() - (content.height() + cell.margin_top + cell.margin_bottom);
    if (!(free > 0))
        return;
    translate_counted(cell.children, alignment == VerticalAlignment::Centre ? free * 0.5f : free);
}

}

ContainerRows ShapedContainer::rows() const
{
    ContainerRows rows;
    if (children.empty())
        return rows;
    float const width = std::ceil(x1 - x0);
    float remaining = width;
    rows.emplace_back();
    for (size_t i = 0; i < children.size(); ++i) {
        float w = std::floor(children[i].bounds().width());
        if (!std::isfinite(w))
            w = 0;
        if (w > remaining) {
            rows.emplace_back();
            remaining = width;
        }
        rows.back().push_back(i);
        remaining -= w;
    }
    return rows;
}

float ShapedContainer::height() const
{
    if (in_flow == 0)
        return 0;
    auto const rows = this->rows();
    float sum = margin_top + margin_bottom;
    for (auto const& row : rows)
        sum += tallest_counted(children, row);
    // The first row's least height, without footnotes: they take room at the page's foot,
    // not in the container.
    float floor = 0;
    if (!rows.empty()) {
        for (size_t i : rows.front()) {
            if (children[i].is_counted())
                floor = std::max(floor, children[i].min_height(NoteHeights::Excluded));
        }
    }
    if (min_height)
        floor = std::max(floor, *min_height);
    return std::max(sum, floor);
}

void ShapedContainer::arrange()
{
    auto const rows = this->rows();
    float y = margin_top;
    for (auto const& row : rows) {
        float row_height = 0;
        for (size_t i : row)
            row_height = std::max(row_height, children[i].height());
        for (size_t i : row) {
            LayoutNode& child = children[i];
            child.arrange();
            if (child.is_counted())
                child.translate_y(y);
            if (auto* container = child.as_container()) {
                container->min_height = row_height;
                container->offset_y = y;
                align_vertically(*container);
            }
        }
        y += row_height;
    }
}

std::optional<ShapedContainer> ShapedContainer::split(float available)
{
    auto const rows = this->rows();
    float required = 0;
    if (!rows.empty()) {
        for (size_t i : rows.front()) {
            if (children[i].is_counted())
                required = std::max(required, children[i].min_height());
        }
    }
    if (min_height)
        required = std::max(required, *min_height);
    if (required > available)
        return std::nullopt;

    ShapedContainer rest = clone_properties();
    rest.is_split = false;
    float budget = available;
    size_t overflowing = rows.size();
    for (size_t r = 0; r < rows.size(); ++r) {
        float const h = tallest_counted(children, rows[r]);
        if (h > budget) {
            overflowing = r;
            break;
        }
        budget -= h;
    }

    if (overflowing < rows.size()) {
        bool const rows_fitted = overflowing > 0;
        std::vector<LayoutNode> kept;
        kept.reserve(children.size());
        for (size_t r = 0; r < overflowing; ++r) {
            for (size_t i : rows[r])
                kept.push_back(std::move(children[i]));
        }
        for (size_t i : rows[overflowing]) {
            LayoutNode& child = children[i];
            std::optional<LayoutNode> moved_part;
            bool split_done = false;
            if (auto* paragraph = child.as_paragraph()) {
                if (auto remainder = paragraph->split_at_height(budget)) {
                    moved_part = LayoutNode(std::move(*remainder));
                    split_done = true;
                }
            } else if (auto* container = child.as_container()) {
                if (auto remainder = container->split(budget)) {
                    moved_part = LayoutNode(std::move(*remainder));
                    split_done = true;
                }
            }
            if (split_done) {
                kept.push_back(std::move(child));
                rest.children.push_back(std::move(*moved_part));
            } else if (rows_fitted) {
                rest.children.push_back(std::move(child));
            } else {
                kept.push_back(std::move(child));
            }
        }
        for (size_t r = overflowing + 1; r < rows.size(); ++r) {
            for (size_t i : rows[r])
                rest.children.push_back(std::move(children[i]));
        }
        children = std::move(kept);
    }
    is_split = true;
    return rest;
}

void LayoutNode::anchor_floats(PaginatedPage const& page, float y)
{
    if (auto* paragraph = as_paragraph()) {
        for (auto& item : paragraph->items)
            item.anchor_floats(page, y);
        return;
    }
    auto* container = as_container();
    if (!container)
        return;
    if (container->in_flow == 0) {
        std::optional<float> shift;
        if (container->v_reference == vertical_reference_page)
            shift = container->offset_y.value_or(0) + page.content_rect.min_y;
        else if (container->v_reference == vertical_reference_paragraph)
            shift = container->offset_y.value_or(0) + y;
        if (shift) {
            if (container->children.empty())
                container->offset_y = *shift;
            else
                translate_counted(container->children, *shift);
        }
    }
    for (auto& child : container->children)
        child.anchor_floats(page, y);
}

}
