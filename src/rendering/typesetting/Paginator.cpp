#include "rendering/typesetting/Paginator.h"

#include "docx/elements/section/NoteProperties.h"
#include "docx/parts/Docx.h"
#include "rendering/framing/Framed.h"
#include "rendering/shaping/ShapingThreads.h"
#include "rendering/shaping/TextCache.h"
#include "rendering/typesetting/LineFeed.h"
#include "rendering/typesetting/PageSharing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace quarvel::rendering {

namespace {

bool endnotes_at_section_end(docx::Docx const& document)
{
    auto const* properties = document.settings.endnote_pr();
    return properties && properties->position() == docx::ST_FtnPos::SectEnd;
}

PaginationSettings pagination_settings(Shaped const& shaped, float pixels_per_point, bool show_formatting_marks)
{
    PaginationSettings settings;
    settings.even_and_odd_headers = shaped.framed.even_and_odd_headers;
    settings.endnotes_at_section_end = endnotes_at_section_end(shaped.framed.numbered.styled.document);
    settings.show_formatting_marks = show_formatting_marks;
    settings.pixels_per_point = pixels_per_point;
    return settings;
}

float separator_height(ShapedSection const& section)
{
    return section.footnote_separator ? section.footnote_separator->area_height() : 0.0f;
}

bool same_style(ShapedParagraph const& a, ShapedParagraph const& b)
{
    return a.style_id() == b.style_id();
}

// How far below its top a paragraph's text must start to clear the drawings anchored in it,
// near its top, that text goes above and below only.
float float_room(LayoutNode const& node)
{
    auto const* container = node.as_container();
    if (!container)
        return 0;
    float room = 0;
    auto const* placement = container->placement.get();
    bool const from_paragraph = container->v_reference == vertical_reference_paragraph || container->v_reference == 3;
    if (container->in_flow == 0 && placement && placement->wrap == 2 && from_paragraph && placement->vertical_align == 0) {
        float const offset = container->offset_y.value_or(0);
        if (offset >= 0 && offset < placement->height)
            room = offset + placement->height + placement->distance_bottom;
    }
    for (auto const& child : container->children)
        room = std::max(room, float_room(child));
    return room;
}

bool carries_break(LayoutNode const& item)
{
    auto const* line = item.as_line();
    return line && line->closes_segment;
}

// Whether the node a page starts with is in the sections, and for the rest of a split
// paragraph, a paragraph with lines past the split.
bool resumes_in(std::vector<ShapedSection> const& sections, PageStart const& start)
{
    uint64_t first_node = 0;
    for (size_t s = 0; s < start.section && s < sections.size(); ++s)
        first_node += sections[s].body.size();
    if (start.section >= sections.size() || start.node < first_node)
        return false;
    auto const& body = sections[start.section].body;
    uint64_t const i = start.node - first_node;
    if (start.item == 0 && !start.row_cut)
        return i <= body.size();
    if (i >= body.size())
        return false;
    if (auto const* table = body[i].as_container()) {
        if (table->kind != FramedBlockKind::Table || start.item >= table->children.size())
            return false;
        return !start.row_cut || start.row_cut->fits(table->children[start.item]);
    }
    auto const* paragraph = body[i].as_paragraph();
    return paragraph && start.item < paragraph->items.size();
}

// Whether the pages of before from this start on can be taken over: its nodes, and what
// pagination carries into it, are as they were.
bool starts_past_edit(PageReuse const& previous, PageStart const& start)
{
    if (start.node >= previous.tail_start)
        return true;
    if (!previous.edited_child || start.node != previous.first_edited)
        return false;
    if (start.item != *previous.edited_child)
        return start.item > *previous.edited_child;
    // Inside the edited row, once the edited child of its cell lies wholly on earlier pages.
    auto const& within = previous.edited_within;
    return start.row_cut && within.size() >= 3 && start.row_cut->stands_after(within[1], within[2]);
}

// Whether a page of before, starting at `before`, may be taken over after the edit: a page
// laid out now may start as it did (`record_start` matches only a start past the edit).
bool may_take_over(PageReuse const& previous, PageStart const& before)
{
    if (previous.endnotes_edited || !before.resumable)
        return false;
    int64_t const node = static_cast<int64_t>(before.node) + previous.delta;
    if (node >= static_cast<int64_t>(previous.tail_start))
        return true;
    return previous.edited_child && node == static_cast<int64_t>(previous.first_edited);
}

// Whether a page start lies inside the edited paragraph before what the edit changed, so
// that the page breaks up to it, and the pages before it, are as they were: the lines before
// it (and the one it starts with, whose height ended the page before) are unchanged, no line
// that widow control may move lies past it, and no chain measured the paragraph ahead. The
// page the paragraph starts on counts when its first lines, all a break above it reads of it,
// are unchanged.
bool starts_inside_before_edit(PageReuse const& previous, PageStart const& start)
{
    if (!previous.edited_item || start.node != previous.first_edited || start.looked_ahead_to != start.node || start.looked_ahead_end != 0 || start.long_chain_end)
        return false;
    uint64_t const edited = *previous.edited_item;
    if (start.item == 0)
        return !start.row_cut && edited >= 3;
    return start.item < edited && start.item + 2 <= previous.edited_items_before;
}

// The body node a page starts with, if the sections have it.
LayoutNode const* body_node(std::vector<ShapedSection> const& sections, PageStart const& start)
{
    uint64_t first_node = 0;
    for (size_t s = 0; s < start.section && s < sections.size(); ++s)
        first_node += sections[s].body.size();
    if (start.section >= sections.size() || start.node < first_node || start.node - first_node >= sections[start.section].body.size())
        return nullptr;
    return &sections[start.section].body[start.node - first_node];
}

// Whether pagination can be taken up at a page start in the edited table: it starts before
// the edited row (or inside it, before what the edit touched), and no page break up to it
// measured the rows from there on.
bool starts_before_edit(PageReuse const& previous, PageStart const& start, std::vector<ShapedSection> const& sections)
{
    if (!previous.edited_child || start.node != previous.first_edited)
        return false;
    uint64_t const row = *previous.edited_child;
    if (start.looked_ahead_to != start.node || start.looked_ahead_end > row)
        return false;
    if (start.item == 0 && !start.row_cut) {
        // The whole table moved to this page: the break measured its first row of children.
        auto const* node = body_node(sections, start);
        auto const* table = node ? node->as_container() : nullptr;
        if (!table || table->kind != FramedBlockKind::Table)
            return false;
        ContainerRowWalk walk(*table);
        auto const first = walk.next();
        return first && first->end < row;
    }
    if (start.item != row)
        return start.item < row;
    auto const& within = previous.edited_within;
    return start.row_cut && within.size() >= 3 && start.row_cut->stands_before(within[1], within[2]);
}

// Whether every paragraph inside a table row keeps with the next (and there is one): the row
// then stays on the page of the row after it.
bool row_keeps_with_next(LayoutNode const& row)
{
    auto const* container = row.as_container();
    return container && container->keeps_with_next_row();
}

// The height of the lines a paragraph cannot leave alone at the foot of a page: its first
// line, the first two under widow control (all of a paragraph of three lines or fewer), or
// every line when they are kept together; the last of them may end in its spacing extra.
float least_lines_height(ShapedParagraph const& paragraph)
{
    size_t const count = paragraph.items.size();
    size_t needed = 1;
    if (paragraph.keep_lines() || (paragraph.widow_control() && count <= 3))
        needed = count;
    else if (paragraph.widow_control())
        needed = 2;
    float height = 0;
    for (size_t i = 0; i < needed && i < count; ++i) {
        auto const& item = paragraph.items[i];
        auto const* line = item.as_line();
        height += line ? line->row_height() : finite_or_zero(item.height());
        if (line && i + 1 == std::min(needed, count))
            height -= line->spacing_extra();
    }
    return height;
}

// Moves the floating containers inside a node down by `dy`: moving the node leaves them where
// they were anchored.
void lower_floats(LayoutNode& node, float dy)
{
    auto visit = [dy](std::span<LayoutNode> nodes) {
        for (auto& child : nodes) {
            if (!child.is_counted())
                child.translate_y(dy);
            lower_floats(child, dy);
        }
    };
    switch (node.kind()) {
    case LayoutNodeKind::Paragraph:
        visit(node.as_paragraph()->items);
        return;
    case LayoutNodeKind::Container:
        visit(node.as_container()->children);
        return;
    case LayoutNodeKind::Line:
        for (auto& object : node.as_line()->objects())
            lower_floats(object, dy);
        return;
    case LayoutNodeKind::Comment:
    case LayoutNodeKind::Image:
    case LayoutNodeKind::Empty:
    // Without objects.
    case LayoutNodeKind::Placed:
    case LayoutNodeKind::Dormant:
        return;
    }
}

// On a page that comment boxes lengthened, the footer stands that much lower, its drawings
// with it: it keeps its place against the page's foot.
void lower_footer(std::optional<std::vector<LayoutNode>>& footer, float lengthened)
{
    if (!footer || lengthened == 0)
        return;
    for (auto& node : *footer) {
        node.translate_y(lengthened);
        lower_floats(node, lengthened);
    }
}

// Whether a group of blocks (a content control and the like) stands in the flow as its
// paragraphs would: breaks inside it act as they do outside.
bool is_flow_group(ShapedContainer const& container)
{
    return container.kind == FramedBlockKind::Group && container.in_flow != 0;
}

// The first paragraph of a group in flow, inside nested groups.
ShapedParagraph const* first_group_paragraph(ShapedContainer const& group)
{
    for (auto const& child : group.children) {
        if (auto const* paragraph = child.as_paragraph())
            return paragraph;
        if (auto const* inner = child.as_container(); inner && is_flow_group(*inner))
            return first_group_paragraph(*inner);
        if (child.is_counted() && child.height() > 0)
            return nullptr;
    }
    return nullptr;
}

// Cuts a group in flow after its first page or column break (the line that carries it stays),
// or before a paragraph after its first that starts on a new page; gives what goes on after the
// break, empty when the break ends the group, and nothing without a break. `column` says
// whether the break is a column break.
std::optional<ShapedContainer> split_after_break(ShapedContainer& group, bool& column)
{
    for (size_t i = 0; i < group.children.size(); ++i) {
        std::optional<LayoutNode> carried;
        size_t next = i + 1;
        if (auto* paragraph = group.children[i].as_paragraph()) {
            if (i > 0 && paragraph->page_break_before()) {
                column = false;
                next = i;
            } else {
                auto const& items = paragraph->items;
                auto const found = std::find_if(items.begin(), items.end(), carries_break);
                if (found == items.end())
                    continue;
                column = found->as_line()->breaks_column;
                auto const kept = static_cast<size_t>(found - items.begin()) + 1;
                if (auto rest = paragraph->split(ParagraphSplit { SplitResult::Overflow, 0, 0, kept })) {
                    rest->space_before = 0;
                    carried = LayoutNode(std::move(*rest));
                }
            }
        } else if (auto* inner = group.children[i].as_container(); inner && is_flow_group(*inner)) {
            auto rest = split_after_break(*inner, column);
            if (!rest)
                continue;
            if (!rest->children.empty())
                carried = LayoutNode(std::move(*rest));
        } else {
            continue;
        }
        ShapedContainer after = group.clone_properties();
        if (carried)
            after.children.push_back(std::move(*carried));
        for (size_t k = next; k < group.children.size(); ++k)
            after.children.push_back(std::move(group.children[k]));
        group.children.resize(next);
        group.memo = {};
        group.is_split = true;
        return after;
    }
    return std::nullopt;
}

// How many comment boxes end a page's body: they stand after the node that anchors them and
// take no part in the spacing between it and the next.
size_t comment_boxes_at_end(std::vector<LayoutNode> const& body)
{
    size_t boxes = 0;
    while (boxes < body.size() && body[body.size() - boxes - 1].as_comment())
        ++boxes;
    return boxes;
}

// A paragraph of a page's body as its spacing is read: a placed one's shaped record, whose
// fields but the space before are the page's.
ShapedParagraph const* body_paragraph(LayoutNode const& node)
{
    auto const* placed = node.as_placed();
    return placed ? placed->shaped.get() : node.as_paragraph();
}

// Whether a short paragraph may flow without a copy of its lines, to be placed as the shaped
// record itself where the page takes it whole: lines without notes, comments, objects or
// breaks, and empty items.
bool placeable_as_shaped(ShapedParagraph const& paragraph)
{
    if (paragraph.items.empty() || paragraph.items.size() > LineFeed::long_paragraph_items || paragraph.keep_next() || paragraph.is_split)
        return false;
    return std::all_of(paragraph.items.begin(), paragraph.items.end(), [](LayoutNode const& item) {
        auto const* line = item.as_line();
        if (!line)
            return item.kind() == LayoutNodeKind::Empty;
        return line->bare() && !line->closes_segment && !line->breaks_column;
    });
}

// The space above a section's first paragraph: automatic spacing goes none there.
float section_start_space(ShapedParagraph const& paragraph)
{
    return paragraph.auto_before() ? 0.0f : paragraph.space_before;
}

// What a paragraph adds above its lines after `previous`, whose space after is counted, as
// pagination collapses the spacing between them (`collapse_spacing`).
float added_before(ShapedParagraph const& previous, ShapedParagraph const& next)
{
    bool const same = same_style(previous, next);
    bool const dropped = auto_spacing_dropped(previous, next);
    float const taken_back = (previous.contextual_spacing() && same) || (dropped && previous.auto_after()) ? previous.space_after() : 0.0f;
    float const after = dropped && previous.auto_after() ? 0.0f : previous.space_after();
    float const before = (next.contextual_spacing() && same) || (dropped && next.auto_before()) ? 0.0f : std::max(0.0f, next.space_before - after);
    return before - taken_back;
}

// Whether a node keeps with what follows it: a paragraph with keep with next, a table whose
// first row keeps with the next.
constexpr size_t max_chain_nodes = 512;

// A table's rows are its containers; its properties and bookmarks stand as empty nodes.
bool is_row(LayoutNode const& node)
{
    return node.as_container() != nullptr;
}

bool keeps_with_next(LayoutNode const& node)
{
    if (auto const* paragraph = node.as_paragraph())
        return paragraph->keep_next();
    auto const* container = node.as_container();
    if (!container)
        return false;
    auto const row = std::find_if(container->children.begin(), container->children.end(), is_row);
    return row != container->children.end() && row_keeps_with_next(*row);
}

size_t count_lines(LayoutNode const& node)
{
    size_t lines = 0;
    node.for_each_line([&](ShapedLine const&) { ++lines; });
    return lines;
}

// For each child of a table, whether no merged cell of the rows before it reaches down to it.
std::vector<bool> free_boundaries(ShapedContainer const& table)
{
    std::vector<bool> free(table.children.size(), true);
    size_t row = 0;
    size_t reach = 0;
    for (size_t i = 0; i < table.children.size(); ++i) {
        auto const* container = table.children[i].as_container();
        if (!container || container->kind != FramedBlockKind::Row) {
            free[i] = row >= reach;
            continue;
        }
        free[i] = row >= reach;
        for (auto const& cell : container->children) {
            auto const* box = cell.as_container();
            if (box && box->kind == FramedBlockKind::Cell && box->row_span > 1)
                reach = std::max<size_t>(reach, row + box->row_span);
        }
        ++row;
    }
    return free;
}

// Whether the rest of a table cut between its rows starts as the table's own children from
// there would: with a whole row of lines that no row before it was carried along with.
bool starts_with_whole_row(ShapedContainer const& rest)
{
    if (rest.children.empty())
        return false;
    auto const* row = rest.children.front().as_container();
    return row && row->kind == FramedBlockKind::Row && !row->repeated && !row->is_split && !row->keeps_with_next_row() && count_lines(rest.children.front()) > 0;
}

// The state of a row's cells that a cut under merged cells leaves in them.
CarriedRow carried_row(LayoutNode const& row)
{
    CarriedRow carried;
    if (auto const* container = row.as_container()) {
        carried.reserve(container->children.size());
        for (auto const& child : container->children) {
            CarriedCell& cell = carried.emplace_back();
            if (auto const* box = child.as_container())
                cell = CarriedCell { box->row_span, box->border_top, box->border_right, box->border_bottom, box->border_left, box->fill };
        }
    }
    return carried;
}

void apply_carried(LayoutNode& row, CarriedRow const& carried)
{
    auto* container = row.as_container();
    if (!container)
        return;
    for (size_t i = 0; i < container->children.size() && i < carried.size(); ++i) {
        auto* box = container->children[i].as_container();
        if (!box)
            continue;
        CarriedCell const& cell = carried[i];
        box->row_span = cell.row_span;
        box->border_top = cell.border_top;
        box->border_right = cell.border_right;
        box->border_bottom = cell.border_bottom;
        box->border_left = cell.border_left;
        box->fill = cell.fill;
        box->memo = {};
    }
    container->memo = {};
}

}

