#include "rendering/typesetting/LayoutNode.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarvel::rendering {

namespace {

// Whether a child sets the height of the row it stands in: not a floating container, nor a
// cell that spans further rows (those rows share its height).
bool sets_row_height(LayoutNode const& child)
{
    auto const* container = child.as_container();
    return !container || (container->in_flow != 0 && !container->spans_rows());
}

float tallest_counted(std::vector<LayoutNode> const& children, ContainerRow row)
{
    float height = 0;
    for (size_t i = row.begin; i < row.end; ++i) {
        if (sets_row_height(children[i]))
            height = std::max(height, children[i].height());
    }
    return height;
}

bool holds_lines(LayoutNode const& node)
{
    bool found = false;
    node.for_each_line([&](ShapedLine const& line) { found = found || line.row_text; });
    return found;
}

bool holds_lines(ShapedContainer const& container)
{
    return std::any_of(container.children.begin(), container.children.end(), [](LayoutNode const& child) { return holds_lines(child); });
}

// Whether a row split as `kept` leaves one of its cells that holds text with none of it here:
// such a row goes on whole.
bool leaves_a_cell_behind(ShapedContainer const& kept, ShapedContainer const& row)
{
    for (size_t i = 0; i < kept.children.size() && i < row.children.size(); ++i) {
        auto const* cell = kept.children[i].as_container();
        if (cell && cell->kind == FramedBlockKind::Cell && !holds_lines(*cell) && holds_lines(row.children[i]))
            return true;
    }
    return false;
}

// Whether a table's row or a cell's paragraph stays on the page of what follows it: a
// paragraph with keep with next; a row all of whose paragraphs keep with the next.
bool stays_with_following(LayoutNode const& node)
{
    if (auto const* paragraph = node.as_paragraph())
        return paragraph->keep_next();
    auto const* row = node.as_container();
    return row && row->kind == FramedBlockKind::Row && row->keeps_with_next_row();
}

// The rows of a table among its children, in order.
std::vector<size_t> table_rows(ShapedContainer const& table)
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < table.children.size(); ++i) {
        auto const* row = table.children[i].as_container();
        if (row && row->kind == FramedBlockKind::Row)
            rows.push_back(i);
    }
    return rows;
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

// Cells that span rows past the end of a table's part on a page end there; the rows that stay
// for the next page go on under the cell that starts that part's first row in their column,
// which takes the spanning cell's sides and fill.
void carry_row_spans(ShapedContainer& kept, ShapedContainer& rest)
{
    auto const kept_rows = table_rows(kept);
    auto const rest_rows = table_rows(rest);
    if (kept_rows.empty() || rest_rows.empty())
        return;
    // A row split between the pages stands in both parts.
    bool const row_split = kept.children[kept_rows.back()].as_container()->is_split;
    auto& first_rest = *rest.children[rest_rows.front()].as_container();
    for (size_t r = 0; r < kept_rows.size(); ++r) {
        for (auto& child : kept.children[kept_rows[r]].as_container()->children) {
            auto* cell = child.as_container();
            size_t const left = kept_rows.size() - r;
            if (!cell || !cell->spans_rows() || cell->row_span <= left)
                continue;
            uint32_t const carried = cell->row_span - static_cast<uint32_t>(left) + (row_split ? 1 : 0);
            cell->row_span = static_cast<uint32_t>(left);
            for (auto& next : first_rest.children) {
                auto* below = next.as_container();
                if (!below || below->kind != FramedBlockKind::Cell || std::abs(below->x0 - cell->x0) > 0.01f)
                    continue;
                if (below->row_span == 0) {
                    // The merge goes on at the top of the next page with a line above it.
                    if (!below->border_top)
                        below->border_top = cell->border_top;
                    below->border_left = cell->border_left;
                    below->border_right = cell->border_right;
                    below->border_bottom = cell->border_bottom;
                    below->fill = cell->fill;
                }
                below->row_span = carried;
                break;
            }
        }
    }
}

