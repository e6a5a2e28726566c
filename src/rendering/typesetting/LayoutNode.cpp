/*
 * Copies, measures, moves and searches a tree of laid-out nodes: containers hold children,
 * paragraphs hold items, and a line holds its row of text with the notes, comments and drawings
 * attached to it. LayoutNode switches on its kind and recurses, so heights, boxes and moves are
 * worked out from the leaves up. Answers that cost a walk are kept beside each item list and are
 * checked against that list before they are used; a horizontal move has to drop them, a vertical
 * one does not. A placed paragraph is a light reference to a shaped one and is turned into a full
 * paragraph before it is edited, while a dormant one answers from a few stored numbers.
 */
#include "rendering/typesetting/LayoutNode.h"

#include "rendering/shaping/TextCache.h"
#include "rendering/text/BreakClass.h"
#include "rendering/typesetting/LineEntries.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace quarvel::rendering {

namespace {

// The x range of a box and an empty y range, for its content to widen.
Rect box_start(float x0, float x1)
{
    // The y range starts inside out so that the first rectangle sets both edges: uniting 10 to 20
    // gives min(infinity, 10) = 10 and max(-infinity, 20) = 20. If nothing is united it stays
    // inside out, which ShapedContainer::bounds tests for.
    return Rect { x0, infinity, x1, -infinity };
}

// Adds up the items that take room in the flow. A floating container is left out, so the height of
// a paragraph does not grow with a drawing that merely hangs from it.
float counted_items_height(std::span<LayoutNode const> items)
{
    float height = 0;
    for (auto const& item : items) {
        if (item.is_counted())
            height += item.height();
    }
    return height;
}

HorizontalExtent unknown_extent()
{
    // An unknown extent makes every union it is added to unknown, and sends LayoutNode::width back
    // to the full bounds().
    HorizontalExtent extent;
    extent.known = false;
    return extent;
}

// The extent of a box left out of the boxes around it.
HorizontalExtent left_out_extent()
{
    HorizontalExtent extent;
    extent.taken_in = false;
    return extent;
}

bool finite_and_not_negative(float value)
{
    // NaN and both infinities fail the first test; zero passes.
    return std::isfinite(value) && value >= 0;
}

// A finite rectangle that moves with its node. One that could equal `zero_rect` at some place
// or has a negative height is not known.
HorizontalExtent extent_of_rect(Rect const& rect)
{
    if (!rect.is_finite() || !(rect.min_y <= rect.max_y))
        return unknown_extent();
    // Box unions skip a rectangle equal to `zero_rect`. One at x 0 to 0 and y 40 to 40 is taken in
    // there but skipped once it is moved up by 40, so its part in the width depends on where it
    // stands and cannot be kept.
    if (rect.min_x == 0 && rect.max_x == 0 && rect.min_y == rect.max_y)
        return unknown_extent();
    // The three flags are has_height, taken_in and known, in that order.
    return HorizontalExtent { rect.min_x, rect.max_x, true, true, true };
}

// The extents of nodes united as a box unites their bounds, from the box's own x range.
struct ExtentUnion {
    float min_x;
    float max_x;
    bool has_height { false };
    bool known { true };

    void add(HorizontalExtent const& extent)
    {
        // One unknown member spoils the union for good. Its numbers are not merged, as the caller
        // has to measure the real boxes anyway.
        if (!extent.known) {
            known = false;
            return;
        }
        // A member that is left out changes nothing, not even `known`.
        if (!extent.taken_in)
            return;
        min_x = std::min(min_x, extent.min_x);
        max_x = std::max(max_x, extent.max_x);
        // Tells a container whether any content gave it a vertical range, and so whether it takes
        // the content's edges or its own.
        has_height = has_height || extent.has_height;
    }
};

// The memo's extent while it was measured from these items, else a new one, kept.
void check_memo(ItemsMemo& memo, std::vector<LayoutNode> const& items)
{
    memo.check(items.data(), items.size());
}

void check_memo(ParagraphMemo& memo, ParagraphItems const& items)
{
    memo.check(items);
}

template<typename Memo, typename List, typename Measure>
HorizontalExtent remembered(Memo& memo, List const& items, Measure measure)
{
    // The check has to come before the read: it clears a memo that belongs to another list, which
    // would otherwise answer for the wrong items.
    check_memo(memo, items);
    if (auto const known = memo.extent())
        return *known;
    HorizontalExtent const measured = measure();
    // An unknown extent is kept as well, so the next call learns at once that it has to fall back
    // on bounds() without walking the items again.
    memo.set_extent(measured);
    return measured;
}

// A copy's memo: the original's, for the copied list, while it holds for the original's.
ItemsMemo carried_memo(ItemsMemo const& memo, std::vector<LayoutNode> const& items, std::vector<LayoutNode> const& copies)
{
    // A memo that no longer matches its own list must not be carried: the new key set below would
    // make its old numbers look valid for the copies.
    if (memo.items != items.data() || memo.count != items.size())
        return {};
    ItemsMemo copy = memo;
    // The copies stand at another address, so with the old key the first check would throw the
    // carried numbers away.
    copy.items = copies.data();
    copy.count = static_cast<uint32_t>(copies.size());
    return copy;
}

// A container's copy measures its heights again: they come from its whole depth, which an edit
// can change below an unchanged list of children. Each copy is measured once.
ItemsMemo carried_container_memo(ItemsMemo const& memo, std::vector<LayoutNode> const& children, std::vector<LayoutNode> const& copies)
{
    // What stays of the carried memo is the horizontal extent.
    ItemsMemo copy = carried_memo(memo, children, copies);
    copy.items_height.reset();
    copy.first_row_height.reset();
    copy.forget_notes();
    return copy;
}

template<typename Memo, typename List>
bool remembered_notes(Memo& memo, List const& items)
{
    check_memo(memo, items);
    if (auto const known = memo.notes())
        return *known;
    // The search stops at the first item that holds notes, so the items after it may not have an
    // answer of their own yet.
    bool const held = std::any_of(items.begin(), items.end(), [](LayoutNode const& item) { return item.holds_notes(); });
    memo.set_notes(held);
    return held;
}

}

namespace {

// Copies a node into an empty one, building the copy's payload where it stays: a stage is
// copied for every pagination, and most of it is lines without notes or comments.
void clone_into(LayoutNode const& node, LayoutNode& slot)
{
    switch (node.kind()) {
    case LayoutNodeKind::Line: {
        auto const& line = *node.as_line();
        // The line is built in its slot, which spares moving a finished one into it. The fields
        // copied here are those of ShapedLine::clone, and a field added to one has to be added to
        // the other.
        auto& copy = slot.payload.emplace<ShapedLine>();
        copy.row_text = line.row_text;
        copy.x = line.x;
        copy.y = line.y;
        copy.closes_segment = line.closes_segment;
        copy.breaks_column = line.breaks_column;
        line.clone_attachments_into(copy);
        return;
    }
    case LayoutNodeKind::Paragraph:
        // Although the payload is a shared pointer, the copy gets a paragraph of its own, so that
        // moving or editing one does not show in the other.
        slot.payload.emplace<std::shared_ptr<ShapedParagraph>>(std::make_shared<ShapedParagraph>(node.as_paragraph()->clone()));
        return;
    case LayoutNodeKind::Container:
        slot.payload.emplace<std::unique_ptr<ShapedContainer>>(std::make_unique<ShapedContainer>(node.as_container()->clone()));
        return;
    case LayoutNodeKind::Comment:
    case LayoutNodeKind::Image:
    case LayoutNodeKind::Empty:
    case LayoutNodeKind::Placed:
    case LayoutNodeKind::Dormant:
        break;
    }
    // The remaining kinds go through clone() and a move into the slot.
    slot = node.clone();
}

}