Paginator::Paginator(FontSetSlot& slot, PaginationSettings const& settings)
    : m_shaper(slot, settings.pixels_per_point, settings.show_formatting_marks)
    , m_settings(settings)
{
    m_cursor.page_opener = [this](PageCursor&, ShapedSection const& section, FramedSection const& framed) {
        open_page(section, framed);
    };
}

std::vector<PaginatedPage> Paginator::paginate(Shaped const& shaped, FontSetSlot& slot, float pixels_per_point, bool show_formatting_marks)
{
    Paginator paginator(slot, pagination_settings(shaped, pixels_per_point, show_formatting_marks));
    std::vector<ShapedSection> sections;
    sections.reserve(shaped.sections.size());
    for (auto const& section : shaped.sections)
        sections.push_back(section.clone_without_body());
    return paginator.flow_sections(sections, shaped.framed.sections, &shaped.sections);
}

size_t Paginator::inserted_pages(PageList const& pages)
{
    return static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](PaginatedPage const& page) { return page.inserted; }));
}

size_t Paginator::inserted_pages(std::vector<PaginatedPage> const& pages)
{
    return static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](PaginatedPage const& page) { return page.inserted; }));
}

std::vector<PaginatedPage> Paginator::run(std::vector<ShapedSection> sections, std::vector<FramedSection> const& framed)
{
    return flow_sections(sections, framed, nullptr);
}

std::vector<PaginatedPage> Paginator::flow_sections(std::vector<ShapedSection>& sections, std::vector<FramedSection> const& framed, std::vector<ShapedSection> const* originals)
{
    // A shaped section always has its framed partner; one without is left out.
    size_t const count = std::min(sections.size(), framed.size());
    uint64_t first_node = 0;
    // Only a flow watching for the pages of before (m_previous) ever meets a match.
    for (size_t s = 0; s < count && !m_match; ++s) {
        ShapedSection& section = sections[s];
        FramedSection const& framed_section = framed[s];
        m_section_i = s;
        m_node = first_node;
        m_placed_before_node = m_cursor.placed;
        m_node_item = 0;
        m_node_split_clean = true;
        m_node_carried.reset();
        m_node_row_cut.reset();
        auto const& first_body = originals && s < originals->size() ? (*originals)[s].body : section.body;
        auto const* first_paragraph = first_body.empty() ? nullptr : readable(first_body.front(), framed_section, 0).as_paragraph();
        m_node_space_before = first_paragraph ? section_start_space(*first_paragraph) : 0.0f;
        m_section_first_page = true;
        if (section.starts_new_page || m_cursor.pages.empty())
            open_section_page(section, framed_section, m_cursor.pages.empty() ? PageParity::Any : section.start_parity);
        else
            continue_on_page(section);
        m_section_first_page = false;
        note_columns_start(section);
        // Columns followed by a continuous break are balanced: their nodes as shaped are kept.
        bool const balanced = section.columns.size() > 1 && s + 1 < count && !sections[s + 1].starts_new_page;

        if (originals && s < originals->size()) {
            // Each node is cloned just before it is placed, while it is still in the cache.
            auto const& body = (*originals)[s].body;
            for (size_t i = 0; i < body.size() && !m_match; ++i)
                flow_copy(section, framed_section, body[i], first_node, i, std::span(body).subspan(i + 1));
            if (balanced && !m_match)
                balance_columns(section, framed_section, body, first_node);
            first_node += body.size();
        } else {
            std::vector<LayoutNode> body = std::move(section.body);
            section.body.clear();
            std::vector<LayoutNode> const pristine = balanced ? clone_nodes(body) : std::vector<LayoutNode> {};
            for (size_t i = 0; i < body.size(); ++i) {
                flow_node(section, framed_section, std::move(body[i]), first_node, i, std::span(body).subspan(i + 1));
                forget_woken(body[i]);
            }
            if (balanced)
                balance_columns(section, framed_section, pristine, first_node);
            first_node += body.size();
        }
        // The nodes they stand for go with the section.
        m_woken.clear();
        m_flow_framed = nullptr;
        if (m_match)
            break;

        for (auto& note : section.endnotes)
            m_pending_endnotes.push_back(std::move(note));
        section.endnotes.clear();
        if (m_settings.endnotes_at_section_end)
            place_endnotes(section, framed_section);
    }
    if (m_match) {
        m_cursor.pages.resize(m_match->first);
        m_starts.resize(m_match->first);
    } else {
        if (count > 0)
            place_endnotes(sections[count - 1], framed[count - 1]);
        m_cursor.rule_columns();
    }
    gather_footnotes(sections);
    return std::move(m_cursor.pages);
}

namespace {

// The lowest foot, below `top`, of the bands that a line between `top` and `bottom` meets in
// [left, right]; `top` when it meets none.
float below_bands(std::vector<WrapArea> const& areas, float top, float bottom, float left, float right)
{
    float lowest = top;
    for (auto const& area : areas) {
        for (auto const& band : area.bands) {
            if (band.min_y < bottom && band.max_y > top && band.max_x > left && band.min_x < right)
                lowest = std::max(lowest, band.max_y);
        }
    }
    return lowest;
}

// Whether a band of the page from `top`, `height` high, over the text of a paragraph framed as
// `framed` and moved by `shift`, meets one of `areas` (drawings that text goes beside).
bool meets_bands(std::vector<WrapArea> const& areas, FramedParagraph const& framed, float shift, float top, float height)
{
    float const left = framed.x0 + framed.format().indent_left + shift;
    float const right = framed.x1 - framed.format().indent_right + shift;
    return below_bands(areas, top, top + height, left, right) != top;
}

}

void Paginator::flow_copy(ShapedSection& section, FramedSection const& framed, LayoutNode const& node, uint64_t first_node, size_t i, std::span<LayoutNode const> following)
{
    // A copy woken for a look ahead (a chain) goes once the node is placed.
    if (flow_dormant(section, framed, node, first_node, i)) {
        forget_woken(node);
        return;
    }
    LayoutNode const& original = readable(node, framed, i);
    auto const* table = original.as_container();
    if (table && table->kind == FramedBlockKind::Table) {
        flow_node(section, framed, LayoutNode(table->clone_properties()), first_node, i, following, &original);
        return;
    }
    LayoutNode copy;
    bool const lent = flowed_copy(original, copy);
    flow_node(section, framed, std::move(copy), first_node, i, following, lent ? &original : nullptr);
    forget_woken(node);
}