// The cell of a row that stands over the same columns as `cell` (its left edge on theirs).
ShapedContainer* cell_over(ShapedContainer& row, ShapedContainer const& cell)
{
    for (auto& child : row.children) {
        auto* other = child.as_container();
        if (other && other->kind == FramedBlockKind::Cell && other->x0 < cell.x1 - 0.01f && cell.x0 < other->x1 - 0.01f)
            return other;
    }
    return nullptr;
}

// A table cut at a page break is closed on both sides: the line between the last row kept and
// the row below it, which the lower row draws at its top, is drawn at the foot of the part
// kept too; a row cut in two draws its top line again where it goes on.
void close_split_rows(ShapedContainer& kept, ShapedContainer& rest)
{
    auto const kept_rows = table_rows(kept);
    auto const rest_rows = table_rows(rest);
    if (kept_rows.empty() || rest_rows.empty())
        return;
    auto& last = *kept.children[kept_rows.back()].as_container();
    auto& going_on = *rest.children[rest_rows.front()].as_container();
    // The row below the last one kept: the first that goes on, or the one after it when the
    // last row is cut in two.
    ShapedContainer* below = last.is_split ? (rest_rows.size() > 1 ? rest.children[rest_rows[1]].as_container() : nullptr) : &going_on;
    for (auto& child : last.children) {
        auto* cell = child.as_container();
        if (!cell || cell->kind != FramedBlockKind::Cell)
            continue;
        if (!cell->border_bottom) {
            if (below) {
                if (auto const* lower = cell_over(*below, *cell))
                    cell->border_bottom = lower->border_top;
            } else if (auto const* rest_of_cell = cell_over(going_on, *cell)) {
                // The table's last row, cut: its own foot.
                cell->border_bottom = rest_of_cell->border_bottom;
            }
        }
        if (last.is_split) {
            if (auto* rest_of_cell = cell_over(going_on, *cell); rest_of_cell && !rest_of_cell->border_top)
                rest_of_cell->border_top = cell->border_top;
        }
    }
}

}

ContainerRowWalk::ContainerRowWalk(ShapedContainer const& container)
    : m_container(container)
    , m_width(std::ceil(container.x1 - container.x0))
{
}

float ContainerRowWalk::width_of(size_t child) const
{
    float const w = std::floor(m_container.children[child].width());
    return finite_or_zero(w);
}

std::optional<ContainerRow> ContainerRowWalk::next()
{
    size_t const count = m_container.children.size();
    if (m_next >= count && (m_started || count == 0))
        return std::nullopt;
    ContainerRow row { m_next, m_next };
    // The cells of a table row stand side by side where the grid puts them, whatever their
    // content: a word wider than its cell overflows it, it does not push the next cell down.
    if (m_container.kind == FramedBlockKind::Row) {
        m_started = true;
        m_next = count;
        row.end = count;
        return row;
    }
    float remaining = m_width;
    if (m_started) {
        // A row after the first starts with the child that did not fit the one before.
        remaining -= width_of(m_next);
        ++m_next;
    }
    m_started = true;
    while (m_next < count) {
        float const w = width_of(m_next);
        if (w > remaining)
            break;
        remaining -= w;
        ++m_next;
    }
    row.end = m_next;
    return row;
}

ContainerRows ShapedContainer::rows() const
{
    ContainerRows rows;
    ContainerRowWalk walk(*this);
    while (auto row = walk.next()) {
        auto& indices = rows.emplace_back();
        for (size_t i = row->begin; i < row->end; ++i)
            indices.push_back(i);
    }
    return rows;
}

float ShapedContainer::height() const
{
    if (in_flow == 0)
        return 0;
    // Measured once for its children: arranging sets the least height of each child to its
    // row's, which leaves every row's tallest as it was.
    memo.check(children.data(), children.size());
    if (!memo.items_height || !memo.first_row_height) {
        ContainerRowWalk walk(*this);
        float rows = 0;
        // The first row's least height, without footnotes: they take room at the page's foot,
        // not in the container.
        float first_row = 0;
        bool first = true;
        while (auto row = walk.next()) {
            rows += tallest_counted(children, *row);
            if (first) {
                for (size_t i = row->begin; i < row->end; ++i) {
                    if (sets_row_height(children[i]))
                        first_row = std::max(first_row, children[i].min_height(NoteHeights::Excluded));
                }
                first = false;
            }
        }
        memo.items_height = rows;
        memo.first_row_height = first_row;
    }
    float const sum = margin_top + margin_bottom + *memo.items_height;
    float floor = *memo.first_row_height;
    if (min_height)
        floor = std::max(floor, *min_height);
    if (spanned_height)
        floor = std::max(floor, *spanned_height);
    return std::max(sum, floor);
}

