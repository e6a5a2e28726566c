#pragma once

#include "rendering/framing/FramedSection.h"
#include "rendering/shaping/Shaped.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/typesetting/PageCursor.h"
#include "rendering/typesetting/Paginated.h"
#include "rendering/typesetting/PaginatedPage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quarvel::rendering {

struct FontSetSlot;
class RenderedPage;

// What pagination reads of the document's settings.
struct PaginationSettings {
    bool even_and_odd_headers { false };
    // Endnotes follow each section (w:endnotePr w:pos="sectEnd") rather than the document.
    bool endnotes_at_section_end { false };
    bool show_formatting_marks { false };
    float pixels_per_point { 1 };
};

// The pagination before an edit and where the edit lies in the body's nodes, for the next
// pagination to take up.
struct PageReuse {
    PageList pages;
    std::vector<PageStart> starts;
    // Nodes before this index (among all sections' bodies) are those of before.
    uint64_t first_edited { 0 };
    // From this index on, node i is node i - delta of before.
    uint64_t tail_start { 0 };
    int64_t delta { 0 };
    // The edited nodes held endnotes or hold some now: the endnotes waiting at each later page
    // differ from those of before, so no page of before is taken over after the edit.
    bool endnotes_edited { false };
    // The edit changed one row of the table at `first_edited` alone, its child of this index:
    // a page that starts with an earlier row is as it was, a page that starts with a later one
    // can be taken over.
    std::optional<uint64_t> edited_child;
    // The child indices from that table down to the one paragraph edited (that row, its cell,
    // the cell's child, ...), for pages that start inside the row.
    std::vector<uint64_t> edited_within;
    // The edit changed the one paragraph at `first_edited`, from its item of this index on
    // (the items before it, and its properties, are as they were; it neither keeps its lines
    // together nor with the next node): a page that starts inside it before that item is
    // laid out as before.
    std::optional<uint64_t> edited_item;
    // The fewer of the items the paragraph had and has.
    uint64_t edited_items_before { 0 };
    // The pages as rendered for the canvas, by the same index (none when there are none): the
    // ones of pages that cannot be taken over are let go with them.
    std::vector<std::shared_ptr<RenderedPage const>> rendered;
};

// The children of a table not yet cloned into the container in flow: those of `original`
// from `next` on. A table taken up on a later page is cloned a few pages at a time.
struct TableTail {
    ShapedContainer const* original { nullptr };
    size_t next { 0 };
};

// Pages with the start of each, and for each page the index of the page of before that it is
// (taken over unchanged), or -1 for a page laid out anew.
struct Pagination {
    PageList pages;
    std::vector<PageStart> starts;
    std::vector<int64_t> reused_from;
    // The rendered pages of before handed in, each page taken over still holding its own.
    std::vector<std::shared_ptr<RenderedPage const>> rendered_before;
    // Whole paragraphs the pages laid out place as their shaped records, no copy made.
    uint64_t placed_as_shaped { 0 };
};

// Cuts the shaped sections into pages with headers, footers and notes. Body text is never
// shaped again: paragraphs split between their lines, containers between their rows; headers
// and footers are shaped per page for their page numbers. Every round of a flow places at least
// one line or row, so pagination always ends and nothing is dropped.
class Paginator {
public:
    Paginator(FontSetSlot&, PaginationSettings const&);

    // The pages of a shaped stage, with the settings of its document.
    static std::vector<PaginatedPage> paginate(Shaped const&, FontSetSlot&, float pixels_per_point, bool show_formatting_marks);
    // The pages of shaped sections (taken) and their framed partners (for headers and footers).
    std::vector<PaginatedPage> run(std::vector<ShapedSection> sections, std::vector<FramedSection> const& framed);

    // The pages of a shaped stage with their starts. With the pages of before an edit, only
    // the pages from the one that holds the edit (the first page for an edit on it) are laid out, up to the first page that
    // starts with the same node in the same state as a page of before; from there the pages
    // of before are taken over. The pages are those of a whole pagination.
    static Pagination paginate_with_starts(Shaped const&, FontSetSlot&, float pixels_per_point, bool show_formatting_marks, std::optional<PageReuse> previous = std::nullopt);

    // Lays out the headers and footers of paginated pages again, their texts changed (page-count
    // results written): where every one takes the room it took before and anchors no drawing,
    // the bodies and notes flow as they did, and only the headers and footers are replaced.
    // False, with the pages as they were, when one would not. Many pages are laid out on up
    // to `threads` threads.
    static bool relay_headers_and_footers(PageList& pages, std::vector<PageStart> const& starts, Shaped const&, FontSetSlot&, float pixels_per_point, bool show_formatting_marks, size_t threads);