bool Paginator::flow_dormant(ShapedSection& section, FramedSection const& framed, LayoutNode const& node, uint64_t first_node, size_t i)
{
    auto const* dormant = node.as_dormant();
    ParagraphLook const* look = dormant ? dormant->look.get() : nullptr;
    if (!look || !m_share_whole || m_balancing || i == 0 || i >= framed.body.size() || m_starts.empty() || m_cursor.pages.empty() || m_cursor.break_pending)
        return false;
    if (!look->flows_as_it_stands() || look->section_index != section.section_index)
        return false;
    PaginatedPage const& page = m_cursor.pages.back();
    if (m_cursor.columns.size() > 1 || m_cursor.column_shift() != 0 || std::abs(m_cursor.column_width_change()) >= 0.01f || !page.exclusions.empty())
        return false;
    uint64_t const first_on_page = m_starts.back().node;
    if (first_node + i < first_on_page || first_node + i - first_on_page > std::numeric_limits<uint32_t>::max() || (page.dormant > 0 && page.first_node != first_on_page))
        return false;
    // As `flow_node`, `flow_paragraph` and `place_as_shaped` take a short paragraph that fits
    // whole, from its properties and its one line.
    begin_node(framed, first_node, i);
    ShapedParagraph paragraph;
    paragraph.set_look(dormant->look);
    paragraph.block_id = dormant->block_id;
    paragraph.space_before = dormant->space_before;
    collapse_spacing(paragraph);
    m_node_space_before = paragraph.space_before;
    if (m_cursor.drops_space_before())
        paragraph.space_before = 0;
    // The line against the room left: one that does not fit whole (which `fit_lines` may still
    // place by its text's height) is shaped again.
    float available = m_cursor.body_bottom - m_cursor.cursor_y - paragraph.space_before;
    available -= dormant->row_height;
    // Shaped again, it flows on as a paragraph placed otherwise would (its spacing collapsed).
    auto flow_woken = [&] {
        LayoutNode woken = m_shaper.wake(*dormant, framed.body[i], m_section_i);
        if (auto* shaped = woken.as_paragraph()) {
            shaped->space_before = paragraph.space_before;
            wrap_beside_drawings(section, *shaped);
            flow_lines(section, framed, std::move(*shaped), {});
        }
        return true;
    };
    if (available < 0 || dormant->row_height < 0)
        return flow_woken();
    // A drawing that text goes beside and that could meet its line is gone round by the line
    // shaped again; one far from it (in the header, say) leaves it as it stands. The band is
    // `may_wrap`'s: from the cursor, its spacing collapsed (kept even where the page drops it),
    // over its spacing and its line.
    if (!page.wraps.empty()) {
        auto const* framed_paragraph = framed.body[i].as_paragraph();
        float const height = std::max(paragraph.space_before, m_node_space_before) + dormant->row_height + look->space_after;
        if (!framed_paragraph || !(height >= 0) || meets_bands(page.wraps, *framed_paragraph, 0, m_cursor.cursor_y, height))
            return flow_woken();
    }
    // Its line where `places_as_shaped` finds it, exactly.
    float const line_y = paragraph.space_before;
    float const moved = line_y + m_cursor.cursor_y;
    float const top = moved - line_y;
    if (line_y + top != moved)
        return flow_woken();
    DormantParagraph placed = *dormant;
    placed.top = top;
    placed.placed_before = paragraph.space_before;
    placed.node = static_cast<uint32_t>(first_node + i - first_on_page);
    m_cursor.cursor_y += placed.height();
    m_placed_dormant = std::move(paragraph);
    m_cursor.place_node(section, framed, LayoutNode(std::move(placed)));
    PaginatedPage& holder = m_cursor.pages.back();
    ++holder.dormant;
    holder.first_node = first_on_page;
    ++m_placed_as_shaped;
    return true;
}

ShapedParagraph const* Paginator::body_paragraph_of(LayoutNode const& node) const
{
    if (auto const* dormant = node.as_dormant())
        return dormant->block_id == m_placed_dormant.block_id ? &m_placed_dormant : nullptr;
    return body_paragraph(node);
}

ShapedParagraph const* Paginator::last_body_paragraph(std::vector<LayoutNode> const& body) const
{
    size_t const boxes = comment_boxes_at_end(body);
    return body.size() == boxes ? nullptr : body_paragraph_of(body[body.size() - boxes - 1]);
}

LayoutNode const& Paginator::readable(LayoutNode const& node, FramedSection const& framed, size_t i)
{
    auto const* dormant = node.as_dormant();
    if (!dormant || i >= framed.body.size())
        return node;
    for (auto const& [stands_for, woken] : m_woken) {
        if (stands_for == &node)
            return *woken;
    }
    auto woken = std::make_unique<LayoutNode>(m_shaper.wake(*dormant, framed.body[i], m_section_i));
    return *m_woken.emplace_back(&node, std::move(woken)).second;
}

void Paginator::forget_woken(LayoutNode const& node)
{
    std::erase_if(m_woken, [&](auto const& woken) { return woken.first == &node; });
}

bool Paginator::flowed_copy(LayoutNode const& original, LayoutNode& copy)
{
    auto const* paragraph = original.as_paragraph();
    // A short paragraph the pages may share lends its lines too.
    if (paragraph && m_share_whole && m_cursor.columns.size() <= 1 && placeable_as_shaped(*paragraph)) {
        copy = LayoutNode(paragraph->clone_properties());
        m_lent_items = paragraph->items;
        m_lent_from = &original;
        return true;
    }
    // Only a paragraph that does not keep with the next: the chain it would head is measured
    // on the node flowed.
    if (!paragraph || paragraph->items.size() <= LineFeed::long_paragraph_items || paragraph->keep_next() || !(original.height() > 0)) {
        copy = original.clone();
        return false;
    }
    copy = LayoutNode(paragraph->clone_properties());
    m_lent_items = paragraph->items;
    return true;
}

void Paginator::begin_node(FramedSection const& framed, uint64_t first_node, size_t i)
{
    m_node = first_node + i;
    m_flow_framed = &framed;
    m_flow_first_node = first_node;
    m_framed_block = i < framed.body.size() ? &framed.body[i] : nullptr;
    m_lines_wrapped = false;
    m_plan.clear();
    m_plan_width_change = 0;
    m_note_cut = false;
    m_placed_before_node = m_cursor.placed;
    m_node_item = 0;
    m_node_split_clean = true;
    m_node_carried.reset();
    m_node_row_cut.reset();
}

void Paginator::flow_node(ShapedSection& section, FramedSection const& framed, LayoutNode node, uint64_t first_node, size_t i, std::span<LayoutNode const> following, LayoutNode const* original)
{
    begin_node(framed, first_node, i);
    // A dormant node moved into flow is shaped again here.
    if (auto const* dormant = node.as_dormant(); dormant && m_framed_block)
        node = m_shaper.wake(*dormant, *m_framed_block, m_section_i);
    auto* paragraph = node.as_paragraph();
    if (paragraph && i == 0)
        paragraph->space_before = section_start_space(*paragraph);
    m_node_space_before = paragraph ? paragraph->space_before : 0.0f;
    handle_node(section, framed, std::move(node), following, original);
}

void Paginator::record_start(ShapedSection const&)
{
    PageStart start;
    start.section = m_section_i;
    start.node = m_node;
    start.page_number = m_cursor.page_number + 1;
    bool const whole = m_cursor.placed == m_placed_before_node && m_node_item == 0;
    // The rest of a split paragraph starts its page without space before.
    start.item = whole ? 0 : m_node_item;
    start.space_before = whole ? m_node_space_before : 0.0f;
    start.resumable = !m_blank_page && !m_placing_notes && (whole || ((m_node_item > 0 || m_node_row_cut) && m_node_split_clean));
    if (!whole && start.resumable) {
        start.carried = m_node_carried;
        start.row_cut = m_node_row_cut;
    }
    // Within a chain longer than a page, where the chain began decides what comes next: the
    // page start carries where it ends.
    if (m_long_chain_end && m_node <= *m_long_chain_end)
        start.long_chain_end = m_long_chain_end;
    start.section_first = m_section_first_page;
    start.opened_by_flow = m_cursor.opened_by_flow;
    start.looked_ahead_to = std::max(m_looked_ahead, start.node);
    start.looked_ahead_end = m_looked_ahead >= start.node ? m_looked_ahead_end : 0;
    start.endnotes_before = m_cursor.endnotes_taken > 0;
    if (m_previous && !m_match && !m_previous->endnotes_edited && start.resumable && starts_past_edit(*m_previous, start)) {
        PageStart before = start;
        auto const delta = static_cast<uint64_t>(m_previous->delta);
        before.node -= delta;
        if (before.long_chain_end)
            *before.long_chain_end -= delta;
        auto const [first, last] = m_previous_by_node.equal_range({ before.node, before.item });
        for (auto found = first; found != last && !m_match; ++found) {
            if (m_previous->starts[found->second] == before)
                m_match = std::pair { m_cursor.pages.size(), found->second };
        }
    }
    m_starts.push_back(start);
}

Pagination Paginator::paginate_with_starts(Shaped const& shaped, FontSetSlot& slot, float pixels_per_point, bool show_formatting_marks, std::optional<PageReuse> previous)
{
    Pagination pagination = lay_out_with_starts(shaped, slot, pixels_per_point, show_formatting_marks, std::move(previous));
    // The pages laid out anew share the shaped paragraphs they show as they are.
    if (pagination.starts.size() == pagination.pages.size() && pagination.reused_from.size() == pagination.pages.size()) {
        for (size_t i = 0; i < pagination.pages.size(); ++i) {
            if (pagination.reused_from[i] >= 0)
                continue;
            PaginatedPage page = pagination.pages.take_or_clone(i);
            share_shaped_paragraphs(page, pagination.starts[i], shaped.sections);
            pagination.pages.replace(i, std::move(page));
        }
    } else {
        // Without the pages' starts none is shared: those placed as shaped become their own.
        for (size_t i = 0; i < pagination.pages.size(); ++i) {
            if (i < pagination.reused_from.size() && pagination.reused_from[i] >= 0)
                continue;
            PaginatedPage page = pagination.pages.take_or_clone(i);
            for (auto& node : page.body)
                node.own();
            pagination.pages.replace(i, std::move(page));
        }
    }
    return pagination;
}

Pagination Paginator::lay_out_with_starts(Shaped const& shaped, FontSetSlot& slot, float pixels_per_point, bool show_formatting_marks, std::optional<PageReuse> previous)
{
    Paginator paginator(slot, pagination_settings(shaped, pixels_per_point, show_formatting_marks));
    paginator.m_share_whole = true;
    auto counted = [&paginator](Pagination pagination) {
        pagination.placed_as_shaped = paginator.m_placed_as_shaped;
        return pagination;
    };
    if (previous && previous->starts.size() == previous->pages.size()) {
        // The last page that starts before the first edited node, whole and with nothing
        // carried in: the pages before it and its start are as they were.
        std::optional<size_t> restart;
        for (size_t j = 0; j < previous->starts.size(); ++j) {
            auto const& start = previous->starts[j];
            bool const inside = starts_inside_before_edit(*previous, start);
            if (!inside && !starts_before_edit(*previous, start, shaped.sections) && (start.node >= previous->first_edited || start.looked_ahead_to >= previous->first_edited))
                break;
            // Inside the edited paragraph only a page that starts with its rest is taken up.
            if (inside && start.item == 0)
                continue;
            if (start.resumable && start.section < shaped.sections.size() && resumes_in(shaped.sections, start))
                restart = j;
        }
        if (restart)
            return counted(paginator.resume(shaped.sections, shaped.framed.sections, *previous, *restart));
    }
    std::vector<ShapedSection> sections;
    sections.reserve(shaped.sections.size());
    for (auto const& section : shaped.sections)
        sections.push_back(section.clone_without_body());
    if (previous && previous->starts.size() == previous->pages.size()) {
        // An edit on the first page: every page is laid out from the start, up to the first
        // one that starts as a page of before did.
        paginator.watch_for_pages_of(*previous, 0);
        auto laid_out = paginator.flow_sections(sections, shaped.framed.sections, &shaped.sections);
        return counted(paginator.take_over(*previous, 0, std::move(laid_out)));
    }
    Pagination pagination;
    pagination.pages = paginator.flow_sections(sections, shaped.framed.sections, &shaped.sections);
    paginator.m_starts.shrink_to_fit();
    pagination.starts = std::move(paginator.m_starts);
    pagination.reused_from.assign(pagination.pages.size(), -1);
    if (previous)
        pagination.rendered_before = std::move(previous->rendered);
    return counted(std::move(pagination));
}