void ShapedContainer::arrange()
{
    ContainerRowWalk walk(*this);
    float y = margin_top;
    while (auto row = walk.next()) {
        float row_height = 0;
        for (size_t i = row->begin; i < row->end; ++i) {
            if (sets_row_height(children[i]) || !children[i].is_counted())
                row_height = std::max(row_height, children[i].height());
        }
        for (size_t i = row->begin; i < row->end; ++i) {
            LayoutNode& child = children[i];
            child.arrange();
            if (child.is_counted())
                child.translate_y(y);
            // A floating drawing keeps its own offset and size: pagination places it.
            if (auto* container = child.as_container(); container && container->in_flow != 0) {
                container->min_height = row_height;
                container->offset_y = y;
                if (!container->spans_rows())
                    align_vertically(*container);
            }
        }
        y += row_height;
    }
    if (kind != FramedBlockKind::Table)
        return;
    // A cell spanning rows reaches down to the foot of the last of them.
    auto const rows = table_rows(*this);
    for (size_t r = 0; r < rows.size(); ++r) {
        auto& row = *children[rows[r]].as_container();
        for (auto& child : row.children) {
            auto* cell = child.as_container();
            if (!cell || !cell->spans_rows())
                continue;
            auto const& last = *children[rows[std::min<size_t>(rows.size() - 1, r + cell->row_span - 1)]].as_container();
            float const top = row.offset_y.value_or(0);
            float const bottom = last.offset_y.value_or(0) + last.min_height.value_or(0);
            cell->min_height = std::max(bottom - top, cell->min_height.value_or(0));
            // A cell of rows of exact heights is cut at the foot of the rows it spans.
            if (cell->max_height)
                cell->max_height = bottom - top;
            align_vertically(*cell);
        }
    }
}

void ShapedContainer::settle_row_spans()
{
    auto const rows = table_rows(*this);
    bool spans = false;
    for (size_t index : rows) {
        auto& row = *children[index].as_container();
        row.spanned_height.reset();
        for (auto const& child : row.children) {
            auto const* cell = child.as_container();
            spans = spans || (cell && cell->spans_rows());
        }
    }
    if (!spans)
        return;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (auto const& child : children[rows[r]].as_container()->children) {
            auto const* cell = child.as_container();
            if (!cell || !cell->spans_rows())
                continue;
            size_t const last = std::min<size_t>(rows.size() - 1, r + cell->row_span - 1);
            float covered = 0;
            for (size_t k = r; k <= last; ++k)
                covered += children[rows[k]].height();
            float const needed = child.height();
            if (needed > covered) {
                auto& last_row = *children[rows[last]].as_container();
                float const floor = last_row.spanned_height.value_or(0);
                last_row.spanned_height = std::max(floor, last_row.height() + needed - covered);
            }
        }
    }
}

bool ShapedContainer::keeps_with_next_row() const
{
    bool any = false;
    bool all = true;
    // Framing bounds how deep boxes nest.
    auto visit = [&](auto const& self, LayoutNode const& node) -> void {
        if (auto const* paragraph = node.as_paragraph()) {
            any = true;
            all = all && paragraph->keep_next();
        } else if (auto const* container = node.as_container()) {
            for (auto const& child : container->children)
                self(self, child);
        }
    };
    for (auto const& child : children)
        visit(visit, child);
    return any && all;
}