    // The pages that pagination put in only to start a section on an even or odd page.
    static size_t inserted_pages(PageList const&);
    static size_t inserted_pages(std::vector<PaginatedPage> const&);

private:
    // `paginate_with_starts` before the pages laid out share the shaped paragraphs.
    static Pagination lay_out_with_starts(Shaped const&, FontSetSlot&, float pixels_per_point, bool show_formatting_marks, std::optional<PageReuse> previous);
    // The flow over every section: the body nodes of section s are cloned one by one from
    // `originals[s]` (so that each is still in the cache when it is placed) or, without
    // originals, taken from the section.
    std::vector<PaginatedPage> flow_sections(std::vector<ShapedSection>&, std::vector<FramedSection> const&, std::vector<ShapedSection> const* originals);
    // Lays out the pages from page `restart` of `previous` on.
    Pagination resume(std::vector<ShapedSection> const&, std::vector<FramedSection> const&, PageReuse&, size_t restart);
    // From here on a page that starts as a page of before after `restart` did ends the flow.
    void watch_for_pages_of(PageReuse&, size_t restart);
    // The pages of before up to `restart`, the pages laid out after them, then the pages of
    // before from the match on.
    Pagination take_over(PageReuse&, size_t restart, std::vector<PaginatedPage> laid_out);
    // The endnotes the nodes before a page start left waiting: in the section's shell, and
    // those of earlier sections (unless they were placed at each section's end).
    void gather_pending_endnotes(std::vector<ShapedSection> const&, std::vector<ShapedSection>& shells, PageStart const&);
    // Flows node `i` of a section's body, whose first node has index `first_node` among all
    // sections', its page starts recorded; `following` are the nodes after it in its section.
    void flow_node(ShapedSection&, FramedSection const&, LayoutNode, uint64_t first_node, size_t i, std::span<LayoutNode const> following, LayoutNode const* original = nullptr);
    // Flows a copy of a body node: a table's rows are cloned as the flow reaches them.
    void flow_copy(ShapedSection&, FramedSection const&, LayoutNode const& original, uint64_t first_node, size_t i, std::span<LayoutNode const> following);
    // A copy of a body node to flow. A paragraph of many lines comes without them, its
    // original's lines then lent as copies a window at a time (`m_lent_items`): whether it
    // came so.
    bool flowed_copy(LayoutNode const& original, LayoutNode& copy);
    void record_start(ShapedSection const&);

    void open_page(ShapedSection const&, FramedSection const&);
    // Where the flow goes when what is in flow does not fit: the next column of the page, else
    // a new page, opened by the flow unless the document asked for it; a page break always
    // goes to a new page.
    void move_on(ShapedSection const&, FramedSection const&, bool page_break = false, PageOpening = PageOpening::Flow);
    // Moves the cursor below the drawings on the page that text goes above and below only and
    // that a node of this height would run into.
    void pass_exclusions(float height);
    // A section that goes on on the page of the one before: its columns start below what that
    // one left, whose last columns are first balanced when the section breaks continuously.
    void continue_on_page(ShapedSection const&);
    // Notes where the part of the last page that the flow fills begins, for balancing.
    void note_columns_start(ShapedSection const&);
    // Flows the section's last page part again into columns of equal height, as short as they
    // can be; `pristine` holds the section's nodes as shaped, the first at `first_node`.
    void balance_columns(ShapedSection&, FramedSection const&, std::vector<LayoutNode> const& pristine, uint64_t first_node);
    // Flows the section's nodes from the page part's start: `height` limits each column.
    // Whether all of them fit.
    bool flow_balanced(ShapedSection&, FramedSection const&, std::vector<LayoutNode> const& pristine, uint64_t first_node, float height);
    // Opens the first page of a section, after a blank one when its parity asks for it.
    void open_section_page(ShapedSection const&, FramedSection const&, PageParity);
    // The header and footer of a page opened at `number` in `section`, as `open_page` lays
    // them out, on a page of its own; false when they would not take the room they took on
    // `page` or anchor a drawing.
    bool relay_page_parts(PaginatedPage const& page, uint64_t number, ShapedSection const& section, FramedSection const& framed, PaginatedPage& parts);
    void lay_out_header(PaginatedPage&, ShapedSection const&, std::vector<FramedBlock> const&);
    void lay_out_footer(PaginatedPage&, ShapedSection const&, std::vector<FramedBlock> const&);
    std::optional<LayoutNode> shape_header_block(FramedBlock const&, ShapedSection const&);