bool Paginator::relay_headers_and_footers(PageList& pages, std::vector<PageStart> const& starts, Shaped const& shaped, FontSetSlot& slot, float pixels_per_point, bool show_formatting_marks, size_t threads)
{
    if (starts.size() != pages.size())
        return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        auto const& page = pages[i];
        auto const s = static_cast<size_t>(page.section_index);
        if (page.inserted) {
            if (page.header || page.footer)
                return false;
            continue;
        }
        if (s >= shaped.sections.size() || s >= shaped.framed.sections.size() || shaped.sections[s].section_index != page.section_index)
            return false;
    }
    PaginationSettings const settings = pagination_settings(shaped, pixels_per_point, show_formatting_marks);
    std::vector<PaginatedPage> parts(pages.size());
    // Each page's parts are laid out on their own: a long document's on several threads, each
    // with a paginator of its own, the text cache shared as the shaper's threads share it.
    constexpr size_t parallel_from = 64;
    threads = threads_for(pages.size(), pages.size() >= parallel_from ? threads : 1);
    std::vector<std::optional<Paginator>> paginators(threads);
    std::optional<TextCache::Sharing> sharing;
    if (threads > 1)
        sharing.emplace(slot, threads, std::span<uint64_t const> {});
    std::atomic<bool> failed { false };
    for_each_index_in_parallel(pages.size(), threads, [&](size_t i, size_t thread) {
        auto const& page = pages[i];
        if (page.inserted || failed.load(std::memory_order_relaxed))
            return;
        std::optional<TextCache::Sharing::Joined> joined;
        if (sharing)
            joined.emplace(*sharing, thread);
        auto& paginator = paginators[thread];
        if (!paginator)
            paginator.emplace(slot, settings);
        auto const s = static_cast<size_t>(page.section_index);
        if (!paginator->relay_page_parts(page, starts[i].page_number, shaped.sections[s], shaped.framed.sections[s], parts[i]))
            failed.store(true, std::memory_order_relaxed);
    });
    if (sharing)
        sharing->apply(slot);
    if (failed.load())
        return false;
    // The bodies and notes go over to the new pages, moved when nothing else holds a page; a
    // reader holding an old one keeps it.
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].inserted)
            continue;
        PaginatedPage page = pages.take_or_clone(i);
        page.header = std::move(parts[i].header);
        page.footer = std::move(parts[i].footer);
        lower_footer(page.footer, page.lengthened);
        pages.replace(i, std::move(page));
    }
    return true;
}

bool Paginator::relay_page_parts(PaginatedPage const& page, uint64_t number, ShapedSection const& section, FramedSection const& framed, PaginatedPage& parts)
{
    // As `PageCursor::open_page` leaves the cursor and the page.
    m_cursor.page_number = number;
    m_cursor.cursor_y = m_cursor.body_top = section.content_rect.min_y;
    m_cursor.body_bottom = m_cursor.page_bottom = section.content_rect.max_y;
    parts.content_rect = section.content_rect;
    parts.page_rect = section.page_rect;
    parts.section_index = section.section_index;
    SectionPage const place = page.section_first ? SectionPage::First : SectionPage::Later;
    if (auto const* blocks = header_footer_for_page(framed, docx::HeaderFooterSide::Header, number, place, m_settings.even_and_odd_headers); blocks && !blocks->empty())
        lay_out_header(parts, section, *blocks);
    if (auto const* blocks = header_footer_for_page(framed, docx::HeaderFooterSide::Footer, number, place, m_settings.even_and_odd_headers); blocks && !blocks->empty())
        lay_out_footer(parts, section, *blocks);
    // The page as opened, before comment boxes lengthened it (by steps, so to a rounding).
    auto same_foot = [&](float now, float lengthened) { return std::abs(now + page.lengthened - lengthened) < 0.01f; };
    Rect const& before = page.content_rect;
    Rect const& now = parts.content_rect;
    return parts.page_rect.min_y == page.page_rect.min_y && same_foot(parts.page_rect.max_y, page.page_rect.max_y) && now.min_x == before.min_x
        && now.max_x == before.max_x && now.min_y == before.min_y && same_foot(now.max_y, before.max_y) && parts.exclusions.empty() && parts.wraps.empty();
}

void Paginator::watch_for_pages_of(PageReuse& previous, size_t restart)
{
    m_previous = &previous;
    std::optional<size_t> first_match;
    for (size_t j = restart + 1; j < previous.starts.size(); ++j) {
        if (previous.starts[j].resumable)
            m_previous_by_node.emplace(std::pair { previous.starts[j].node, previous.starts[j].item }, j);
        if (!first_match && may_take_over(previous, previous.starts[j]))
            first_match = j;
    }
    // The pages from the restart up to the first that a page laid out now may start as are
    // laid out anew whatever the flow meets: they go now, before the new ones are made.
    size_t const kept_from = std::min(first_match.value_or(previous.pages.size()), previous.pages.size());
    for (size_t j = restart; j < kept_from; ++j) {
        previous.pages.take(j);
        if (j < previous.rendered.size())
            previous.rendered[j].reset();
    }
}

Pagination Paginator::take_over(PageReuse& previous, size_t restart, std::vector<PaginatedPage> laid_out)
{
    Pagination pagination;
    size_t const tail = m_match ? previous.pages.size() - m_match->second : 0;
    pagination.pages.reserve(restart + laid_out.size() + tail);
    for (size_t j = 0; j < restart; ++j) {
        pagination.pages.push_back(previous.pages.take(j));
        pagination.reused_from.push_back(static_cast<int64_t>(j));
    }
    for (auto& page : laid_out) {
        pagination.pages.push_back(std::move(page));
        pagination.reused_from.push_back(-1);
    }
    if (m_match) {
        m_starts.reserve(m_starts.size() + (previous.pages.size() - std::min(m_match->second, previous.pages.size())));
        for (size_t j = m_match->second; j < previous.pages.size(); ++j) {
            // A page's dormant paragraphs count their nodes from its first, which moved.
            if (previous.pages[j].dormant > 0)
                previous.pages.in_place(j).first_node += static_cast<uint64_t>(previous.delta);
            pagination.pages.push_back(previous.pages.take(j));
            pagination.reused_from.push_back(static_cast<int64_t>(j));
            m_starts.push_back(previous.starts[j]);
            m_starts.back().node += static_cast<uint64_t>(previous.delta);
            m_starts.back().looked_ahead_to += static_cast<uint64_t>(previous.delta);
            if (m_starts.back().long_chain_end)
                *m_starts.back().long_chain_end += static_cast<uint64_t>(previous.delta);
        }
    }
    // Kept with the pages until the next pagination: as long as they are.
    m_starts.shrink_to_fit();
    pagination.starts = std::move(m_starts);
    pagination.rendered_before = std::move(previous.rendered);
    return pagination;
}

Pagination Paginator::resume(std::vector<ShapedSection> const& sections, std::vector<FramedSection> const& framed, PageReuse& previous, size_t restart)
{
    watch_for_pages_of(previous, restart);
    PageStart const start = previous.starts[restart];
    m_starts.assign(previous.starts.begin(), previous.starts.begin() + static_cast<std::ptrdiff_t>(restart));
    m_cursor.page_number = start.page_number - 1;
    m_looked_ahead = start.looked_ahead_to;
    m_looked_ahead_end = start.looked_ahead_end;
    m_long_chain_end = start.long_chain_end;

    size_t const count = std::min(sections.size(), framed.size());
    uint64_t first_node = 0;
    for (size_t s = 0; s < start.section && s < count; ++s)
        first_node += sections[s].body.size();
    // The sections before the page's own lay out no page here: their shells stay empty.
    std::vector<ShapedSection> shells(std::min<size_t>(start.section, count));
    shells.reserve(count);
    for (size_t s = shells.size(); s < count; ++s)
        shells.push_back(sections[s].clone_without_body());
    gather_pending_endnotes(sections, shells, start);

    for (size_t s = start.section; s < count && !m_match; ++s) {
        ShapedSection& section = shells[s];
        FramedSection const& framed_section = framed[s];
        auto const& body = sections[s].body;
        size_t i = 0;
        m_section_i = s;
        if (s == start.section) {
            i = start.node - first_node;
            m_node = start.node;
            m_placed_before_node = m_cursor.placed;
            m_node_item = start.item;
            m_framed_block = nullptr;
            m_node_split_clean = true;
            m_node_carried = start.carried;
            m_node_row_cut = start.row_cut;
            m_node_space_before = start.space_before;
            m_section_first_page = start.section_first;
            if ((start.item > 0 || start.row_cut) && body[i].as_container()) {
                // The page starts with the rows of a table after those earlier pages took, or
                // inside a row, with what goes on of its cells.
                m_cursor.new_page(section, framed_section, start.opened_by_flow ? PageOpening::Flow : PageOpening::Asked);
                m_section_first_page = false;
                TableTail tail;
                auto rest = table_rest(*body[i].as_container(), start.item, tail, start.carried.get(), start.row_cut.get());
                flow_container(section, framed_section, std::move(rest), tail);
                ++i;
            } else if (start.item > 0) {
                // The page starts with the rest of a paragraph that earlier pages split.
                // Only the items from there on are copied: the paragraph may have many pages.
                auto const& whole = *body[i].as_paragraph();
                ShapedParagraph rest = whole.clone_properties();
                auto const left = start.item < whole.items.size() ? std::span(whole.items).subspan(start.item) : std::span<LayoutNode const>();
                // A long rest is lent a window at a time.
                bool const lent = left.size() > LineFeed::long_paragraph_items;
                if (!lent) {
                    rest.items.reserve(left.size());
                    for (auto const& item : left)
                        rest.items.push_back(item.clone());
                }
                m_cursor.new_page(section, framed_section, start.opened_by_flow ? PageOpening::Flow : PageOpening::Asked);
                m_section_first_page = false;
                if (!left.empty()) {
                    rest.space_before = 0;
                    flow_lines(section, framed_section, std::move(rest), lent ? left : std::span<LayoutNode const>());
                }
                ++i;
            } else {
                m_cursor.new_page(section, framed_section, start.opened_by_flow ? PageOpening::Flow : PageOpening::Asked);
                m_section_first_page = false;
            }
        } else {
            m_node = first_node;
            m_placed_before_node = m_cursor.placed;
            m_node_item = 0;
            m_node_split_clean = true;
            m_node_carried.reset();
            m_node_row_cut.reset();
            auto const* first_paragraph = body.empty() ? nullptr : readable(body.front(), framed_section, 0).as_paragraph();
            m_node_space_before = first_paragraph ? section_start_space(*first_paragraph) : 0.0f;
            m_section_first_page = true;
            if (section.starts_new_page)
                open_section_page(section, framed_section, section.start_parity);
            else
                continue_on_page(section);
            m_section_first_page = false;
            note_columns_start(section);
        }
        for (; i < body.size() && !m_match; ++i) {
            // Only the node the page starts with is read here: a dormant one is woken for it.
            LayoutNode const* original = first_node + i == start.node ? &readable(body[i], framed_section, i) : nullptr;
            if (!original || !original->as_paragraph()) {
                flow_copy(section, framed_section, body[i], first_node, i, std::span(body).subspan(i + 1));
                continue;
            }
            LayoutNode node;
            bool const lent = flowed_copy(*original, node);
            node.as_paragraph()->space_before = start.space_before;
            flow_node(section, framed_section, std::move(node), first_node, i, std::span(body).subspan(i + 1), lent ? original : nullptr);
            forget_woken(body[i]);
        }
        if (!m_match && section.columns.size() > 1 && s + 1 < count && !sections[s + 1].starts_new_page)
            balance_columns(section, framed_section, body, first_node);
        first_node += body.size();
        m_woken.clear();
        m_flow_framed = nullptr;
        if (m_match)
            break;
        for (auto& note : section.endnotes)
            m_pending_endnotes.push_back(std::move(note));
        section.endnotes.clear();
        if (m_settings.endnotes_at_section_end)
            place_endnotes(section, framed_section);
    }
    if (!m_match && count > 0)
        place_endnotes(shells[count - 1], framed[count - 1]);
    if (!m_match)
        m_cursor.rule_columns();
    if (m_match) {
        m_cursor.pages.resize(m_match->first);
        m_starts.resize(restart + m_match->first);
    }
    gather_footnotes(shells);
    return take_over(previous, restart, std::move(m_cursor.pages));
}