void ShapedContainer::settle_cell_spacing()
{
    if (kind != FramedBlockKind::Cell || children.empty())
        return;
    bool changed = false;
    // Automatic spacing goes neither above a cell's first paragraph nor below its last.
    if (auto* first = children.front().as_paragraph(); first && first->auto_before() && first->space_before != 0) {
        first->space_before = 0;
        changed = true;
    }
    if (auto* last = children.back().as_paragraph(); last && last->auto_after() && last->space_after() != 0) {
        last->set_space_after(0);
        changed = true;
    }
    ShapedParagraph* previous = nullptr;
    for (auto& child : children) {
        auto* paragraph = child.as_paragraph();
        if (!paragraph) {
            // A table or a drawing between them keeps both paragraphs' spacing.
            if (child.is_counted())
                previous = nullptr;
            continue;
        }
        if (previous && auto_spacing_dropped(*previous, *paragraph)) {
            if (previous->auto_after())
                previous->set_space_after(0);
            if (paragraph->auto_before())
                paragraph->space_before = 0;
            changed = true;
        }
        // A paragraph's measures leave its spacing out: only the cell's heights change.
        if (previous && (previous->space_after() > 0 || paragraph->space_before > 0)) {
            bool const same = previous->style_id() == paragraph->style_id();
            float const previous_after = previous->space_after();
            if (previous->contextual_spacing() && same)
                previous->set_space_after(0);
            paragraph->space_before = std::max(0.0f, paragraph->space_before - previous_after);
            if (paragraph->contextual_spacing() && same)
                paragraph->space_before = 0;
            changed = true;
        }
        previous = paragraph;
    }
    if (changed)
        memo = {};
}