    // `original`, when given, is the table whose rows the empty copy `node` takes as it flows.
    void handle_node(ShapedSection&, FramedSection const&, LayoutNode, std::span<LayoutNode const> following = {}, LayoutNode const* original = nullptr);
    // Whether a node that keeps with the next opens a page: the chain it heads (the nodes that
    // keep with the next, and the lines the first one that does not must bring along) does not
    // fit in the rest of the page but does on an empty one.
    bool chain_moves_on(LayoutNode const&, std::span<LayoutNode const> following);
    void flow_paragraph(ShapedSection&, FramedSection const&, ShapedParagraph);
    // Whether laying `items`, the lines of `paragraph`, out beside the page's drawings or for
    // the column's width may change them (`wrap_beside_drawings` would look at them): a drawing
    // on the page that none of them can meet does not.
    bool may_wrap(ShapedParagraph const& paragraph, std::span<LayoutNode const> items) const;
    // Lays the lines of a paragraph about to be placed out again where drawings on the page,
    // or its own, take room beside them: each line in the room left, below a drawing that
    // leaves none.
    void wrap_beside_drawings(ShapedSection const&, ShapedParagraph&);
    // The rest of a paragraph split at the foot of a column, moved into a column of another
    // width, laid out again for that one (whether it was: it then holds every line left).
    bool lay_out_rest_for_column(ShapedSection const&, ShapedParagraph& rest);
    // Places a paragraph's lines from the cursor on, splitting it between pages; `lent`, when
    // given, are its lines, which it does not hold: copied a window at a time.
    void flow_lines(ShapedSection&, FramedSection const&, ShapedParagraph, std::span<LayoutNode const> lent = {});
    void flow_container(ShapedSection&, FramedSection const&, ShapedContainer, TableTail tail = {});
    // Flows a group in flow (a content control's blocks), going on after each page or column
    // break inside it on the next page or column.
    void flow_group(ShapedSection&, FramedSection const&, ShapedContainer);
    // Clones children of the tail into the container until they stand taller than `room`.
    static void extend_from_tail(ShapedContainer&, TableTail&, float room);
    // The rest of a table that starts a page at child `child`, the header rows repeated above
    // it, as the flow cut it there.
    // A page start inside that child, a row, takes it up where `cut` says.
    ShapedContainer table_rest(ShapedContainer const& table, size_t child, TableTail& tail, CarriedRow const* carried = nullptr, RowCut const* cut = nullptr) const;
    // Copies of a table's header rows for the pages it goes on to; none when they would take
    // half the body or more.
    std::vector<LayoutNode> repeated_header(ShapedContainer const& table) const;
    void collapse_spacing(ShapedParagraph&);
    // Where the paragraph must split on this page; `index` = its item count when it all fits.
    ParagraphSplit fit_lines(ShapedSection const&, ShapedParagraph const&, bool& breaks);
    ParagraphSplit fit_lines(ShapedSection const&, ShapedParagraph const&, std::span<LayoutNode const> items, bool& breaks);
    // Places the paragraph in flow, whose lines `original` lends, as the shaped record itself
    // when the page takes it whole and unchanged; whether it did.
    bool place_as_shaped(ShapedSection&, FramedSection const&, ShapedParagraph&, LayoutNode const& original);
    void place_endnotes(ShapedSection&, FramedSection const&);
    void place_note(ShapedSection&, FramedSection const&, ShapedNote);
    // Takes the footnotes off the body of every page, puts them behind a copy of the page's
    // section separator and stacks them above the foot of the body area; a footer goes down
    // as far as comment boxes lengthened its page.
    void gather_footnotes(std::vector<ShapedSection> const&);

    // What pagination keeps of the node in flow, set for body node `i` of a section's.
    void begin_node(FramedSection const&, uint64_t first_node, size_t i);
    // Places a dormant paragraph, body node `i`, as it is where its one line fits whole on the
    // page and nothing but its height and spacing decide its place (no drawings, one column, no
    // chain, no later paragraph to change it); false, with nothing done, for any other.
    bool flow_dormant(ShapedSection&, FramedSection const&, LayoutNode const& node, uint64_t first_node, size_t i);
    // The paragraph a page's body node is, for the spacing of the one after it: the dormant
    // paragraph placed last as its properties.
    ShapedParagraph const* body_paragraph_of(LayoutNode const&) const;
    // The last node of a page's body before its comment boxes, when it is a paragraph.
    ShapedParagraph const* last_body_paragraph(std::vector<LayoutNode> const& body) const;
    // The node as pagination reads it: a dormant paragraph (body node `i` of the section
    // `framed` frames) shaped again, kept until it is flowed.
    LayoutNode const& readable(LayoutNode const& node, FramedSection const& framed, size_t i);
    // Lets go of the node `readable` shaped again for `node`, once it is flowed.
    void forget_woken(LayoutNode const& node);