void Paginator::gather_pending_endnotes(std::vector<ShapedSection> const& sections, std::vector<ShapedSection>& shells, PageStart const& start)
{
    auto add = [](LayoutNode const& node, std::vector<ShapedNote>& into) {
        // Remembered per node: most hold no note, and their lines need no walk.
        if (!node.holds_notes())
            return;
        node.for_each_line([&](ShapedLine const& line) {
            for (auto const& note : line.endnotes())
                into.push_back(note.clone());
        });
    };
    // The nodes before the page are those the pagination that recorded its start placed: when
    // none of them took an endnote, there is nothing to gather.
    if (!start.endnotes_before)
        return;
    size_t const gathered_before = m_pending_endnotes.size() + (start.section < shells.size() ? shells[start.section].endnotes.size() : 0);
    uint64_t first_node = 0;
    for (size_t s = 0; s <= start.section && s < sections.size() && s < shells.size(); ++s) {
        auto const& body = sections[s].body;
        if (s < start.section) {
            if (!m_settings.endnotes_at_section_end) {
                for (auto const& node : body)
                    add(node, m_pending_endnotes);
            }
            first_node += body.size();
            continue;
        }
        uint64_t const end = std::min<uint64_t>(start.node - first_node, body.size());
        for (uint64_t i = 0; i < end; ++i)
            add(body[i], shells[s].endnotes);
        // The lines of a split paragraph that earlier pages took.
        if (start.item > 0 && end < body.size()) {
            if (auto const* paragraph = body[end].as_paragraph()) {
                for (uint64_t k = 0; k < start.item && k < paragraph->items.size(); ++k)
                    add(paragraph->items[k], shells[s].endnotes);
            } else if (auto const* table = body[end].as_container()) {
                for (uint64_t k = 0; k < start.item && k < table->children.size(); ++k)
                    add(table->children[k], shells[s].endnotes);
            }
        }
    }
    size_t const gathered_after = m_pending_endnotes.size() + (start.section < shells.size() ? shells[start.section].endnotes.size() : 0);
    m_cursor.endnotes_taken += gathered_after - gathered_before;
}

void Paginator::open_section_page(ShapedSection const& section, FramedSection const& framed, PageParity parity)
{
    // The page after the last one gets the number pages + 1; a blank page goes in first when
    // that number has the wrong parity.
    uint64_t const next = m_cursor.page_number + 1;
    bool const wrong = (parity == PageParity::Even && next % 2 == 1) || (parity == PageParity::Odd && next % 2 == 0);
    if (wrong) {
        m_blank_page = true;
        m_cursor.new_page(section, framed);
        m_blank_page = false;
    }
    m_cursor.new_page(section, framed);
}

void Paginator::open_page(ShapedSection const& section, FramedSection const& framed)
{
    record_start(section);
    m_cursor.rule_columns();
    m_cursor.open_page(section);
    PaginatedPage& page = m_cursor.pages.back();
    if (m_blank_page) {
        page.inserted = true;
        return;
    }
    page.section_first = m_section_first_page;
    SectionPage const place = m_section_first_page ? SectionPage::First : SectionPage::Later;
    auto shown = [&](docx::HeaderFooterSide side) {
        return header_footer_for_page(framed, side, m_cursor.page_number, place, m_settings.even_and_odd_headers);
    };
    if (auto const* blocks = shown(docx::HeaderFooterSide::Header); blocks && !blocks->empty())
        lay_out_header(page, section, *blocks);
    if (auto const* blocks = shown(docx::HeaderFooterSide::Footer); blocks && !blocks->empty())
        lay_out_footer(page, section, *blocks);
    // What a header or footer took is no body content of the page.
    m_cursor.body_top = m_cursor.cursor_y;
    m_cursor.columns_top = m_cursor.cursor_y;
    note_columns_start(section);
}

void Paginator::move_on(ShapedSection const& section, FramedSection const& framed, bool page_break, PageOpening opening)
{
    if (m_balancing) {
        // A trial that needs more room than its columns fails; the flow goes on past them so
        // that it still ends.
        if (page_break || !m_cursor.has_next_column())
            m_balance_overflow = true;
        m_cursor.next_column();
        return;
    }
    if (!page_break && m_cursor.has_next_column()) {
        m_cursor.next_column();
        return;
    }
    m_cursor.new_page(section, framed, opening);
}

void Paginator::pass_exclusions(float height)
{
    if (m_cursor.pages.empty())
        return;
    auto const& exclusions = m_cursor.pages.back().exclusions;
    if (exclusions.empty() || m_cursor.column >= m_cursor.columns.size())
        return;
    auto const [left, right] = m_cursor.columns[m_cursor.column];
    // Each pass moves the cursor down past one drawing; a handful of them at most.
    for (size_t pass = 0; pass <= exclusions.size(); ++pass) {
        bool moved = false;
        for (auto const& area : exclusions) {
            bool const beside = area.max_x <= left || area.min_x >= right;
            if (!beside && area.min_y < m_cursor.cursor_y + std::max(height, 1.0f) && area.max_y > m_cursor.cursor_y) {
                m_cursor.cursor_y = area.max_y;
                moved = true;
            }
        }
        if (!moved)
            return;
    }
}

void Paginator::continue_on_page(ShapedSection const& section)
{
    m_cursor.rule_columns();
    float const top = m_cursor.columns_bottom();
    m_cursor.start_columns(section, top);
    m_cursor.cursor_y = top;
    // Below the columns the page is as long as its longest column made it.
    float const lengthened = m_cursor.pages_lengthened();
    m_cursor.body_bottom += lengthened - m_cursor.column_lengthened;
    m_cursor.column_lengthened = lengthened;
}

void Paginator::note_columns_start(ShapedSection const& section)
{
    if (m_balancing || m_cursor.pages.empty())
        return;
    ColumnsStart& start = m_columns_start;
    bool const whole = m_cursor.placed == m_placed_before_node && m_node_item == 0;
    start.valid = true;
    // A page part that starts under merged cells is flowed again from before it.
    start.resumable = !m_placing_notes && (whole || (m_node_item > 0 && m_node_split_clean && !m_node_carried && !m_node_row_cut));
    start.page = m_cursor.pages.size() - 1;
    start.body_size = m_cursor.pages.back().body.size();
    start.node = m_node;
    start.item = whole ? 0 : m_node_item;
    start.space_before = whole ? m_node_space_before : 0.0f;
    start.cursor_y = m_cursor.cursor_y;
    start.body_top = m_cursor.body_top;
    start.body_bottom = m_cursor.body_bottom;
    start.page_bottom = m_cursor.page_bottom;
    start.column_lengthened = m_cursor.column_lengthened;
    start.lengthened = m_cursor.pages.back().lengthened;
    start.separator_placed = m_cursor.separator_placed;
    start.break_pending = m_cursor.break_pending;
    start.placed = m_cursor.placed;
    start.content_rect = m_cursor.pages.back().content_rect;
    start.page_rect = m_cursor.pages.back().page_rect;
    start.endnotes = section.endnotes.size();
    start.exclusions = m_cursor.pages.back().exclusions.size();
    start.wraps = m_cursor.pages.back().wraps.size();
}

bool Paginator::flow_balanced(ShapedSection& section, FramedSection const& framed, std::vector<LayoutNode> const& pristine, uint64_t first_node, float height)
{
    ColumnsStart const& start = m_columns_start;
    PaginatedPage& page = m_cursor.pages.back();
    page.body.resize(start.body_size);
    page.exclusions.resize(start.exclusions);
    page.wraps.resize(start.wraps);
    page.content_rect = start.content_rect;
    page.page_rect = start.page_rect;
    page.lengthened = start.lengthened;
    section.endnotes.resize(start.endnotes);
    m_cursor.cursor_y = start.cursor_y;
    m_cursor.body_top = start.body_top;
    m_cursor.page_bottom = start.page_bottom;
    m_cursor.column_lengthened = start.column_lengthened;
    m_cursor.separator_placed = start.separator_placed;
    m_cursor.break_pending = start.break_pending;
    m_cursor.placed = start.placed;
    m_cursor.column = 0;
    m_cursor.column_bottoms.clear();
    float const bottom = std::min(start.body_bottom, m_cursor.columns_top + height);
    m_cursor.body_bottom = bottom;

    m_balancing = true;
    m_balance_overflow = false;
    uint64_t const first = start.node - first_node;
    for (uint64_t i = first; i < pristine.size(); ++i) {
        LayoutNode node = readable(pristine[i], framed, i).clone();
        forget_woken(pristine[i]);
        if (i == first && start.item > 0) {
            // The page part starts with the rest of a paragraph split before it.
            m_node = start.node;
            m_placed_before_node = m_cursor.placed;
            m_node_item = start.item;
            m_framed_block = nullptr;
            auto* paragraph = node.as_paragraph();
            auto rest = paragraph ? paragraph->split(ParagraphSplit { SplitResult::Overflow, 0, 0, start.item }) : std::nullopt;
            if (rest) {
                rest->space_before = 0;
                flow_lines(section, framed, std::move(*rest));
            }
            continue;
        }
        if (i == first) {
            if (auto* paragraph = node.as_paragraph())
                paragraph->space_before = start.space_before;
        }
        flow_node(section, framed, std::move(node), first_node, i, std::span(pristine).subspan(i + 1));
    }
    m_balancing = false;
    // The footnotes placed moved the foot up; the page's own foot is kept otherwise.
    m_cursor.body_bottom = start.body_bottom - (bottom - m_cursor.body_bottom);
    return !m_balance_overflow;
}

void Paginator::balance_columns(ShapedSection& section, FramedSection const& framed, std::vector<LayoutNode> const& pristine, uint64_t first_node)
{
    ColumnsStart const start = m_columns_start;
    size_t const columns = m_cursor.columns.size();
    if (!start.valid || !start.resumable || columns < 2 || start.page + 1 != m_cursor.pages.size() || start.node < first_node
        || start.node - first_node >= pristine.size())
        return;
    // The columns as the flow filled them: all of their content in one column's height at
    // most, and at least its share of each.
    float total = 0;
    for (float bottom : m_cursor.column_bottoms)
        total += bottom - m_cursor.columns_top;
    total += m_cursor.cursor_y - m_cursor.columns_top;
    float low = std::max(0.0f, total / static_cast<float>(columns));
    float high = start.body_bottom - m_cursor.columns_top;
    if (!(high > low))
        return;
    if (!flow_balanced(section, framed, pristine, first_node, high)) {
        flow_balanced(section, framed, pristine, first_node, high);
        return;
    }
    // The shortest height that holds everything, to a fifth of a point.
    for (int step = 0; step < 12 && high - low > 0.25f; ++step) {
        float const middle = (low + high) * 0.5f;
        if (flow_balanced(section, framed, pristine, first_node, middle))
            high = middle;
        else
            low = middle;
    }
    flow_balanced(section, framed, pristine, first_node, high);
}

std::optional<LayoutNode> Paginator::shape_header_block(FramedBlock const& block, ShapedSection const& section)
{
    // Text and pictures of a header come inside paragraphs; loose ones are passed over.
    if (block.kind == FramedBlockKind::Run || block.kind == FramedBlockKind::Image)
        return std::nullopt;
    return m_shaper.shape_block(block, ShapeOptions { section.section_index, PageNumbers::Substituted, m_cursor.page_number });
}

void Paginator::lay_out_header(PaginatedPage& page, ShapedSection const& section, std::vector<FramedBlock> const& blocks)
{
    float available = page.content_rect.min_y - (section.header_distance + page.page_rect.min_y);
    float const limit = (page.content_rect.max_y - page.content_rect.min_y) * 0.5f + section.header_distance;
    float y = section.header_distance;
    // No room is kept for every block: a long header shows what half a page holds of it.
    std::vector<LayoutNode> nodes;
    for (auto const& block : blocks) {
        if (page.content_rect.min_y >= limit)
            break;
        auto node = shape_header_block(block, section);
        if (!node)
            continue;
        node->arrange();
        node->translate_y(y);
        node->anchor_floats(page, y);
        float const height = finite_or_zero(node->height());
        y += height;
        available -= height;
        nodes.push_back(std::move(*node));
        if (available < 0 && !section.top_fixed) {
            m_cursor.cursor_y -= available;
            page.content_rect.min_y -= available;
            available = 0;
        }
    }
    page.header = std::move(nodes);
}