std::optional<ShapedContainer> ShapedContainer::split(float available, float page_room)
{
    ContainerRowWalk walk(*this);
    auto const first = walk.next();
    float required = 0;
    if (first) {
        for (size_t i = first->begin; i < first->end; ++i) {
            if (sets_row_height(children[i]))
                required = std::max(required, children[i].min_height());
        }
    }
    // A cell's first line comes with its margins (and the lines above and below it).
    required += margin_top + margin_bottom;
    if (min_height)
        required = std::max(required, *min_height);
    if (required > available)
        return std::nullopt;
    // A table whose first row here cannot split and does not fit waits for the next page,
    // unless not even a page of its own would hold the row.
    if (kind == FramedBlockKind::Table && first && first->begin < first->end) {
        auto const* row = children[first->begin].as_container();
        float const height = row ? children[first->begin].height() : 0.0f;
        if (row && row->cant_split && height > available && height <= page_room)
            return std::nullopt;
    }

    ShapedContainer rest = clone_properties();
    rest.is_split = false;
    // The children stand between the top and the bottom margin.
    float budget = available - margin_top - margin_bottom;
    std::optional<ContainerRow> overflowing;
    bool rows_fitted = false;
    for (auto row = first; row; row = walk.next()) {
        float const h = tallest_counted(children, *row);
        if (h > budget) {
            overflowing = row;
            break;
        }
        budget -= h;
        rows_fitted = true;
    }

    if (overflowing) {
        std::vector<LayoutNode> kept;
        kept.reserve(overflowing->end);
        rest.children.reserve(children.size() - overflowing->begin);
        for (size_t i = 0; i < overflowing->begin; ++i)
            kept.push_back(std::move(children[i]));
        for (size_t i = overflowing->begin; i < overflowing->end; ++i) {
            LayoutNode& child = children[i];
            std::optional<LayoutNode> moved_part;
            bool split_done = false;
            if (auto* paragraph = child.as_paragraph()) {
                // The lines that fit above the bottom margin (the budget leaves it out) stay,
                // as the body keeps them: a paragraph whose lines all fit stays whole, and
                // under widow control no line stands alone on either side of the cut.
                size_t const fitting = paragraph->items_within(budget);
                if (fitting == paragraph->items.size()) {
                    kept.push_back(std::move(child));
                    continue;
                }
                size_t const staying = paragraph->widow_controlled(fitting);
                if (staying > 0) {
                    if (auto remainder = paragraph->split(ParagraphSplit { SplitResult::Overflow, 0, 0, staying })) {
                        moved_part = LayoutNode(std::move(*remainder));
                        split_done = true;
                    }
                } else if (fitting > 0 && kind == FramedBlockKind::Cell) {
                    // A cell's first paragraph whose one fitting line would stand alone goes
                    // on whole: the cell keeps nothing here.
                    rest.children.push_back(std::move(child));
                    continue;
                }
            } else if (auto* container = child.as_container()) {
                // A row whose cells leave nothing to go on is not split: it stays whole, so it
                // is tried on a copy. An empty cell goes on, to keep its column in the row that
                // goes on.
                if (container->kind == FramedBlockKind::Row) {
                    // A row that cannot split goes on whole, unless a page of its own cannot
                    // hold it either.
                    bool const whole = container->cant_split && child.height() <= page_room;
                    ShapedContainer trial = container->clone();
                    auto remainder = whole ? std::nullopt : trial.split(budget, page_room);
                    // A cell whose text all goes on takes the row with it, after rows that fit.
                    if (remainder && rows_fitted && leaves_a_cell_behind(trial, *container))
                        remainder.reset();
                    if (remainder && holds_lines(*remainder)) {
                        *container = std::move(trial);
                        moved_part = LayoutNode(std::move(*remainder));
                        split_done = true;
                    }
                } else if (auto remainder = container->split(budget, page_room)) {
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
        // What goes on whole takes along the rows (a table's) or paragraphs (a cell's) before it
        // that keep with what follows, as long as a row stays here.
        if ((kind == FramedBlockKind::Table || kind == FramedBlockKind::Cell) && rows_fitted && kept.size() == overflowing->begin && !rest.children.empty()) {
            size_t back = kept.size();
            while (back > 0 && (stays_with_following(kept[back - 1]) || !holds_lines(kept[back - 1])))
                --back;
            bool const row_stays = std::any_of(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(back), [](LayoutNode const& node) { return holds_lines(node); });
            if (back < kept.size() && (row_stays || kind == FramedBlockKind::Cell)) {
                rest.children.insert(rest.children.begin(), std::make_move_iterator(kept.begin() + static_cast<std::ptrdiff_t>(back)), std::make_move_iterator(kept.end()));
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(back), kept.end());
            }
        }
        for (size_t i = overflowing->end; i < children.size(); ++i)
            rest.children.push_back(std::move(children[i]));
        children = std::move(kept);
        memo = {};
    }
    is_split = true;
    if (kind == FramedBlockKind::Table) {
        close_split_rows(*this, rest);
        carry_row_spans(*this, rest);
        settle_row_spans();
        rest.settle_row_spans();
    }
    return rest;
}

namespace {

// Where a floating container's top stands: its offset from the top of the area its vertical
// position is measured from (the page, the margin, the paragraph or line at `y`, the top or
// bottom margin), or its alignment within that area; kept on the page.
std::optional<float> float_top(ShapedContainer const& container, PaginatedPage const& page, float y)
{
    float const offset = container.offset_y.value_or(0);
    Rect const& content = page.content_rect;
    float const page_height = page.page_rect.max_y;
    float area_top = 0;
    float area_bottom = page_height;
    switch (container.v_reference) {
    case 0: // margin
        area_top = content.min_y;
        area_bottom = content.max_y;
        break;
    case vertical_reference_page:
    case 6: // inside margin
    case 7: // outside margin
        break;
    case vertical_reference_paragraph:
    case 3: // line
        area_top = area_bottom = y;
        break;
    case 4: // top margin
        area_bottom = content.min_y;
        break;
    case 5: // bottom margin
        area_top = content.max_y;
        break;
    default:
        return std::nullopt;
    }
    auto const* placement = container.placement.get();
    float const height = placement ? placement->height : 0.0f;
    float top = area_top + offset;
    if (placement && placement->vertical_align != 0) {
        if (placement->vertical_align == 1)
            top = area_top;
        else if (placement->vertical_align == 2)
            top = (area_top + area_bottom - height) * 0.5f;
        else
            top = area_bottom - height;
    }
    // A drawing placed off the page is brought back onto it.
    if (!std::isfinite(top))
        return area_top;
    if (height <= page_height)
        top = std::clamp(top, 0.0f, page_height - height);
    return top;
}

}

namespace {

// The bands a drawing at `box` takes from the lines beside it: its box, or 16 slices of its
// outline, each widened by the drawing's distances.
WrapArea wrap_area(Rect const& box, FloatPlacement const& placement)
{
    WrapArea area;
    area.sides = placement.sides;
    area.least_room = placement.least_room;
    float const top = box.min_y;
    float const height = box.height();
    auto band = [&](float x0, float y0, float x1, float y1) {
        area.bands.push_back(Rect { x0 - placement.distance_left, y0, x1 + placement.distance_right, y1 });
    };
    auto const& outline = placement.outline;
    if (outline.size() < 3 || !(height > 0)) {
        band(box.min_x, top, box.max_x, top + height);
    } else {
        constexpr int slices = 16;
        for (int i = 0; i < slices; ++i) {
            float const y0 = top + height * float(i) / slices;
            float const y1 = top + height * float(i + 1) / slices;
            float min_x = std::numeric_limits<float>::infinity();
            float max_x = -std::numeric_limits<float>::infinity();
            // The outline's edges within the slice: their ends clipped to it.
            for (size_t k = 0; k < outline.size(); ++k) {
                auto const [ax, ay] = outline[k];
                auto const [bx, by] = outline[(k + 1) % outline.size()];
                float const px = box.min_x + ax * box.width(), py = top + ay * height;
                float const qx = box.min_x + bx * box.width(), qy = top + by * height;
                float const low = std::max(std::min(py, qy), y0);
                float const high = std::min(std::max(py, qy), y1);
                if (low > high)
                    continue;
                auto x_at = [&](float y) { return py == qy ? px : px + (qx - px) * (y - py) / (qy - py); };
                for (float x : { x_at(low), x_at(high), py == qy ? qx : x_at(low) }) {
                    min_x = std::min(min_x, x);
                    max_x = std::max(max_x, x);
                }
            }
            if (min_x <= max_x)
                band(min_x, y0, max_x, y1);
        }
    }
    if (!area.bands.empty()) {
        area.bands.front().min_y -= placement.distance_top;
        area.bands.back().max_y += placement.distance_bottom;
    }
    return area;
}

}

void LayoutNode::float_wrap_areas(PaginatedPage const& page, float y, std::vector<WrapArea>& areas) const
{
    if (auto const* paragraph = as_paragraph()) {
        for (auto const& item : paragraph->items)
            item.float_wrap_areas(page, y, areas);
        return;
    }
    auto const* container = as_container();
    if (!container)
        return;
    if (container->in_flow == 0) {
        auto const* placement = container->placement.get();
        if (placement && placement->wrap == 1) {
            if (auto top = float_top(*container, page, y)) {
                Rect const box = block_bounds();
                // Framed from y 0: the box's place once moved to its top.
                areas.push_back(wrap_area(Rect { box.min_x, *top, box.max_x, *top + placement->height }, *placement));
            }
        }
    }
    for (auto const& child : container->children)
        child.float_wrap_areas(page, y, areas);
}

void LayoutNode::anchor_floats(PaginatedPage& page, float y)
{
    if (auto* paragraph = as_paragraph()) {
        for (auto& item : paragraph->items)
            item.anchor_floats(page, y);
        return;
    }
    if (auto* line = as_line()) {
        for (auto& object : line->objects())
            object.anchor_floats(page, y);
        return;
    }
    auto* container = as_container();
    if (!container)
        return;
    if (container->in_flow == 0) {
        if (auto top = float_top(*container, page, y)) {
            if (container->children.empty())
                container->offset_y = *top;
            else
                translate_counted(container->children, *top);
            auto const* placement = container->placement.get();
            if (placement && placement->wrap == 2) {
                Rect const box = block_bounds();
                page.exclusions.push_back(Rect { box.min_x, *top - placement->distance_top, box.max_x, *top + placement->height + placement->distance_bottom });
            } else if (placement && placement->wrap == 1) {
                Rect const box = block_bounds();
                page.wraps.push_back(wrap_area(Rect { box.min_x, *top, box.max_x, *top + placement->height }, *placement));
            }
        }
    }
    for (auto& child : container->children)
        child.anchor_floats(page, y);
}

}