// Moves the nodes that are in the flow. A floating container keeps its place while the nodes
// around it move.
void translate_counted(std::span<LayoutNode> nodes, float dy)
{
    for (auto& node : nodes) {
        if (node.is_counted())
            node.translate_y(dy);
    }
}

std::vector<LayoutNode> clone_nodes(std::span<LayoutNode const> nodes)
{
    // The vector is filled with empty nodes first, so that each payload can be built in its final
    // slot.
    std::vector<LayoutNode> copies(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        clone_into(nodes[i], copies[i]);
    return copies;
}

std::vector<LayoutNode> owned_nodes(std::span<LayoutNode const> nodes)
{
    std::vector<LayoutNode> copies = clone_nodes(nodes);
    // Turns placed paragraphs at the top level of the list into full ones. Nodes deeper down are
    // not looked at.
    for (auto& node : copies)
        node.own();
    return copies;
}

std::vector<ShapedNote> clone_notes(std::span<ShapedNote const> notes)
{
    std::vector<ShapedNote> copies;
    copies.reserve(notes.size());
    for (auto const& note : notes)
        copies.push_back(note.clone());
    return copies;
}

ShapedNote ShapedNote::clone() const
{
    return ShapedNote { clone_nodes(nodes), note_id, offset, separator };
}

// Adds the height of each node, without the is_counted test that a paragraph's items go through.
// ShapedLine::footnotes_height adds these up for the notes of a line.
float ShapedNote::area_height() const
{
    float height = 0;
    for (auto const& node : nodes)
        height += node.height();
    return height;
}

bool ParagraphLook::operator==(ParagraphLook const& other) const
{
    // Decorations are compared by value, as two paragraphs can hold equal ones in separate
    // objects. Comparing the pointers first settles the common case, and two nulls as well.
    auto same_decoration = [](ParagraphDecoration const* a, ParagraphDecoration const* b) {
        if (a == b)
            return true;
        if (!a || !b)
            return false;
        // Borders follow the same rule: the same object, or two objects with equal content. One
        // null and one set are different.
        bool const same_borders = a->borders == b->borders || (a->borders && b->borders && *a->borders == *b->borders);
        return same_borders && a->shading == b->shading && a->border_above == b->border_above && a->border_below == b->border_below;
    };
    return style_id == other.style_id && same_decoration(decoration.get(), other.decoration.get()) && list == other.list
        && space_after == other.space_after && x0 == other.x0 && x1 == other.x1 && section_index == other.section_index
        && contextual_spacing == other.contextual_spacing && auto_before == other.auto_before && auto_after == other.auto_after
        && widow_control == other.widow_control && keep_lines == other.keep_lines && keep_next == other.keep_next
        && page_break_before == other.page_break_before;
}

ParagraphLook const& ShapedParagraph::look() const
{
    // A paragraph without a look of its own reads this one. It is a function static, so the
    // returned reference stays valid after the paragraph is gone.
    static ParagraphLook const standard;
    return m_look ? *m_look : standard;
}

template<typename Change>
void ShapedParagraph::change_look(Change const& change)
{
    // look() is read-only and may be the standard look common to all plain paragraphs, so the
    // change is made on a copy that then takes its place. Each call copies the whole look, which
    // is why most setters compare before they call.
    ParagraphLook changed = look();
    change(changed);
    set_look(std::move(changed));
}

void ShapedParagraph::set_style_id(StyleId value)
{
    // An equal value leaves the look as it is and spares the copy. The value is moved from inside
    // the lambda, after the comparison has read it.
    if (!(look().style_id == value))
        change_look([&](ParagraphLook& changed) { changed.style_id = std::move(value); });
}

void ShapedParagraph::set_list(uint64_t value)
{
    if (!(look().list == value))
        change_look([&](ParagraphLook& changed) { changed.list = value; });
}

void ShapedParagraph::set_space_after(float value)
{
    if (!(look().space_after == value))
        change_look([&](ParagraphLook& changed) { changed.space_after = value; });
}

void ShapedParagraph::set_x0(float value)
{
    if (!(look().x0 == value))
        change_look([&](ParagraphLook& changed) { changed.x0 = value; });
}

void ShapedParagraph::set_x1(float value)
{
    if (!(look().x1 == value))
        change_look([&](ParagraphLook& changed) { changed.x1 = value; });
}

void ShapedParagraph::set_edges(float left, float right)
{
    // Both edges go into one change, so a horizontal move copies the look once and not twice.
    if (!(look().x0 == left && look().x1 == right))
        change_look([&](ParagraphLook& changed) {
            changed.x0 = left;
            changed.x1 = right;
        });
}

void ShapedParagraph::set_section_index(uint32_t value)
{
    if (!(look().section_index == value))
        change_look([&](ParagraphLook& changed) { changed.section_index = value; });
}

void ShapedParagraph::set_contextual_spacing(bool value)
{
    if (!(look().contextual_spacing == value))
        change_look([&](ParagraphLook& changed) { changed.contextual_spacing = value; });
}

void ShapedParagraph::set_auto_before(bool value)
{
    if (!(look().auto_before == value))
        change_look([&](ParagraphLook& changed) { changed.auto_before = value; });
}

void ShapedParagraph::set_auto_after(bool value)
{
    if (!(look().auto_after == value))
        change_look([&](ParagraphLook& changed) { changed.auto_after = value; });
}

void ShapedParagraph::set_widow_control(bool value)
{
    if (!(look().widow_control == value))
        change_look([&](ParagraphLook& changed) { changed.widow_control = value; });
}

void ShapedParagraph::set_keep_lines(bool value)
{
    if (!(look().keep_lines == value))
        change_look([&](ParagraphLook& changed) { changed.keep_lines = value; });
}

void ShapedParagraph::set_keep_next(bool value)
{
    if (!(look().keep_next == value))
        change_look([&](ParagraphLook& changed) { changed.keep_next = value; });
}

void ShapedParagraph::set_page_break_before(bool value)
{
    if (!(look().page_break_before == value))
        change_look([&](ParagraphLook& changed) { changed.page_break_before = value; });
}

stdx::SharedConst<ParagraphDecoration> ParagraphDecoration::of(std::optional<stdx::Color> shading, std::shared_ptr<ParagraphBorders const> borders)
{
    // Null stands for no decoration at all, and decorate() relies on this to clear one.
    if (!shading && !borders)
        return nullptr;
    // The room has to be read here, before `borders` is moved into the decoration below. Shading
    // without borders takes no room.
    float const above = borders ? borders->above() : 0.0f;
    float const below = borders ? borders->below() : 0.0f;
    return stdx::SharedConst<ParagraphDecoration>::make(ParagraphDecoration { std::move(borders), shading, above, below });
}

void ShapedParagraph::decorate(std::optional<stdx::Color> shading, std::shared_ptr<ParagraphBorders const> borders)
{
    // With nothing to set and nothing to clear, the look is left untouched. If there is a
    // decoration, empty arguments go on and replace it with null.
    if (!shading && !borders && !decoration())
        return;
    auto made = ParagraphDecoration::of(shading, std::move(borders));
    change_look([&](ParagraphLook& changed) { changed.decoration = std::move(made); });
}

void ShapedParagraph::set_border_room(float above, float below)
{
    // Starts from a copy of the present decoration, so shading and borders stay and the room alone
    // changes. A later decorate() takes the room from the borders again.
    ParagraphDecoration decorated = decoration() ? *decoration() : ParagraphDecoration {};
    decorated.border_above = above;
    decorated.border_below = below;
    change_look([&](ParagraphLook& changed) { changed.decoration = stdx::SharedConst<ParagraphDecoration>::make(std::move(decorated)); });
}

// Copies what describes the paragraph but neither its items nor anything measured from them. A new
// property has to be added here, or clone() loses it.
ShapedParagraph ShapedParagraph::clone_properties() const
{
    ShapedParagraph copy;
    copy.m_look = m_look;
    copy.block_id = block_id;
    copy.space_before = space_before;
    copy.joined_above = joined_above;
    copy.joined_below = joined_below;
    copy.is_split = is_split;
    return copy;
}

// Drops all kept measures, whichever store they are in: the memo if there is one, else the flags
// in the paragraph itself. It is const because none of this is content; the next question measures
// again.
void ShapedParagraph::forget_measures() const
{
    if (auto* measured = memo())
        *measured = {};
    m_notes_known = false;
    m_extent_kept = false;
}

void ShapedParagraph::check_kept() const
{
    // As a memo keyed on the items' mark would keep them.
    if (items.marked())
        return;
    // A list without its mark has nothing kept for it, so both answers are dropped before it is
    // marked. From then on the mark vouches for whatever is stored.
    m_notes_known = false;
    m_extent_kept = false;
    items.mark();
}

void ShapedParagraph::keep_extent(HorizontalExtent const& extent) const
{
    // There is room for one number, so an edge that the content did not move is read back from the
    // paragraph. With edges 72 to 540 and a line reaching to 560, the left edge is the paragraph's
    // own; 560 is kept with the right edge flagged as moved, and horizontal_extent gives x0() to
    // 560.
    bool const min_own = extent.min_x == x0();
    bool const max_own = extent.max_x == x1();
    // A paragraph's extent is always taken in; one moved out at both edges is measured each time.
    if (!extent.taken_in || (!min_own && !max_own))
        return;
    m_extent_min_moved = !min_own;
    m_extent_max_moved = !max_own;
    // When neither edge was moved, the number stored here is not read.
    m_extent_edge = min_own ? extent.max_x : extent.min_x;
    m_extent_has_height = extent.has_height;
    // `measurable` repeats the extent's own `known`, while `m_extent_kept` says that there is
    // something stored at all.
    m_extent_measurable = extent.known;
    m_extent_kept = true;
}

bool ShapedParagraph::holds_notes() const
{
    // The answer lives in the memo if the paragraph has one, else in two flags of its own that
    // check_kept guards.
    if (auto* measured = memo())
        return remembered_notes(*measured, items);
    check_kept();
    if (!m_notes_known) {
        m_notes_held = std::any_of(items.begin(), items.end(), [](LayoutNode const& item) { return item.holds_notes(); });
        m_notes_known = true;
    }
    return m_notes_held;
}

ShapedParagraph ShapedParagraph::clone() const
{
    ShapedParagraph copy = clone_properties();
    copy.items = clone_nodes(items);
    // Measures pass between stores of the same sort, from memo to memo here or from flags to flags
    // below. In any other pairing the copy starts with none and measures when asked.
    if (auto const* measured = memo(); measured && copy.memo()) {
        *copy.memo() = measured->carried(items, copy.items);
        // Notes are looked for in each copy, as they may be hung on the lines after measuring.
        copy.memo()->forget_notes();
    } else if (!measured && !copy.memo() && items.marked() && m_extent_kept) {
        // Items in place: the copy keeps their extent (its notes are looked for again).
        copy.items.mark();
        // These fields belong together, as the edge has no meaning without the two flags that say
        // which side it is. The copy has the same x0 and x1 from clone_properties, so an edge that
        // was not moved reads back the same.
        copy.m_extent_kept = true;
        copy.m_extent_has_height = m_extent_has_height;
        copy.m_extent_measurable = m_extent_measurable;
        copy.m_extent_min_moved = m_extent_min_moved;
        copy.m_extent_max_moved = m_extent_max_moved;
        copy.m_extent_edge = m_extent_edge;
    }
    return copy;
}

ShapedLine ShapedLine::clone() const
{
    ShapedLine copy;
    copy.row_text = row_text;
    copy.x = x;
    copy.y = y;
    copy.closes_segment = closes_segment;
    copy.breaks_column = breaks_column;
    clone_attachments_into(copy);
    return copy;
}

void ShapedLine::clone_attachments_into(ShapedLine& copy) const
{
    // A bare line has to leave here, as `m_attachments` is dereferenced below.
    if (bare())
        return;
    auto const& from = *m_attachments;
    auto& to = copy.attachments();
    // An empty list is not cloned; the copy's list is left as it is.
    if (!from.comments.empty())
        to.comments = clone_nodes(from.comments);
    if (!from.footnotes.empty())
        to.footnotes = clone_notes(from.footnotes);
    if (!from.endnotes.empty())
        to.endnotes = clone_notes(from.endnotes);
    if (!from.objects.empty())
        to.objects = clone_nodes(from.objects);
}

float LineText::height() const
{
    // Without a text there is nothing to measure, and nothing is stored.
    if (!m_text)
        return 0;
    // Threads counting pages that share a line may measure it at once: each stores the same
    // value.
    std::atomic_ref<float> const kept(m_height);
    // NaN marks a height that was not measured yet. finite_or_zero below keeps NaN from being
    // stored as a result, so a bad rectangle is measured once and then counts as 0. Relaxed order
    // is enough, as no other data is published through this value.
    if (float const measured = kept.load(std::memory_order_relaxed); !std::isnan(measured))
        return measured;
    float height = 0;
    if (!m_text->rows.empty()) {
        // The first row gives the height: one from y 100 to 114.5 is 14.5 high.
        Rect const& rect = m_text->rows.front().rect;
        height = rect.max_y - rect.min_y;
    }
    height = finite_or_zero(height);
    kept.store(height, std::memory_order_relaxed);
    return height;
}

float ShapedLine::row_height() const
{
    return row_text.height();
}

float ShapedLine::spacing_extra() const
{
    if (!row_text || row_text->rows.empty())
        return 0;
    // Capped at the height of the row, so that taking the extra away leaves no negative height: an
    // extra of 6 on a row 4 high gives 4.
    return std::min(finite_or_zero(row_text->rows.front().spacing_extra), row_height());
}

float ShapedLine::footnotes_height() const
{
    float height = 0;
    for (auto const& note : footnotes())
        height += note.area_height();
    return height;
}

ShapedComment ShapedComment::clone() const
{
    ShapedComment copy;
    copy.anchor_distance = anchor_distance;
    copy.range_start = range_start;
    copy.range_end = range_end;
    copy.blocks = clone_nodes(blocks);
    // The header is optional, and the copy gets one of its own as each comment owns its header.
    if (header)
        copy.header = std::make_unique<ShapedParagraph>(header->clone());
    copy.comment_id = comment_id;
    return copy;
}

// Copies every setting by hand but leaves out the children and the memo, which clone() adds. A
// field that is missing here takes its default in each copy.
ShapedContainer ShapedContainer::clone_properties() const
{
    ShapedContainer copy;
    copy.fill = fill;
    copy.min_height = min_height;
    copy.max_height = max_height;
    copy.offset_y = offset_y;
    copy.border_top = border_top;
    copy.border_right = border_right;
    copy.border_bottom = border_bottom;
    copy.border_left = border_left;
    copy.block_id = block_id;
    copy.margin_top = margin_top;
    copy.margin_right = margin_right;
    copy.margin_bottom = margin_bottom;
    copy.margin_left = margin_left;
    copy.x0 = x0;
    copy.x1 = x1;
    copy.is_split = is_split;
    copy.in_flow = in_flow;
    copy.v_align = v_align;
    copy.v_reference = v_reference;
    copy.kind = kind;
    copy.row_span = row_span;
    copy.spanned_height = spanned_height;
    copy.cell_spacing = cell_spacing;
    copy.header_row = header_row;
    copy.repeated = repeated;
    copy.cant_split = cant_split;
    copy.placement = placement;
    return copy;
}

ShapedContainer ShapedContainer::clone() const
{
    ShapedContainer copy = clone_properties();
    copy.children = clone_nodes(children);
    // The children have to be in place first, as the memo is keyed on the address of their list.
    // Returning the container keeps that address, since a moved vector hands over its buffer.
    copy.memo = carried_container_memo(memo, children, copy.children);
    return copy;
}

// Makes the full paragraph that this placement stands for, leaving the shaped one untouched for
// others that refer to it. The placement's own space before replaces the paragraph's before
// arranging, and the shift down to `top` comes last.
ShapedParagraph PlacedParagraph::materialize() const
{
    ShapedParagraph copy = shaped->clone();
    copy.space_before = space_before;
    copy.arrange();
    translate_counted(copy.items, top);
    return copy;
}

Rect PlacedParagraph::bounds() const
{
    // As `ShapedParagraph::bounds` of the materialized paragraph.
    Rect rect = box_start(shaped->x0(), shaped->x1());
    // Walks the items with the y each has in this placement, which spares the copy that
    // materialize() makes. The x still comes from the line itself.
    for_each_item([&](LayoutNode const& item, float y) {
        auto const* line = item.as_line();
        if (!line || !line->row_text || line->row_text->rows.empty())
            return;
        Rect const row = line->row_text->rows.front().rect;
        Rect const placed { row.min_x + line->x, row.min_y + y, row.max_x + line->x, row.max_y + y };
        // These two tests match the full paragraph, where LayoutNode::bounds turns a row that is
        // not finite into `zero_rect` and ShapedParagraph::bounds then skips it.
        if (placed.is_finite() && placed != zero_rect)
            rect.unite(placed);
    });
    rect.min_y -= space_before + shaped->border_above();
    rect.max_y += shaped->space_after() + shaped->border_below();
    return rect;
}

void LayoutNode::unshare_paragraph()
{
    auto& held = std::get<std::shared_ptr<ShapedParagraph>>(payload);
    // std::get throws if the node is not a paragraph, so the caller has to know the kind. Other
    // holders keep the old paragraph, and a copy is made even if there are none.
    held = std::make_shared<ShapedParagraph>(held->clone());
}

uint32_t DormantParagraph::section_index() const
{
    return look ? look->section_index : 0;
}

float DormantParagraph::height() const
{
    // Summed as `ShapedParagraph::height_with_space_before` sums them.
    ParagraphDecoration const* decoration = look ? look->decoration.get() : nullptr;
    // The spacing is summed first and the row added to it last. Float addition rounds at each
    // step, so another grouping could differ in the last bit from the height of the same paragraph
    // when awake.
    float const spacing = placed_before + (look ? look->space_after : 0.0f) + (decoration ? decoration->border_above : 0.0f) + (decoration ? decoration->border_below : 0.0f);
    return row_height + spacing;
}

namespace {

template<typename Glyph>
std::optional<DormantLineText> dormant_line_text(std::span<Glyph const> glyphs, TextLayoutJob const* job)
{
    LineGlyphs const line = row_line_glyphs(glyphs, job);
    // The text is reduced to a range of entries and some counts, so each entry must match one
    // glyph. A range that reaches the limits is refused here, before the casts below.
    if (!line.one_entry_each || line.first >= DormantLineText::first_limit || line.end >= DormantLineText::end_limit)
        return std::nullopt;
    // Past the entries only a list label or the paragraph mark: a word count then counts the
    // entries alone.
    for (size_t g = 0; g < glyphs.size(); ++g) {
        if ((g < line.first || g >= line.end) && is_entry_kind(rendered_kind(glyphs[g].kind)))
            return std::nullopt;
    }
    DormantLineText text;
    text.first = static_cast<uint32_t>(line.first);
    text.end = static_cast<uint32_t>(line.end);
    // The start of the line counts as following whitespace, so a leading space ends no word. For "
    // ab cd" the first space sets `starts_white`, the second ends "ab" and makes `words_ended` 1,
    // and "cd" stays open with `ends_white` 0.
    bool previous_white = true;
    for (size_t g = line.first; g < line.end; ++g) {
        // A glyph carries a character as rendered kinds 0 to 2 do.
        if (rendered_kind(glyphs[g].kind) > 2)
            continue;
        bool const white = is_unicode_whitespace(glyphs[g].chr);
        if (!text.any_character) {
            text.any_character = 1;
            text.starts_white = white ? 1 : 0;
        } else if (white && !previous_white) {
            ++text.words_ended;
        }
        // Glyphs that carry no character have skipped this line, so a word runs on across them.
        previous_white = white;
    }
    // Without a single character this is 1 while `any_character` is 0, so that flag has to be read
    // first.
    text.ends_white = previous_white ? 1 : 0;
    return text;
}

}

std::optional<DormantLineText> DormantLineText::of(LaidOutText const& text)
{
    // An empty list of rows has to be refused here, as the last line reads the first row.
    if (text.rows.empty())
        return std::nullopt;
    if (text.glyphs_shed) {
        // Characters that cannot be read (their fonts' slot gone) tell nothing.
        auto const characters = TextCache::shed_row_characters(text);
        if (characters.size() != text.glyph_count)
            return std::nullopt;
        return dormant_line_text(characters, text.job.get());
    }
    return dormant_line_text(std::span<TextGlyph const>(text.rows.front().glyphs), text.job.get());
}

std::optional<DormantParagraph> LayoutNode::dormant_of(ShapedParagraph const& paragraph)
{
    // A dormant paragraph keeps one row height and a summary of its text. Anything beyond that
    // keeps it awake: a second item, a split or a joined neighbour, and below, attachments on the
    // line, the end of a segment or a column break.
    if (paragraph.items.size() != 1 || paragraph.is_split || paragraph.joined_above || paragraph.joined_below)
        return std::nullopt;
    auto const* line = paragraph.items.front().as_line();
    if (!line || !line->row_text || !line->bare() || line->closes_segment || line->breaks_column)
        return std::nullopt;
    auto const text = DormantLineText::of(*line->row_text);
    if (!text)
        return std::nullopt;
    return DormantParagraph { paragraph.shared_look(), paragraph.block_id, paragraph.space_before, line->row_height(), *text, 0, paragraph.space_before, 0 };
}

bool LayoutNode::go_dormant()
{
    auto const* paragraph = as_paragraph();
    auto dormant = paragraph ? dormant_of(*paragraph) : std::nullopt;
    if (!dormant)
        return false;
    // The dormant form is complete before this assignment, which lets go of the paragraph it was
    // read from. When false is returned above, the node has not changed.
    payload = std::move(*dormant);
    return true;
}

// Gives a placed node a full paragraph of its own and leaves the other kinds alone. Methods that
// edit the node call this first, and can then treat it as a plain paragraph.
void LayoutNode::own()
{
    if (auto const* placed = as_placed())
        payload = std::make_shared<ShapedParagraph>(placed->materialize());
}

LayoutNode LayoutNode::clone() const
{
    switch (kind()) {
    case LayoutNodeKind::Placed:
        // Copies the placement record and not the paragraph behind it, so the clone is still a
        // placed node.
        return LayoutNode(*as_placed());
    case LayoutNodeKind::Dormant:
        return LayoutNode(*as_dormant());
    case LayoutNodeKind::Paragraph:
        return LayoutNode(as_paragraph()->clone());
    case LayoutNodeKind::Line:
        return LayoutNode(as_line()->clone());
    case LayoutNodeKind::Comment:
        return LayoutNode(as_comment()->clone());
    case LayoutNodeKind::Container:
        return LayoutNode(as_container()->clone());
    case LayoutNodeKind::Image:
        return LayoutNode(as_image()->clone());
    case LayoutNodeKind::Empty:
        break;
    }
    return LayoutNode::empty();
}

bool LayoutNode::is_counted() const
{
    auto const* container = as_container();
    // A container with `in_flow` 0 floats and takes no room. All other nodes count, even an empty
    // one, whose height is 0.
    return !container || container->in_flow != 0;
}

float LayoutNode::height() const
{
    switch (kind()) {
    case LayoutNodeKind::Paragraph:
        return as_paragraph()->height();
    case LayoutNodeKind::Line:
        return as_line()->row_height();
    case LayoutNodeKind::Comment: {
        auto const& comment = *as_comment();
        // The box of a comment adds a fixed amount to its header and blocks, so even a comment
        // without content has a height.
        float height = comment_box_extra;
        if (comment.header)
            height += comment.header->height();
        for (auto const& block : comment.blocks)
            height += block.height();
        return height;
    }
    case LayoutNodeKind::Container:
        return as_container()->height();
    case LayoutNodeKind::Image:
        return as_image()->rect.height();
    case LayoutNodeKind::Placed:
        // Builds a full copy for this one number and drops it again, at each call.
        return as_placed()->materialize().height();
    case LayoutNodeKind::Dormant:
        return as_dormant()->height();
    case LayoutNodeKind::Empty:
        break;
    }
    return 0;
}

Rect LayoutNode::bounds() const
{
    switch (kind()) {
    case LayoutNodeKind::Paragraph:
        return group_bounds();
    case LayoutNodeKind::Line: {
        auto const& line = *as_line();
        if (!line.row_text || line.row_text->rows.empty())
            return zero_rect;
        Rect rect = line.row_text->rows.front().rect;
        rect = Rect { rect.min_x + line.x, rect.min_y + line.y, rect.max_x + line.x, rect.max_y + line.y };
        // One infinite or NaN edge would spread to the box of every parent. `zero_rect` is what
        // the parents skip, so such a line counts as having no rectangle.
        return rect.is_finite() ? rect : zero_rect;
    }
    case LayoutNodeKind::Comment: {
        auto const& comment = *as_comment();
        Rect rect = Rect::empty();
        if (comment.header)
            rect.unite(comment.header->bounds());
        for (auto const& block : comment.blocks)
            rect.unite(block.bounds());
        return rect;
    }
    case LayoutNodeKind::Container:
        return block_bounds();
    case LayoutNodeKind::Image:
        return as_image()->rect;
    case LayoutNodeKind::Placed:
        return as_placed()->bounds();
    case LayoutNodeKind::Dormant: {
        // Its edges, and its height from where it stands.
        auto const& dormant = *as_dormant();
        float const left = dormant.look ? dormant.look->x0 : 0.0f;
        float const right = dormant.look ? dormant.look->x1 : 0.0f;
        return Rect { left, dormant.top, right, dormant.top + dormant.height() };
    }
    case LayoutNodeKind::Empty:
        break;
    }
    return zero_rect;
}

HorizontalExtent LayoutNode::horizontal_extent() const
{
    switch (kind()) {
    case LayoutNodeKind::Paragraph:
        return as_paragraph()->horizontal_extent();
    case LayoutNodeKind::Container:
        return as_container()->horizontal_extent();
    case LayoutNodeKind::Line: {
        // A line without a finite row is left out wherever it stands.
        auto const& line = *as_line();
        if (!line.row_text || line.row_text->rows.empty() || !line.row_text->rows.front().rect.is_finite())
            return left_out_extent();
        // The row is finite but its place is not. bounds() gives `zero_rect` for now and could
        // give a real rectangle once the line has been placed again, so nothing can be kept.
        if (!std::isfinite(line.x) || !std::isfinite(line.y))
            return unknown_extent();
        return extent_of_rect(bounds());
    }
    case LayoutNodeKind::Image:
        return extent_of_rect(as_image()->rect);
    case LayoutNodeKind::Empty:
        // An empty node has `zero_rect` as its bounds, which box unions skip wherever it stands.
        return left_out_extent();
    case LayoutNodeKind::Placed:
        return as_placed()->materialize().horizontal_extent();
    case LayoutNodeKind::Comment:
    // Only a body's paragraphs go dormant: no container's row measures one.
    case LayoutNodeKind::Dormant:
        break;
    }
    return unknown_extent();
}

float LayoutNode::width() const
{
    // Tries the extent first, since paragraphs and containers keep it, and builds the whole
    // rectangle when the extent cannot answer.
    HorizontalExtent const extent = horizontal_extent();
    if (!extent.known)
        return bounds().width();
    // A node that is left out is 0 wide, as the `zero_rect` from its bounds() would be.
    return extent.taken_in ? extent.max_x - extent.min_x : 0.0f;
}

HorizontalExtent ShapedParagraph::horizontal_extent() const
{
    auto measure = [&] {
        // The union starts from the paragraph's own edges, so content can widen the box but not
        // narrow it: edges 72 to 540 and a line from 60 to 300 give 60 to 540.
        ExtentUnion content { x0(), x1() };
        // Floating drawings stand where they are placed, outside the box of what holds them.
        for (auto const& item : items) {
            if (item.is_counted())
                content.add(item.horizontal_extent());
        }
        HorizontalExtent extent { content.min_x, content.max_x, content.has_height, true, content.known };
        // Spacing that could turn the box inside out, and a box that could be a line's
        // without text, are measured each time.
        if (!finite_and_not_negative(space_before) || !finite_and_not_negative(space_after()))
            extent.known = false;
        if (extent.min_x == 0 && extent.max_x == 0)
            extent.known = false;
        return extent;
    };
    if (auto* measured = memo())
        return remembered(*measured, items, measure);
    check_kept();
    if (m_extent_kept) {
        // An edge that no item had moved is read from the paragraph as it is now, the other from
        // the one kept number.
        float const min_x = m_extent_min_moved ? m_extent_edge : x0();
        float const max_x = m_extent_max_moved ? m_extent_edge : x1();
        return HorizontalExtent { min_x, max_x, m_extent_has_height, true, m_extent_measurable };
    }
    HorizontalExtent const extent = measure();
    // May decline to keep the extent, in which case the next call measures again.
    keep_extent(extent);
    return extent;
}

HorizontalExtent ShapedContainer::horizontal_extent() const
{
    return remembered(memo, children, [&] {
        ExtentUnion content { x0, x1 };
        for (auto const& child : children) {
            if (child.is_counted())
                content.add(child.horizontal_extent());
        }
        // Without content it stands at its own edges; either way it has a height, as long as
        // its margins and limits cannot make that negative.
        HorizontalExtent extent { x0, x1, true, true, content.known };
        // A paragraph without rows still brings x edges, say 50 to 600, but no height. bounds()
        // then finds no vertical range and answers with the container's own x0 and x1, so wider
        // edges from such a child must not be taken here either.
        if (content.has_height) {
            extent.min_x = content.min_x;
            extent.max_x = content.max_x;
        }
        // A negative margin could make the box's height negative, and then its part in the boxes
        // around it would depend on more than x.
        if (!finite_and_not_negative(margin_top) || !finite_and_not_negative(margin_bottom))
            extent.known = false;
        if (max_height && !finite_and_not_negative(*max_height))
            extent.known = false;
        if (offset_y && !std::isfinite(*offset_y))
            extent.known = false;
        if (extent.min_x == 0 && extent.max_x == 0)
            extent.known = false;
        return extent;
    });
}

Rect LayoutNode::group_bounds() const
{
    if (auto const* placed = as_placed())
        return placed->bounds();
    auto const* paragraph = as_paragraph();
    return paragraph ? paragraph->bounds() : zero_rect;
}

Rect LayoutNode::block_bounds() const
{
    auto const* container = as_container();
    return container ? container->bounds() : zero_rect;
}

// Two bits keep apart a list that was not searched and one that was searched and holds no notes.
std::optional<bool> ItemsMeasures::notes() const
{
    if (!(m_flags & notes_known))
        return std::nullopt;
    return (m_flags & notes_held) != 0;
}

void ItemsMeasures::set_notes(bool held)
{
    // The held bit is cleared before it is set again, so a true answer can turn false. The bits of
    // the extent pass through.
    m_flags = static_cast<uint8_t>((m_flags & ~notes_held) | notes_known | (held ? notes_held : 0));
}

std::optional<HorizontalExtent> ItemsMeasures::extent() const
{
    if (!(m_flags & extent_known))
        return std::nullopt;
    return HorizontalExtent { m_min_x, m_max_x, (m_flags & extent_has_height) != 0, (m_flags & extent_taken_in) != 0, (m_flags & extent_measurable) != 0 };
}

void ItemsMeasures::set_extent(HorizontalExtent const& extent)
{
    m_min_x = extent.min_x;
    m_max_x = extent.max_x;
    // Keeps the two bits about notes and drops those of the earlier extent, or a new extent
    // without height would inherit the old `has_height`.
    uint8_t flags = m_flags & (notes_known | notes_held);
    flags |= extent_known;
    if (extent.has_height)
        flags |= extent_has_height;
    if (extent.taken_in)
        flags |= extent_taken_in;
    // `extent_known` says that an extent is stored; this bit carries the extent's own `known`,
    // which may be false in a stored one.
    if (extent.known)
        flags |= extent_measurable;
    m_flags = flags;
}

void ItemsMemo::check(void const* list, size_t size)
{
    // The address and length of the list are the whole key. A child changed in place does not
    // alter them, so code that moves children sideways has to clear the memo itself, as
    // translate_x does.
    if (items == list && count == size)
        return;
    *this = {};
    // The key is written after the reset, which clears these two fields along with the measures.
    items = list;
    count = static_cast<uint32_t>(size);
}

bool ParagraphMemo::holds_for(ParagraphItems const& list) const
{
    // No key is kept in this memo: the list itself bears the mark that ties it to what was
    // measured.
    return list.marked();
}

void ParagraphMemo::check(ParagraphItems const& list)
{
    if (holds_for(list))
        return;
    *this = {};
    // From here on the memo answers for this list, empty as it is, until it is filled.
    list.mark();
}

ParagraphMemo ParagraphMemo::carried(ParagraphItems const& list, ParagraphItems const& copies) const
{
    if (!holds_for(list) || copies.size() != list.size())
        return {};
    // Marking the copies makes the returned memo valid for them, so it has to be stored with them.
    // If it were dropped, the mark would vouch for whatever their paragraph's memo held.
    copies.mark();
    return *this;
}

float ShapedParagraph::height_with_space_before(float before) const
{
    // The spacing is added fresh at each call and is not part of what is kept, as `before` and the
    // look can change while the items stay the same. Three lines of 14.5 with 6 before, 8 after
    // and no borders give 43.5 + 14 = 57.5.
    float const spacing = before + space_after() + border_above() + border_below();
    auto* measured = memo();
    // Items in place: a line keeps its own height.
    if (!measured)
        return counted_items_height(items) + spacing;
    // Lines keep their heights wherever they stand; other items are measured each time.
    measured->check(items);
    if (measured->items_height)
        return *measured->items_height + spacing;
    float const height = counted_items_height(items);
    // The first row is at hand too, for the least height.
    if (auto const* line = items.empty() ? nullptr : items.front().as_line(); line && !measured->first_row_height)
        measured->first_row_height = line->row_height();
    // The sum is kept when nothing but lines and empty items went into it. An image, or a
    // container, could change its height while the list looks the same.
    bool const lines_only = std::all_of(items.begin(), items.end(), [](LayoutNode const& item) {
        return item.kind() == LayoutNodeKind::Line || item.kind() == LayoutNodeKind::Empty;
    });
    if (lines_only)
        measured->items_height = height;
    return height + spacing;
}

Rect ShapedParagraph::bounds() const
{
    Rect rect = box_start(x0(), x1());
    for (auto const& item : items) {
        if (!item.is_counted())
            continue;
        Rect const item_rect = item.bounds();
        // A line without text would pull the box, and its shading, up to the page's top.
        if (item_rect != zero_rect)
            rect.unite(item_rect);
    }
    // If no item had a rectangle, both y edges are still infinite and the spacing does not alter
    // them. The result is then an inside-out range with valid x edges, which widens a parent
    // sideways but not in height.
    rect.min_y -= space_before + border_above();
    rect.max_y += space_after() + border_below();
    return rect;
}

Rect ShapedContainer::bounds() const
{
    Rect content = box_start(x0, x1);
    for (auto const& child : children) {
        if (!child.is_counted())
            continue;
        Rect const child_rect = child.bounds();
        if (child_rect != zero_rect)
            content.unite(child_rect);
    }
    // The maximum is applied last and wins over the minimum: with a minimum of 50 and a maximum of
    // 40, a height of 30 becomes 50 and then 40.
    auto limited = [&](float height) {
        if (min_height && *min_height > height)
            height = *min_height;
        if (max_height && height > *max_height)
            height = *max_height;
        return height;
    };
    // Children that all lack a rectangle (property records, lines without text) leave the
    // container where an empty one stands.
    if (!(content.min_y <= content.max_y)) {
        float const top = offset_y.value_or(0);
        return Rect { x0, top, x1, top + limited(margin_bottom + margin_top) };
    }
    float top = content.min_y - margin_top;
    // An arranged cell or row keeps its top where its row put it when its content is aligned
    // further down.
    if (in_flow != 0 && offset_y && *offset_y < top)
        top = *offset_y;
    // The height runs from the top as it was just settled, so room above lowered content is part
    // of it. With `offset_y` 100, content from 130 to 150 and margins of 5, the top goes from 125
    // to 100 and the height is 155 - 100 = 55. The limits then move the bottom edge and leave the
    // top.
    float const height = limited(content.max_y + margin_bottom - top);
    return Rect { content.min_x, top, content.max_x, top + height };
}

void LayoutNode::translate_y(float dy)
{
    // A placed paragraph refers to lines that others may show too, so the node needs its own
    // before they are moved.
    own();
    switch (kind()) {
    case LayoutNodeKind::Paragraph:
        // No memo is cleared here: extents hold x positions alone, those that could change with y
        // are stored as unknown, and lines keep their heights wherever they stand.
        translate_counted(as_paragraph()->items, dy);
        return;
    case LayoutNodeKind::Line: {
        auto& line = *as_line();
        // A line without text has no rectangle at any height, so its y is left alone.
        if (line.row_text)
            line.y += dy;
        // Drawings in the line move with it, but the comments attached to it keep their y.
        // translate_x moves both.
        for (auto& object : line.objects())
            object.translate_y(dy);
        return;
    }
    case LayoutNodeKind::Comment: {
        auto& comment = *as_comment();
        for (auto& block : comment.blocks)
            block.translate_y(dy);
        if (comment.header)
            translate_counted(comment.header->items, dy);
        return;
    }
    case LayoutNodeKind::Container: {
        auto& container = *as_container();
        // Whether a floating container stays put is up to the caller, as translate_counted skips
        // it. Called directly on one, this moves its children.
        translate_counted(container.children, dy);
        // The place of a container without children, and the fallback of one whose children
        // have no rectangle; a floating container's offset is its own.
        if (container.children.empty())
            container.offset_y = container.offset_y.value_or(0) + dy;
        else if (container.offset_y && container.in_flow != 0)
            *container.offset_y += dy;
        return;
    }
    case LayoutNodeKind::Image: {
        auto& rect = as_image()->rect;
        rect.min_y += dy;
        rect.max_y += dy;
        return;
    }
    // Woken where it is placed.
    case LayoutNodeKind::Dormant:
    // own() has already replaced a placed paragraph, so this case is listed to name every kind in
    // the switch.
    case LayoutNodeKind::Placed:
    case LayoutNodeKind::Empty:
        return;
    }
}

void LayoutNode::translate_x(float dx)
{
    own();
    switch (kind()) {
    case LayoutNodeKind::Paragraph: {
        auto& paragraph = *as_paragraph();
        // The edges move together with the items; otherwise the box would be stretched to cover
        // both the old and the new place.
        paragraph.set_edges(paragraph.x0() + dx, paragraph.x1() + dx);
        for (auto& item : paragraph.items)
            item.translate_x(dx);
        // Kept extents hold x positions from before the move. Heights and the answer about notes
        // go with them and are measured again when needed.
        paragraph.forget_measures();
        return;
    }
    case LayoutNodeKind::Line: {
        auto& line = *as_line();
        line.x += dx;
        for (auto& comment : line.comments())
            comment.translate_x(dx);
        for (auto& object : line.objects())
            object.translate_x(dx);
        return;
    }
    case LayoutNodeKind::Comment: {
        auto& comment = *as_comment();
        for (auto& block : comment.blocks)
            block.translate_x(dx);
        if (auto* header = comment.header.get()) {
            header->set_edges(header->x0() + dx, header->x1() + dx);
            for (auto& item : header->items)
                item.translate_x(dx);
            header->forget_measures();
        }
        return;
    }
    case LayoutNodeKind::Container: {
        auto& container = *as_container();
        // Unlike in translate_y, the test is made here, so a floating container stays where it is
        // even when it is moved directly or as a drawing of a line.
        if (container.in_flow == 0)
            return;
        container.x0 += dx;
        container.x1 += dx;
        for (auto& child : container.children)
            child.translate_x(dx);
        // The children moved within the same list, so ItemsMemo::check would find the key
        // unchanged and go on giving the old edges.
        container.memo = {};
        return;
    }
    case LayoutNodeKind::Image: {
        auto& rect = as_image()->rect;
        rect.min_x += dx;
        rect.max_x += dx;
        return;
    }
    case LayoutNodeKind::Dormant:
    case LayoutNodeKind::Placed:
    case LayoutNodeKind::Empty:
        return;
    }
}

// Finds the least room the start of a node needs: its spacing and first row, with the footnotes of
// that row if asked for. What cannot be divided, such as an image or a single line, needs its full
// height.
float LayoutNode::min_height(NoteHeights notes) const
{
    auto line_minimum = [notes](ShapedLine const& line) {
        return line.row_height() + (notes == NoteHeights::Included ? line.footnotes_height() : 0.0f);
    };
    switch (kind()) {
    case LayoutNodeKind::Paragraph: {
        auto const& paragraph = *as_paragraph();
        // All the spacing counts, even that after the paragraph. With 6 before, 8 after, no
        // borders and a first row of 14.5 the least is 28.5; a footnote 12 high on that row makes
        // it 40.5.
        float height = paragraph.space_before + paragraph.space_after() + paragraph.border_above() + paragraph.border_below();
        if (!paragraph.items.empty()) {
            if (auto const* line = paragraph.items.front().as_line()) {
                // The first row's height, kept with the items (a line in place keeps its own).
                float first_row = 0;
                if (auto* measured = paragraph.memo()) {
                    // The check has to come before the read, as the kept height may belong to a
                    // first row that has since been replaced.
                    measured->check(paragraph.items);
                    if (!measured->first_row_height)
                        measured->first_row_height = line->row_height();
                    first_row = *measured->first_row_height;
                } else {
                    first_row = line->row_height();
                }
                // Footnotes are added outside the memo, because they count in some calls and not
                // in others.
                height += first_row + (notes == NoteHeights::Included ? line->footnotes_height() : 0.0f);
            }
        }
        return height;
    }
    case LayoutNodeKind::Line:
        return line_minimum(*as_line());
    case LayoutNodeKind::Container: {
        // The tallest least height of its first row's children (every cell of a table row, not
        // only a bookmark before them), within its margins.
        auto const& container = *as_container();
        // A floating container asks for no room where it hangs, and one without children for none
        // at all, margins included.
        if (container.children.empty() || container.in_flow == 0)
            return 0;
        ContainerRowWalk walk(container);
        float least = 0;
        if (auto const first = walk.next()) {
            for (size_t i = first->begin; i < first->end; ++i) {
                // Floating children are passed over, as they do not make the row taller.
                if (container.children[i].is_counted())
                    least = std::max(least, container.children[i].min_height(notes));
            }
        }
        return least + container.margin_top + container.margin_bottom;
    }
    case LayoutNodeKind::Image:
        return as_image()->rect.height();
    case LayoutNodeKind::Placed:
        return LayoutNode(as_placed()->materialize()).min_height(notes);
    // Its one line is all of it, and it holds no notes.
    case LayoutNodeKind::Dormant:
        return as_dormant()->height();
    case LayoutNodeKind::Comment:
    case LayoutNodeKind::Empty:
        break;
    }
    return 0;
}

bool LayoutNode::holds_notes() const
{
    switch (kind()) {
    case LayoutNodeKind::Line: {
        auto const& line = *as_line();
        // Comments count as notes here, because take_comments uses this answer to choose which
        // nodes to enter.
        return !line.footnotes().empty() || !line.endnotes().empty() || !line.comments().empty();
    }
    case LayoutNodeKind::Paragraph:
        return as_paragraph()->holds_notes();
    case LayoutNodeKind::Container:
        return remembered_notes(as_container()->memo, as_container()->children);
    case LayoutNodeKind::Comment:
    case LayoutNodeKind::Image:
    case LayoutNodeKind::Empty:
    // Neither a placed paragraph nor a dormant one holds any.
    case LayoutNodeKind::Placed:
    case LayoutNodeKind::Dormant:
        break;
    }
    return false;
}

namespace {

// The sum of a measure of every line inside a node that holds notes or comments.
float lines_sum(LayoutNode const& node, float (ShapedLine::*measure)() const)
{
    // The answer is kept on paragraphs and containers, so whole branches are skipped cheaply. It
    // follows that a measure passed in must be 0 for a line without notes or comments, or the sum
    // would miss it.
    if (!node.holds_notes())
        return 0;
    float sum = 0;
    switch (node.kind()) {
    case LayoutNodeKind::Paragraph:
        for (auto const& item : node.as_paragraph()->items)
            sum += lines_sum(item, measure);
        break;
    case LayoutNodeKind::Container:
        for (auto const& child : node.as_container()->children)
            sum += lines_sum(child, measure);
        break;
    case LayoutNodeKind::Line:
        sum = (node.as_line()->*measure)();
        break;
    case LayoutNodeKind::Comment:
    case LayoutNodeKind::Image:
    case LayoutNodeKind::Empty:
    case LayoutNodeKind::Placed:
    case LayoutNodeKind::Dormant:
        break;
    }
    return sum;
}

}

float LayoutNode::footnotes_height() const
{
    return lines_sum(*this, &ShapedLine::footnotes_height);
}

void LayoutNode::arrange()
{
    // A placed paragraph becomes a plain one here, so that it reaches the first branch below.
    // Lines, images and empty nodes have nothing to arrange.
    own();
    if (auto* paragraph = as_paragraph())
        paragraph->arrange();
    else if (auto* comment = as_comment())
        comment->arrange();
    else if (auto* container = as_container())
        container->arrange();
}

// Visits lines in document order, each before the lines of its own drawings. Comment nodes and the
// notes attached to a line are not entered, and a dormant paragraph has no line to give.
void LayoutNode::for_each_line(std::function<void(ShapedLine&)> const& visit)
{
    // The visitor may change the lines, so a placed paragraph needs its own before they are handed
    // out.
    own();
    if (auto* line = as_line()) {
        visit(*line);
        // Text boxes standing in the line hold lines of their own.
        for (auto& object : line->objects())
            object.for_each_line(visit);
        return;
    }
    if (auto* paragraph = as_paragraph()) {
        for (auto& item : paragraph->items)
            item.for_each_line(visit);
        return;
    }
    if (auto* container = as_container()) {
        for (auto& child : container->children)
            child.for_each_line(visit);
    }
}

void LayoutNode::for_each_line(std::function<void(ShapedLine const&)> const& visit) const
{
    if (auto const* placed = as_placed()) {
        // A const node cannot be given its own paragraph, so the lines come from a temporary copy.
        // They are gone when this call returns, and a visitor must not keep their addresses.
        LayoutNode const materialized(placed->materialize());
        materialized.for_each_line(visit);
        return;
    }
    if (auto const* line = as_line()) {
        visit(*line);
        for (auto const& object : line->objects())
            object.for_each_line(visit);
        return;
    }
    if (auto const* paragraph = as_paragraph()) {
        for (auto const& item : paragraph->items)
            item.for_each_line(visit);
        return;
    }
    if (auto const* container = as_container()) {
        for (auto const& child : container->children)
            child.for_each_line(visit);
    }
}

namespace {

// Every line's list of a kind moved to `taken`, in document order; the lines of nodes that
// hold no notes are not visited.
template<typename Item>
void take_from_lines(LayoutNode& node, stdx::CompactList<Item> (ShapedLine::*take)(), std::vector<Item>& taken)
{
    if (!node.holds_notes())
        return;
    if (auto* line = node.as_line()) {
        auto items = (line->*take)();
        // The elements are moved and not copied, and go behind those already taken, which keeps
        // the document order across lines.
        taken.insert(taken.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        return;
    }
    // Past the two tests above, the node is a paragraph or a container, as holds_notes() is false
    // for all other kinds but lines. That is why `container` can be dereferenced below when
    // `paragraph` is null.
    auto* paragraph = node.as_paragraph();
    auto* container = node.as_container();
    for (auto& child : paragraph ? std::span<LayoutNode>(paragraph->items) : std::span<LayoutNode>(container->children))
        take_from_lines(child, take, taken);
}

template<typename Item>
std::vector<Item> take_from_lines(LayoutNode& node, stdx::CompactList<Item> (ShapedLine::*take)())
{
    // One vector is passed down the whole walk, so no lists have to be joined on the way back up.
    std::vector<Item> taken;
    take_from_lines(node, take, taken);
    return taken;
}

}

std::vector<ShapedNote> LayoutNode::take_footnotes()
{
    return take_from_lines(*this, &ShapedLine::take_footnotes);
}

std::vector<ShapedNote> LayoutNode::take_endnotes()
{
    return take_from_lines(*this, &ShapedLine::take_endnotes);
}

std::vector<LayoutNode> LayoutNode::take_comments()
{
    return take_from_lines(*this, &ShapedLine::take_comments);
}

}