void Paginator::lay_out_footer(PaginatedPage& page, ShapedSection const& section, std::vector<FramedBlock> const& blocks)
{
    float const bottom = page.page_rect.max_y - section.footer_distance;
    float available = bottom - page.content_rect.max_y;
    float const limit = std::max(page.content_rect.min_y + 24, (page.content_rect.min_y + page.content_rect.max_y) * 0.5f);
    float y = bottom;
    std::vector<LayoutNode> nodes;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        if (m_cursor.body_bottom <= limit)
            break;
        auto node = shape_header_block(*block, section);
        if (!node)
            continue;
        node->arrange();
        float const height = finite_or_zero(node->height());
        y -= height;
        node->translate_y(y);
        node->anchor_floats(page, y);
        available -= height;
        nodes.push_back(std::move(*node));
        if (available < 0 && !section.bottom_fixed) {
            m_cursor.body_bottom += available;
            page.content_rect.max_y += available;
            available = 0;
        }
    }
    std::reverse(nodes.begin(), nodes.end());
    page.footer = std::move(nodes);
}

void Paginator::handle_node(ShapedSection& section, FramedSection const& framed, LayoutNode node, std::span<LayoutNode const> following, LayoutNode const* original)
{
    LayoutNode const& measured = original ? *original : node;
    if (m_cursor.pages.empty())
        m_cursor.new_page(section, framed);
    if (m_cursor.break_pending && measured.height() > 0) {
        bool const page_break = !m_column_break;
        m_cursor.break_pending = false;
        m_column_break = false;
        move_on(section, framed, page_break, PageOpening::Asked);
    }
    if (chain_moves_on(measured, following))
        move_on(section, framed);
    switch (node.kind()) {
    case LayoutNodeKind::Paragraph:
        flow_paragraph(section, framed, std::move(*node.as_paragraph()));
        return;
    case LayoutNodeKind::Container:
        if (!original && is_flow_group(*node.as_container())) {
            flow_group(section, framed, std::move(*node.as_container()));
            return;
        }
        flow_container(section, framed, std::move(*node.as_container()), original ? TableTail { original->as_container(), 0 } : TableTail {});
        return;
    case LayoutNodeKind::Empty:
        m_cursor.place_node(section, framed, std::move(node));
        return;
    case LayoutNodeKind::Image: {
        // A picture standing alone flows as one line would.
        float const height = finite_or_zero(node.height());
        if (m_cursor.has_body_content() && m_cursor.cursor_y + height > m_cursor.body_bottom)
            move_on(section, framed);
        float const top = node.bounds().min_y;
        node.translate_y(m_cursor.cursor_y - finite_or_zero(top));
        m_cursor.cursor_y += height;
        m_cursor.place_node(section, framed, std::move(node));
        return;
    }
    case LayoutNodeKind::Line:
    case LayoutNodeKind::Comment:
    case LayoutNodeKind::Placed:
    // Woken as it comes into flow (`flow_node`).
    case LayoutNodeKind::Dormant:
        // The shaper gives the body none of these.
        return;
    }
}

void Paginator::flow_group(ShapedSection& section, FramedSection const& framed, ShapedContainer group)
{
    auto const* first = first_group_paragraph(group);
    if (first && first->page_break_before() && !m_cursor.pages.back().body.empty())
        move_on(section, framed, true, PageOpening::Asked);
    while (true) {
        bool column = false;
        auto rest = split_after_break(group, column);
        flow_container(section, framed, std::move(group));
        if (!rest || m_match)
            return;
        m_cursor.break_pending = true;
        m_column_break = column;
        if (rest->children.empty())
            return;
        group = std::move(*rest);
        if (group.height() > 0) {
            m_cursor.break_pending = false;
            m_column_break = false;
            move_on(section, framed, !column, PageOpening::Asked);
            if (m_match)
                return;
        }
    }
}

bool Paginator::chain_moves_on(LayoutNode const& node, std::span<LayoutNode const> following)
{
    // The rest of a chain longer than a page flows as it comes.
    if (!m_cursor.has_body_content() || !keeps_with_next(node) || (m_long_chain_end && m_node <= *m_long_chain_end))
        return false;
    float const room = m_cursor.body_bottom - m_cursor.cursor_y;
    // What an empty page of the section holds; the chain's first space before is dropped there.
    float const page = m_cursor.page_body_height();
    ShapedParagraph const* previous = last_body_paragraph(m_cursor.pages.back().body);
    float needed = 0;
    float first_before = 0;
    size_t members = 0;
    // The children of the last member measured: all, or a table's rows up to the first that
    // does not keep with the next.
    uint64_t measured_end = std::numeric_limits<uint64_t>::max();
    for (; members <= following.size() && members < max_chain_nodes; ++members) {
        LayoutNode const& member = members == 0 ? node : m_flow_framed ? readable(following[members - 1], *m_flow_framed, m_node - m_flow_first_node + members) : following[members - 1];
        bool keeps = false;
        measured_end = std::numeric_limits<uint64_t>::max();
        if (auto const* paragraph = member.as_paragraph()) {
            // A page break before the next ends the chain where it stands.
            if (members > 0 && paragraph->page_break_before())
                break;
            float const before = previous ? added_before(*previous, *paragraph) : paragraph->space_before;
            if (members == 0)
                first_before = before;
            keeps = paragraph->keep_next();
            needed += before + (keeps ? paragraph->height() - paragraph->space_before - paragraph->space_after() : least_lines_height(*paragraph));
            if (keeps)
                needed += paragraph->space_after();
            previous = paragraph;
        } else if (auto const* container = member.as_container()) {
            // The rows up to the first that does not keep with the next, or the whole table.
            keeps = true;
            float rows = container->margin_top;
            // Past the row where the rows summed outgrow a page the chain is longer than a page
            // whatever the rows below hold.
            std::optional<size_t> outgrown;
            for (size_t r = 0; r < container->children.size(); ++r) {
                auto const& row = container->children[r];
                rows += finite_or_zero(row.height());
                if (!outgrown && needed + rows - first_before > page)
                    outgrown = r;
                if (is_row(row) && !row_keeps_with_next(row)) {
                    keeps = false;
                    measured_end = r + 1;
                    break;
                }
            }
            if (outgrown && !keeps)
                measured_end = std::min<uint64_t>(measured_end, *outgrown + 1);
            needed += keeps ? finite_or_zero(member.height()) : rows;
            previous = nullptr;
        } else {
            // Nodes without height stand in the chain without ending it.
            float const height = finite_or_zero(member.height());
            keeps = height == 0;
            needed += height;
        }
        if (needed - first_before > page)
            break;
        if (!keeps)
            break;
    }
    // The loop ends on the member it measured last, or past the last one.
    uint64_t const reached = m_node + members;
    bool const ended_on_member = members <= following.size() && members < max_chain_nodes;
    uint64_t const end = ended_on_member ? measured_end : std::numeric_limits<uint64_t>::max();
    if (reached > m_looked_ahead || (reached == m_looked_ahead && end > m_looked_ahead_end)) {
        m_looked_ahead = reached;
        m_looked_ahead_end = end;
    }
    if (needed - first_before > page) {
        m_long_chain_end = m_node + members;
        return false;
    }
    return needed > room;
}

void Paginator::collapse_spacing(ShapedParagraph& paragraph)
{
    auto& body = m_cursor.pages.back().body;
    size_t const boxes = comment_boxes_at_end(body);
    if (body.size() == boxes)
        return;
    auto& previous_node = body[body.size() - boxes - 1];
    ShapedParagraph const* seen = body_paragraph_of(previous_node);
    if (!seen)
        return;
    bool const same = same_style(*seen, paragraph);
    bool const dropped = auto_spacing_dropped(*seen, paragraph);
    float const previous_after = dropped && seen->auto_after() ? 0.0f : seen->space_after();
    // Paragraphs of the same borders share one box: the line between them replaces the
    // upper one's bottom line and the lower one's top line.
    bool const joins = seen->borders() && paragraph.borders() && *seen->borders() == *paragraph.borders() && !seen->joined_below;
    bool const lifts = (seen->contextual_spacing() && same) || (dropped && seen->auto_after());
    // A placed paragraph this one changes becomes the page's own.
    if (joins || lifts) {
        previous_node.own();
        if (auto* previous = previous_node.as_paragraph()) {
            // The cursor moves up with the boxes that follow the paragraph.
            auto lift = [&](float dy) {
                m_cursor.cursor_y -= dy;
                for (size_t i = body.size() - boxes; i < body.size(); ++i)
                    body[i].translate_y(-dy);
            };
            if (joins) {
                float const between = paragraph.borders()->between_room();
                lift(previous->border_below() - between);
                previous->set_border_room(previous->border_above(), between);
                previous->joined_below = true;
                paragraph.set_border_room(0, paragraph.border_below());
                paragraph.joined_above = true;
            }
            if (lifts) {
                lift(previous->space_after());
                previous->set_space_after(0);
            }
        }
    }
    paragraph.space_before = std::max(0.0f, paragraph.space_before - previous_after);
    if ((paragraph.contextual_spacing() && same) || (dropped && paragraph.auto_before()))
        paragraph.space_before = 0;
}

ParagraphSplit Paginator::fit_lines(ShapedSection const& section, ShapedParagraph const& paragraph, bool& breaks)
{
    return fit_lines(section, paragraph, paragraph.items, breaks);
}

ParagraphSplit Paginator::fit_lines(ShapedSection const& section, ShapedParagraph const& paragraph, std::span<LayoutNode const> items, bool& breaks)
{
    breaks = false;
    float available = m_cursor.body_bottom - m_cursor.cursor_y - paragraph.space_before - paragraph.border_above();
    bool const empty_page = !m_cursor.has_body_content();
    bool reserved = m_cursor.separator_placed;
    float const separator = separator_height(section);
    for (size_t i = 0; i < items.size(); ++i) {
        auto const* line = items[i].as_line();
        if (!line) {
            available -= finite_or_zero(items[i].height());
            continue;
        }
        if (line->closes_segment) {
            breaks = true;
            m_column_break = line->breaks_column;
            return ParagraphSplit { SplitResult::Overflow, 0, 0, i + 1 };
        }
        available -= line->row_height();
        // The bottom line goes with the last line.
        if (i + 1 == items.size())
            available -= paragraph.border_below();
        bool const counts_separator = !line->footnotes().empty() && section.footnote_separator && !reserved;
        if (counts_separator)
            available -= separator;
        for (size_t n = 0; n < line->footnotes().size(); ++n) {
            float const height = line->footnotes()[n].area_height();
            if (empty_page && height > available)
                return ParagraphSplit { SplitResult::NoteTooTall, n, available, i };
            available -= height;
        }
        // Proportional spacing below the page's last line may run past the foot of the body
        // (the extra is not negative while the line's height is not: it is read from the
        // line's text only when the line itself does not fit).
        if ((available < 0 || line->row_height() < 0) && available + line->spacing_extra() < 0)
            return ParagraphSplit { SplitResult::Overflow, 0, 0, i };
        if (counts_separator) {
            m_cursor.body_bottom -= separator;
            m_cursor.separator_placed = reserved = true;
        }
    }
    return ParagraphSplit { SplitResult::Overflow, 0, 0, items.size() };
}