    PageCursor m_cursor;
    Shaper m_shaper;
    // The dormant paragraphs shaped again, by the node they stand for: the one in flow and
    // those a chain measured ahead of it.
    std::vector<std::pair<LayoutNode const*, std::unique_ptr<LayoutNode>>> m_woken;
    // The properties of the dormant paragraph placed last (`flow_dormant`).
    ShapedParagraph m_placed_dormant;
    // The section in flow and the index of its first body node among all sections' nodes.
    FramedSection const* m_flow_framed { nullptr };
    uint64_t m_flow_first_node { 0 };
    PaginationSettings m_settings;
    std::vector<ShapedNote> m_pending_endnotes;
    // The page being opened is the first of its section.
    bool m_section_first_page { false };
    // The page being opened is a blank one put in for a section's parity.
    bool m_blank_page { false };

    // The start of every page opened, and what the next start is made of: the node in flow,
    // the nodes placed before it and its space before.
    std::vector<PageStart> m_starts;
    uint64_t m_section_i { 0 };
    uint64_t m_node { 0 };
    // The framed block of the node in flow, for laying its lines out again beside drawings.
    FramedBlock const* m_framed_block { nullptr };
    // Its lines are laid out beside drawings or for a column's width: in these slots, for a
    // column that much wider than the first (narrower when negative).
    bool m_lines_wrapped { false };
    // The lines of the shaped paragraph that the next paragraph flowed takes as it goes.
    std::span<LayoutNode const> m_lent_items;
    // The short paragraph lending them, to be placed as it is if the page takes it whole.
    LayoutNode const* m_lent_from { nullptr };
    // The pages laid out may hold the shaped paragraphs they show whole (`PlacedParagraph`).
    bool m_share_whole { false };
    uint64_t m_placed_as_shaped { 0 };
    WrapPlan m_plan;
    float m_plan_width_change { 0 };
    // A footnote was cut with its lines: the items earlier pages took are not counted.
    bool m_note_cut { false };
    uint64_t m_placed_before_node { 0 };
    float m_node_space_before { 0 };
    // The items of the node in flow that earlier pages took, and whether the node is a paragraph
    // split only between its lines so far (so that a page can start with its rest).
    uint64_t m_node_item { 0 };
    bool m_node_split_clean { true };
    // A table node cut cleanly under cells merged down past the cut: its first row's cells
    // as the cut left them.
    std::shared_ptr<CarriedRow const> m_node_carried;
    // A table node cut inside a row, the row at `m_node_item`: where each of its cells goes on.
    std::shared_ptr<RowCut const> m_node_row_cut;
    // The last node whose size some page break so far depended on: a chain that keeps with the
    // next is measured ahead of its place.
    uint64_t m_looked_ahead { 0 };
    // Of that node, the children before this index were measured (a table's rows).
    uint64_t m_looked_ahead_end { 0 };
    // The last node of a chain that keeps with the next but is longer than a page.
    std::optional<uint64_t> m_long_chain_end;
    // Endnotes are being placed: the pages opened now start with no node.
    bool m_placing_notes { false };
    // The break pending goes to the next column.
    bool m_column_break { false };
    // Where the part of the last page the section fills began: the node in flow there (its
    // items placed before), and the cursor, page and section as they stood.
    struct ColumnsStart {
        bool valid { false };
        bool resumable { false };
        size_t page { 0 };
        size_t body_size { 0 };
        uint64_t node { 0 };
        uint64_t item { 0 };
        float space_before { 0 };
        float cursor_y { 0 };
        float body_top { 0 };
        float body_bottom { 0 };
        float page_bottom { 0 };
        float column_lengthened { 0 };
        float lengthened { 0 };
        bool separator_placed { false };
        bool break_pending { false };
        uint64_t placed { 0 };
        Rect content_rect;
        Rect page_rect;
        size_t endnotes { 0 };
        size_t exclusions { 0 };
        size_t wraps { 0 };
    };
    ColumnsStart m_columns_start;
    // Columns are being balanced: what does not fit fails the trial instead of opening pages.
    bool m_balancing { false };
    bool m_balance_overflow { false };
    // Pages of before, by the node and item that start them; the first page laid out anew that
    // starts as one of them (its index here and there).
    PageReuse const* m_previous { nullptr };
    std::multimap<std::pair<uint64_t, uint64_t>, size_t> m_previous_by_node;
    std::optional<std::pair<size_t, size_t>> m_match;
};

}