void Paginator::flow_paragraph(ShapedSection& section, FramedSection const& framed, ShapedParagraph paragraph)
{
    auto lent = std::exchange(m_lent_items, {});
    LayoutNode const* const lent_from = std::exchange(m_lent_from, nullptr);
    std::span<LayoutNode const> const items = lent.empty() ? std::span<LayoutNode const>(paragraph.items) : lent;
    if (paragraph.page_break_before() && !m_cursor.pages.back().body.empty())
        move_on(section, framed, true, PageOpening::Asked);
    collapse_spacing(paragraph);
    // Its text starts below the drawings at its top that text goes above and below only.
    float room = 0;
    for (auto const& item : items)
        room = std::max(room, float_room(item));
    paragraph.space_before = std::max(paragraph.space_before, room);
    pass_exclusions(items.empty() ? 0.0f : items.front().height());
    if (m_cursor.placed == m_placed_before_node)
        m_node_space_before = paragraph.space_before;
    // Lines laid out again beside drawings are the paragraph's own.
    if (!lent.empty() && may_wrap(paragraph, lent)) {
        paragraph.items.reserve(lent.size());
        for (auto const& item : lent)
            paragraph.items.push_back(item.clone());
        lent = {};
    }
    if (lent_from && !lent.empty()) {
        if (place_as_shaped(section, framed, paragraph, *lent_from))
            return;
        // Split, moved on or changed: the lines are the paragraph's own.
        paragraph.items = clone_nodes(lent);
        lent = {};
    }
    wrap_beside_drawings(section, paragraph);
    flow_lines(section, framed, std::move(paragraph), lent);
}

bool Paginator::place_as_shaped(ShapedSection& section, FramedSection const& framed, ShapedParagraph& paragraph, LayoutNode const& original)
{
    // As `flow_lines` places a paragraph that fits whole, and `PageCursor::place_arranged`
    // a paragraph of such lines.
    auto const& shaped = *original.as_paragraph();
    if (m_cursor.pages.empty() || m_cursor.column_shift() != 0 || shaped.section_index() != section.section_index)
        return false;
    if (m_cursor.drops_space_before())
        paragraph.space_before = 0;
    bool breaks = false;
    ParagraphSplit const at = fit_lines(section, paragraph, shaped.items, breaks);
    float top = 0;
    if (breaks || at.result != SplitResult::Overflow || at.index < shaped.items.size() || !places_as_shaped(paragraph, shaped, m_cursor.cursor_y, top))
        return false;
    float const y = m_cursor.cursor_y;
    m_cursor.cursor_y = y + shaped.height_with_space_before(paragraph.space_before);
    m_cursor.place_node(section, framed, LayoutNode(PlacedParagraph { original.shared_paragraph(), top, paragraph.space_before }));
    ++m_placed_as_shaped;
    return true;
}

namespace {

// The room a line between `top` and `bottom` has in [left, right] beside the drawings' bands:
// on the side each drawing lets text go (the wider when it lets both), none when what is left
// is narrower than a drawing it meets wants (nor than `least`). Whether the line fits there.
bool room_beside(std::vector<WrapArea> const& areas, float top, float bottom, float least, float& left, float& right)
{
    for (auto const& area : areas) {
        for (auto const& band : area.bands) {
            if (!(band.min_y < bottom && band.max_y > top) || band.max_x <= left || band.min_x >= right)
                continue;
            least = std::max(least, area.least_room);
            float const before = band.min_x - left;
            float const after = right - band.max_x;
            bool take_left = false;
            switch (area.sides) {
            case 1:
                take_left = true;
                break;
            case 2:
                take_left = false;
                break;
            default:
                take_left = before >= after;
                break;
            }
            if (take_left)
                right = std::min(right, band.min_x);
            else
                left = std::max(left, band.max_x);
        }
    }
    return right - left >= least;
}


}

bool Paginator::may_wrap(ShapedParagraph const& paragraph, std::span<LayoutNode const> items) const
{
    if (m_cursor.pages.empty() || m_node_item != 0 || !m_framed_block || items.empty())
        return false;
    auto const* framed = m_framed_block->as_paragraph();
    if (!framed)
        return false;
    if (m_lines_wrapped || std::abs(m_cursor.column_width_change()) >= 0.01f)
        return true;
    PaginatedPage const& page = m_cursor.pages.back();
    // The page's drawings, and the paragraph's own (most paragraphs hold none).
    std::vector<WrapArea> own;
    for (auto const& item : items)
        item.float_wrap_areas(page, m_cursor.cursor_y, own);
    if (page.wraps.empty() && own.empty())
        return false;
    // A drawing far from the lines (in the header, say) leaves them as shaped. The band looked
    // at runs from the cursor over the whole paragraph, its spacing and borders included: wider
    // than the lines `wrap_beside_drawings` would place.
    float height = paragraph.space_before + paragraph.border_above() + paragraph.border_below() + paragraph.space_after();
    for (auto const& item : items) {
        if (auto const* line = item.as_line(); line && line->row_text)
            height += line->row_height();
    }
    if (!(height >= 0))
        return true;
    float const shift = m_cursor.column_shift();
    float const top = m_cursor.cursor_y;
    return meets_bands(page.wraps, *framed, shift, top, height) || meets_bands(own, *framed, shift, top, height);
}

void Paginator::wrap_beside_drawings(ShapedSection const& section, ShapedParagraph& paragraph)
{
    // Whole body paragraphs only: the rest of a split one goes on below what it went round.
    if (m_cursor.pages.empty() || m_node_item != 0 || !m_framed_block)
        return;
    auto const* framed = m_framed_block->as_paragraph();
    if (!framed || paragraph.items.empty())
        return;
    ShapeOptions const options { section.section_index, PageNumbers::AsFramed, 0 };
    // Lines laid out for another place are laid out as shaped first.
    if (m_lines_wrapped) {
        paragraph.items = m_shaper.shape_paragraph(*framed, options).items;
        paragraph.forget_measures();
        m_lines_wrapped = false;
        m_plan.clear();
        m_plan_width_change = 0;
    }
    PaginatedPage const& page = m_cursor.pages.back();
    std::vector<WrapArea> areas = page.wraps;
    for (auto const& item : paragraph.items)
        item.float_wrap_areas(page, m_cursor.cursor_y, areas);
    // Text is shaped for the first column: in a column of another width its lines are laid out
    // for that one.
    float const width_change = m_cursor.column_width_change();
    if (areas.empty() && std::abs(width_change) < 0.01f)
        return;

    std::vector<float> heights;
    for (auto const& item : paragraph.items) {
        if (auto const* line = item.as_line(); line && line->row_text)
            heights.push_back(line->row_height());
    }
    if (heights.empty())
        return;
    // The text's edges on the page, in the column being filled.
    float const shift = m_cursor.column_shift();
    float const text_left = framed->x0 + framed->format().indent_left + shift;
    float const text_right = framed->x1 - framed->format().indent_right + shift + width_change;
    if (!(text_right > text_left))
        return;
    float const top = m_cursor.cursor_y + paragraph.space_before + paragraph.border_above();
    float total = 0;
    for (float height : heights)
        total += height;
    bool const beside = below_bands(areas, top, top + total, text_left, text_right) != top;
    if (!beside && std::abs(width_change) < 0.01f)
        return;

    // One slot a line, each below the one before: where it meets a drawing, beside it; where
    // the drawing leaves too little room, below it. Past the drawings every line has the whole
    // width, and the last slot says so for the lines after it.
    float const least = 2 * heights.front();
    WrapPlan plan;
    float y = top;
    bool narrowed = std::abs(width_change) >= 0.01f;
    if (!beside)
        plan.push_back(LineSlot { text_left - shift, text_right - shift, 0 });
    size_t const most = heights.size() * 4 + 64;
    while (beside && plan.size() < most) {
        float const height = heights[std::min(plan.size(), heights.size() - 1)];
        float left = text_left;
        float right = text_right;
        float gap = 0;
        for (size_t pass = 0; pass < 64 && !room_beside(areas, y + gap, y + gap + height, least, left, right); ++pass) {
            left = text_left;
            right = text_right;
            float const lower = below_bands(areas, y + gap, y + gap + height, text_left, text_right);
            if (!(lower > y + gap))
                break;
            gap = lower - y;
        }
        bool const whole = left == text_left && right == text_right && gap == 0;
        narrowed = narrowed || !whole;
        plan.push_back(LineSlot { left - shift, right - shift, gap });
        y += gap + height;
        if (whole && plan.size() >= heights.size() && below_bands(areas, y, y + 1e6f, text_left, text_right) == y)
            break;
    }
    if (!narrowed)
        return;
    ShapedParagraph wrapped = m_shaper.shape_paragraph(*framed, options, plan);
    paragraph.items = std::move(wrapped.items);
    paragraph.forget_measures();
    m_lines_wrapped = true;
    m_plan = std::move(plan);
    m_plan_width_change = width_change;
    // A page that starts within these lines cannot be taken up from the paragraph as shaped.
    m_node_split_clean = false;
}

bool Paginator::lay_out_rest_for_column(ShapedSection const& section, ShapedParagraph& rest)
{
    if (!m_framed_block || m_note_cut || m_node_item == 0 || m_cursor.columns.empty() || m_cursor.column >= m_cursor.columns.size())
        return false;
    auto const* framed = m_framed_block->as_paragraph();
    if (!framed)
        return false;
    float const width_change = m_cursor.column_width_change();
    if (std::abs(width_change - m_plan_width_change) < 0.01f)
        return false;
    // The lines earlier columns took, laid out as they were, then the rest at this column's
    // width: the lines before the cut come out as they were, so the rest begins where it did.
    float const text_left = framed->x0 + framed->format().indent_left;
    float const text_right = framed->x1 - framed->format().indent_right;
    ShapeOptions const options { section.section_index, PageNumbers::AsFramed, 0 };
    WrapPlan before = m_plan;
    if (before.empty())
        before.push_back(LineSlot { text_left, text_right, 0 });
    ShapedParagraph const laid = m_shaper.shape_paragraph(*framed, options, before);
    if (laid.items.size() < m_node_item)
        return false;
    size_t lines = 0;
    for (size_t i = 0; i < m_node_item; ++i)
        lines += laid.items[i].as_line() ? 1 : 0;
    WrapPlan plan;
    for (size_t i = 0; i < lines; ++i)
        plan.push_back(before[std::min(i, before.size() - 1)]);
    plan.push_back(LineSlot { text_left, text_right + width_change, 0 });
    ShapedParagraph relaid = m_shaper.shape_paragraph(*framed, options, plan);
    if (relaid.items.size() <= m_node_item)
        return false;
    rest.items.assign(std::make_move_iterator(relaid.items.begin() + static_cast<std::ptrdiff_t>(m_node_item)), std::make_move_iterator(relaid.items.end()));
    rest.forget_measures();
    m_plan = std::move(plan);
    m_plan_width_change = width_change;
    m_lines_wrapped = true;
    m_node_split_clean = false;
    return true;
}

void Paginator::flow_lines(ShapedSection& section, FramedSection const& framed, ShapedParagraph paragraph, std::span<LayoutNode const> lent)
{
    // A long paragraph is fitted a window of lines at a time, so that each page's split moves
    // only what the window holds past it. A window the page takes all of (or all but its last
    // line, which widow control may move) is widened first: the lines fitted are then those
    // the whole paragraph would give.
    LineFeed feed;
    if (lent.empty())
        feed.restart(paragraph);
    else
        feed.restart_from(paragraph, lent);
    while (true) {
        if (m_cursor.drops_space_before())
            paragraph.space_before = 0;
        bool breaks = false;
        ParagraphSplit at = fit_lines(section, paragraph, breaks);
        while (feed.has_more() && at.index + 1 >= paragraph.items.size()) {
            feed.widen(paragraph);
            at = fit_lines(section, paragraph, breaks);
        }
        size_t const count = paragraph.items.size();
        if (at.index >= count && at.result == SplitResult::Overflow) {
            m_cursor.place_paragraph(section, framed, std::move(paragraph));
            if (breaks)
                m_cursor.break_pending = true;
            return;
        }
        bool const empty_page = !m_cursor.has_body_content();
        if (!breaks) {
            if (!empty_page && paragraph.keep_lines())
                at = ParagraphSplit { SplitResult::Overflow, 0, 0, 0 };
            if (paragraph.widow_control() && count > 1 && at.result == SplitResult::Overflow) {
                // Never one line alone at the top of the next page, nor at the foot of this one.
                if (at.index + 1 == count && at.index >= 1 && paragraph.items[at.index - 1].as_line() && !carries_break(paragraph.items[at.index - 1]))
                    --at.index;
                if (at.index == 1 && paragraph.items.front().as_line())
                    at.index = carries_break(paragraph.items.front()) ? 1 : 0;
            }
            // The first line of an empty page always stays: a line taller than the page
            // overflows it rather than move on for ever.
            if (empty_page && at.result == SplitResult::Overflow)
                at.index = std::max<size_t>(at.index, 1);
        }
        if (at.index == 0 && at.result == SplitResult::Overflow) {
            move_on(section, framed);
            // Beside the drawings of where it goes now: a whole paragraph may be laid out
            // again there, from all its lines.
            if (m_node_item == 0 && feed.has_more()) {
                feed.gather(paragraph);
                wrap_beside_drawings(section, paragraph);
                feed.restart(paragraph);
            } else {
                wrap_beside_drawings(section, paragraph);
            }
            continue;
        }
        // The lines kept move the split point on; a note cut between the pages is carried
        // into the next one, which then cannot be taken up from the node alone.
        if (at.result == SplitResult::Overflow) {
            m_node_item += std::min(at.index, count);
        } else {
            m_node_split_clean = false;
            m_note_cut = true;
        }
        auto rest = paragraph.split(at);
        m_cursor.place_paragraph(section, framed, std::move(paragraph));
        if (!rest) {
            if (breaks)
                m_cursor.break_pending = true;
            return;
        }
        paragraph = std::move(*rest);
        paragraph.space_before = 0;
        bool const page_break = breaks && !m_column_break;
        m_column_break = false;
        move_on(section, framed, page_break);
        if (lay_out_rest_for_column(section, paragraph)) {
            // The rest laid out again holds every line left.
            feed.drop();
            feed.restart(paragraph);
        }
    }
}

std::vector<LayoutNode> Paginator::repeated_header(ShapedContainer const& table) const
{
    std::vector<LayoutNode> header;
    if (table.kind != FramedBlockKind::Table)
        return header;
    float height = 0;
    for (auto const& child : table.children) {
        auto const* row = child.as_container();
        if (!row || row->kind != FramedBlockKind::Row)
            continue;
        if (!row->header_row)
            break;
        header.push_back(child.clone());
        header.back().as_container()->repeated = true;
        height += child.height();
    }
    if (header.size() == table.children.size() || !(height < m_cursor.page_body_height() * 0.5f))
        header.clear();
    return header;
}

void Paginator::extend_from_tail(ShapedContainer& container, TableTail& tail, float room)
{
    if (!tail.original || tail.next >= tail.original->children.size())
        return;
    auto const& source = tail.original->children;
    float height = 0;
    for (auto const& child : container.children)
        height += finite_or_zero(child.height());
    bool added = false;
    while (tail.next < source.size() && !(height > room)) {
        size_t const end = std::min(source.size(), tail.next + 8);
        for (; tail.next < end; ++tail.next) {
            container.children.push_back(source[tail.next].clone());
            height += finite_or_zero(container.children.back().height());
        }
        added = true;
    }
    if (added) {
        container.memo = {};
        container.settle_row_spans();
    }
}

ShapedContainer Paginator::table_rest(ShapedContainer const& table, size_t child, TableTail& tail, CarriedRow const* carried, RowCut const* cut) const
{
    ShapedContainer rest = table.clone_properties();
    rest.is_split = false;
    rest.children = repeated_header(table);
    tail = TableTail { &table, std::min(child, table.children.size()) };
    if (cut && tail.next < table.children.size()) {
        // What goes on of the row cut, its cells' sides and fill as the cut left them.
        LayoutNode row = cut->rest_of(table.children[tail.next]);
        if (carried)
            apply_carried(row, *carried);
        rest.children.push_back(std::move(row));
        ++tail.next;
    } else if (carried && tail.next < table.children.size()) {
        // The row under the cut with what the merges above it carried in.
        LayoutNode row = table.children[tail.next].clone();
        apply_carried(row, *carried);
        rest.children.push_back(std::move(row));
        ++tail.next;
    }
    rest.settle_row_spans();
    return rest;
}

void Paginator::flow_container(ShapedSection& section, FramedSection const& framed, ShapedContainer container, TableTail tail)
{
    float const separator = separator_height(section);
    float const infinite = std::numeric_limits<float>::infinity();
    // A table taken up on a later page goes on at the top of the body, as the flow left it.
    if (!tail.original || tail.next == 0)
        pass_exclusions(0);
    ShapedContainer const& source = tail.original ? *tail.original : container;
    // A table's header rows go again at the top of each page it goes on to, while they take
    // no more than half the body: a header that fills the page would leave no room to go on.
    std::vector<LayoutNode> const header = repeated_header(source);
    // A table that a page starts between two whole rows, below every merged cell before them,
    // can be taken up there: the page start names the first of its children on the page.
    bool const cuttable = container.kind == FramedBlockKind::Table;
    std::vector<bool> const free = cuttable ? free_boundaries(source) : std::vector<bool> {};
    size_t const total = source.children.size();
    while (true) {
        // Rows enough for this page and two more: merged cells are settled over those present.
        extend_from_tail(container, tail, (m_cursor.body_bottom - m_cursor.cursor_y) + 2 * m_cursor.page_body_height());
        float available = m_cursor.body_bottom - m_cursor.cursor_y;
        float failing_notes = 0;
        bool fits = true;
        ContainerRowWalk walk(container);
        while (auto const row = walk.next()) {
            float notes = 0;
            float height = 0;
            for (size_t i = row->begin; i < row->end; ++i) {
                auto const& child = container.children[i];
                notes += child.footnotes_height();
                if (child.is_counted())
                    height = std::max(height, finite_or_zero(child.height()));
            }
            bool const counts_separator = notes > 0 && !m_cursor.separator_placed && section.footnote_separator;
            if (counts_separator)
                notes += separator;
            available -= height + notes;
            if (available < 0) {
                fits = false;
                failing_notes = notes;
                break;
            }
            if (counts_separator) {
                m_cursor.body_bottom -= separator;
                m_cursor.separator_placed = true;
            }
        }
        if (fits && tail.original && tail.next < total) {
            extend_from_tail(container, tail, infinite);
            continue;
        }
        if (fits) {
            m_cursor.place_container(section, framed, std::move(container));
            return;
        }
        bool const empty_page = m_cursor.pages.back().body.empty() || !m_cursor.has_body_content();
        size_t const before_split = container.children.size();
        auto rest = container.split(std::max(0.0f, m_cursor.body_bottom - m_cursor.cursor_y - failing_notes), m_cursor.page_body_height());
        if (!rest) {
            if (empty_page) {
                extend_from_tail(container, tail, infinite);
                m_cursor.place_container(section, framed, std::move(container));
                return;
            }
            move_on(section, framed);
            if (m_match)
                return;
            continue;
        }
        LayoutNode kept(std::move(container));
        bool const progress = count_lines(kept) > 0 || rest->children.empty();
        size_t const kept_count = kept.as_container()->children.size();
        size_t const cloned_end = tail.original ? tail.next : total;
        // Cut inside a row (the part kept last here, the rest first on the next page): where
        // each of its cells goes on, for the page start.
        std::optional<RowCut> row_cut;
        if (cuttable && progress && tail.original && kept_count > 0 && !rest->children.empty() && kept_count + rest->children.size() == before_split + 1
            && cloned_end >= rest->children.size()) {
            size_t const row = cloned_end - rest->children.size();
            row_cut = RowCut::of(tail.original->children[row], kept.as_container()->children.back(), rest->children.front());
        }
        m_cursor.place_container(section, framed, std::move(*kept.as_container()));
        if (rest->children.empty() && !(tail.original && tail.next < total))
            return;
        if (!progress && empty_page) {
            // Nothing of the container stayed on an empty page: the rest stays too and
            // overflows it, so that the flow ends.
            extend_from_tail(*rest, tail, infinite);
            m_cursor.place_container(section, framed, std::move(*rest));
            return;
        }
        // Cut between whole rows: the next page starts with the table's child of this index.
        bool const clean = cuttable && progress && kept_count + rest->children.size() == before_split && starts_with_whole_row(*rest);
        // Under cells merged down past the cut, the first row below it carries their state.
        m_node_split_clean = (clean || row_cut) && cloned_end >= rest->children.size();
        m_node_carried.reset();
        m_node_row_cut.reset();
        if (m_node_split_clean) {
            m_node_item = cloned_end - rest->children.size();
            if (row_cut)
                m_node_row_cut = std::make_shared<RowCut const>(std::move(*row_cut));
            // A row cut inside carries the sides its cut gave its cells.
            if (row_cut || !free[m_node_item])
                m_node_carried = std::make_shared<CarriedRow const>(carried_row(rest->children.front()));
        }
        container = std::move(*rest);
        if (!header.empty()) {
            auto copies = clone_nodes(header);
            container.children.insert(container.children.begin(), std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
            container.memo = {};
            container.settle_row_spans();
        }
        move_on(section, framed);
        if (m_match)
            return;
    }
}

void Paginator::place_endnotes(ShapedSection& section, FramedSection const& framed)
{
    if (m_pending_endnotes.empty())
        return;
    // Pages opened from here on start with notes, not with a node.
    m_placing_notes = true;
    if (section.endnote_separator) {
        ShapedNote separator = std::move(*section.endnote_separator);
        section.endnote_separator.reset();
        place_note(section, framed, std::move(separator));
    }
    auto pending = std::exchange(m_pending_endnotes, {});
    for (auto& note : pending)
        place_note(section, framed, std::move(note));
    m_placing_notes = false;
}

void Paginator::place_note(ShapedSection& section, FramedSection const& framed, ShapedNote note)
{
    if (m_cursor.pages.empty())
        m_cursor.new_page(section, framed);
    float const height = finite_or_zero(note.area_height());
    if (m_cursor.has_body_content() && height > m_cursor.body_bottom - m_cursor.cursor_y)
        move_on(section, framed);
    float y = 0;
    for (auto& node : note.nodes) {
        node.arrange();
        if (node.is_counted()) {
            node.translate_y(y);
            y += finite_or_zero(node.height());
        }
    }
    float const shift = m_cursor.column_shift();
    for (auto& node : note.nodes) {
        if (node.is_counted())
            node.translate_y(m_cursor.cursor_y);
        if (shift != 0)
            node.translate_x(shift);
        node.anchor_floats(m_cursor.pages.back(), m_cursor.cursor_y);
    }
    m_cursor.cursor_y += height;
    m_cursor.pages.back().endnotes.push_back(std::move(note));
}

void Paginator::gather_footnotes(std::vector<ShapedSection> const& sections)
{
    for (auto& page : m_cursor.pages) {
        lower_footer(page.footer, page.lengthened);
        std::vector<ShapedNote> notes;
        for (auto& node : page.body) {
            for (auto& note : node.take_footnotes())
                notes.push_back(std::move(note));
        }
        if (notes.empty())
            continue;
        ShapedSection const* section = page.section_index < sections.size() ? &sections[page.section_index] : nullptr;
        if (section && section->footnote_separator)
            notes.insert(notes.begin(), section->footnote_separator->clone());
        float total = 0;
        for (auto& note : notes) {
            for (auto& node : note.nodes) {
                node.arrange();
                if (node.is_counted()) {
                    node.translate_y(total);
                    total += finite_or_zero(node.height());
                }
            }
        }
        // The notes stand above the foot of the body area; notes taller than the page run
        // off its foot rather than over its top.
        float const top = std::max(page.content_rect.min_y, page.content_rect.max_y - total);
        for (auto& note : notes) {
            for (auto& node : note.nodes) {
                if (node.is_counted())
                    node.translate_y(top);
                node.anchor_floats(page, top);
            }
        }
        for (auto& note : page.footnotes)
            notes.push_back(std::move(note));
        page.footnotes = std::move(notes);
    }
}

}
