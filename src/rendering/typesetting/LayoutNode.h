#pragma once

#include "docx/core/BlockId.h"
#include "rendering/Geometry.h"
#include "rendering/framing/FramedBlock.h"
#include "rendering/text/LaidOutText.h"
#include "stdx/CompactList.h"
#include "stdx/SoloList.h"
#include "stdx/Color.h"
#include "stdx/SharedConst.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The tree of the shaped and paginated stages: paragraphs of lines, comment boxes, containers
// (tables, rows, cells, groups), images and empty nodes. Lengths are layout units, y downwards.
// Nodes are moved, never copied behind the reader's back: a deep copy is `clone()`.
namespace quarvel::rendering {

struct LayoutNode;
struct PaginatedPage;
struct ShapedParagraph;
struct ShapedComment;
struct ShapedContainer;

// A drawing that text goes beside, where it stands on its page: the bands it takes from the
// lines beside it (its box, or slices of its outline, widened by its distances) and the sides
// text goes on (`FloatPlacement::sides`).
struct WrapArea {
    std::vector<Rect> bands;
    uint8_t sides { 0 };
    // The least room beside it that a line takes.
    float least_room { 0 };
};

// A shaped footnote, endnote or note separator.
struct ShapedNote {
    std::vector<LayoutNode> nodes;
    int64_t note_id { 0 };
    // Characters before the reference, in the text of the segment that holds it.
    uint64_t offset { 0 };
    bool separator { false };

    ShapedNote clone() const;
    // The sum of the heights of its nodes.
    float area_height() const;
};

// What the paginator hands to a paragraph split.
enum class SplitResult : uint8_t {
    Overflow = 0,
    // A footnote of the last line that stays does not fit: the line stays with the notes
    // that fit, and the note that does not is cut.
    NoteTooTall = 1,
};

struct ParagraphSplit {
    SplitResult result { SplitResult::Overflow };
    // How many footnotes of the last kept line fitted (for NoteTooTall).
    size_t note_index { 0 };
    // The space left for footnotes on the page (for NoteTooTall).
    float available { 0 };
    // The number of items that fit.
    size_t index { 0 };
};

// How far a node's box reaches sideways, and whether it has a height: what the rows of a
// container are made from. Moving a node down changes neither, so paragraphs and containers
// keep theirs. A box for which that does not hold (a rectangle that could equal a line's
// without text, negative heights or spacing, infinite places) is not `known` and is measured
// from its bounds each time.
struct HorizontalExtent {
    float min_x { 0 };
    float max_x { 0 };
    // Its bounds have a height: some line, picture or box inside has a rectangle.
    bool has_height { false };
    // Its bounds are never the rectangle of a line without text, so the boxes around it
    // take it in.
    bool taken_in { true };
    bool known { true };
};

// What a paragraph or container measured of its items. A child replaced in place leaves it
// stale: whoever does that resets the memo.
class ItemsMeasures {
public:
    // A paragraph: the heights of items that are all lines (or empty). A container: the sum of
    // its rows' tallest counted children, without margins or limits. A height in a float's
    // room: one that came out NaN is measured again each time.
    OptionalLength items_height;
    // A paragraph: the height of the first item's row, when it is a line. A container: its first
    // row's least height, without footnotes.
    OptionalLength first_row_height;

    // Some line inside holds footnotes, endnotes or comments (still true once they are taken).
    std::optional<bool> notes() const;
    void set_notes(bool);
    void forget_notes() { m_flags &= static_cast<uint8_t>(~(notes_known | notes_held)); }
    std::optional<HorizontalExtent> extent() const;
    void set_extent(HorizontalExtent const&);

private:
    static constexpr uint8_t notes_known = 1;
    static constexpr uint8_t notes_held = 2;
    static constexpr uint8_t extent_known = 4;
    static constexpr uint8_t extent_has_height = 8;
    static constexpr uint8_t extent_taken_in = 16;
    static constexpr uint8_t extent_measurable = 32;

    // The extent's edges, its flags and the notes' beside them.
    float m_min_x { 0 };
    float m_max_x { 0 };
    uint8_t m_flags { 0 };
};

// A container's measures, with the child list they were measured from: a list that has moved
// or changed its length is measured again.
class ItemsMemo : public ItemsMeasures {
public:
    // 32 bits, in the measures' last room: every container holds a memo, and the pages hold
    // copies of most of them.
    uint32_t count { 0 };
    void const* items { nullptr };

    // Forgets what it holds unless `list` is the one it was measured from.
    void check(void const* list, size_t size);
};

static_assert(sizeof(ItemsMemo) == 32);

// A paragraph's measures, keyed on the mark they set on its items (which may stand in the
// paragraph and move with it): any change to the list takes the mark off, so that they hold
// wherever the paragraph is moved with its items and for no other list.
class ParagraphMemo : public ItemsMeasures {
public:
    using Items = stdx::SoloList<LayoutNode, ParagraphMemo>;

    // Forgets what it holds unless the items keep its mark.
    void check(Items const& list);
    // Whether it was measured from `list` and still holds, without forgetting.
    bool holds_for(Items const& list) const;
    // Its copy for a copy of the list it holds for (and the copy marked); nothing held
    // unless it holds for `list`.
    ParagraphMemo carried(Items const& list, Items const& copies) const;
};

// A paragraph of more than one item holds one beside its items' vector, in the room its one
// item in place would take: no key beside the mark.
static_assert(sizeof(ParagraphMemo) == 20);

// A paragraph's style id, shared with the framed paragraph and the others of its style (one
// pointer, where every paragraph and every page's copy of one holds it); compared by value.
class StyleId {
public:
    StyleId() = default;
    StyleId(stdx::SharedConst<std::string> id)
        : m_id(std::move(id))
    {
    }
    StyleId(std::string id)
        : m_id(stdx::SharedConst<std::string>::make(std::move(id)))
    {
    }
    StyleId(char const* id)
        : StyleId(std::string(id))
    {
    }

    explicit operator bool() const { return m_id != nullptr; }
    std::string const& operator*() const { return *m_id; }
    std::string const* operator->() const { return m_id.get(); }
    bool operator==(StyleId const& other) const { return m_id == other.m_id || (m_id && other.m_id && *m_id == *other.m_id); }
    bool operator==(char const* other) const { return m_id && *m_id == other; }
    bool operator==(std::string_view other) const { return m_id && *m_id == other; }

private:
    stdx::SharedConst<std::string> m_id;
};

// A line's row text, with its height once measured from it: pagination stacks every line a
// few times, and the text lies elsewhere in memory. Given another text, it measures that one.
class LineText {
public:
    using Text = std::shared_ptr<LaidOutText const>;

    LineText() = default;
    LineText(std::nullptr_t) { }
    explicit LineText(Text text)
        : m_text(std::move(text))
    {
    }
    LineText& operator=(Text text)
    {
        m_text = std::move(text);
        m_height = not_measured;
        return *this;
    }
    LineText& operator=(std::nullptr_t) { return *this = Text(); }

    Text const& shared() const { return m_text; }
    operator Text const&() const { return m_text; }
    LaidOutText const* get() const { return m_text.get(); }
    LaidOutText const& operator*() const { return *m_text; }
    LaidOutText const* operator->() const { return m_text.get(); }
    explicit operator bool() const { return m_text != nullptr; }
    bool operator==(LineText const& other) const { return m_text == other.m_text; }
    bool operator==(Text const& other) const { return m_text == other; }
    bool operator==(std::nullptr_t) const { return m_text == nullptr; }

    // The first row's height; 0 without a row or when its rectangle is not finite.
    float height() const;

private:
    static constexpr float not_measured = std::numeric_limits<float>::quiet_NaN();

    Text m_text;
    mutable float m_height { not_measured };
};

// The comment boxes, notes and objects of a line: few lines hold any, so they stand in a block
// of their own that a line makes when it is first given one.
struct LineAttachments {
    // Comment boxes anchored in the line (kind Comment), footnotes and endnotes referenced in
    // it; the paginator takes them off.
    stdx::CompactList<LayoutNode> comments;
    stdx::CompactList<ShapedNote> footnotes;
    stdx::CompactList<ShapedNote> endnotes;
    // The pictures, drawings and charts standing in the line, at their places on it; they
    // move with it.
    stdx::CompactList<LayoutNode> objects;

    bool empty() const { return comments.empty() && footnotes.empty() && endnotes.empty() && objects.empty(); }
};

// Lines are most of the nodes of a document: their comments, notes and objects, nearly always
// none, are one pointer, and the fields after the row text take the room its height leaves.
// Reading a list never makes the block; `attachments()` does.
struct ShapedLine {
    // Exactly this row of the text layout, sharing the paragraph's job.
    [[no_unique_address]] LineText row_text;
    float x { 0 };
    float y { 0 };
    // The line ends a segment closed by a page break, or by a column break.
    bool closes_segment { false };
    bool breaks_column { false };

    // Its lists, each empty while it has no block.
    inline std::span<LayoutNode> comments();
    inline std::span<LayoutNode const> comments() const;
    std::span<ShapedNote> footnotes() { return m_attachments ? std::span<ShapedNote>(m_attachments->footnotes) : std::span<ShapedNote>(); }
    std::span<ShapedNote const> footnotes() const { return m_attachments ? std::span<ShapedNote const>(m_attachments->footnotes) : std::span<ShapedNote const>(); }
    std::span<ShapedNote> endnotes() { return m_attachments ? std::span<ShapedNote>(m_attachments->endnotes) : std::span<ShapedNote>(); }
    std::span<ShapedNote const> endnotes() const { return m_attachments ? std::span<ShapedNote const>(m_attachments->endnotes) : std::span<ShapedNote const>(); }
    inline std::span<LayoutNode> objects();
    inline std::span<LayoutNode const> objects() const;
    // Whether it holds no comments, notes or objects.
    bool bare() const { return !m_attachments || m_attachments->empty(); }
    // Its lists, to add to or change: the block is made on the first call.
    LineAttachments& attachments()
    {
        if (!m_attachments)
            m_attachments = std::make_unique<LineAttachments>();
        return *m_attachments;
    }
    // The block, or nothing when none was made.
    LineAttachments const* held_attachments() const { return m_attachments.get(); }
    // A list taken off, the line left without it (and without its block once it holds none).
    stdx::CompactList<LayoutNode> take_comments() { return take(&LineAttachments::comments); }
    stdx::CompactList<ShapedNote> take_footnotes() { return take(&LineAttachments::footnotes); }
    stdx::CompactList<ShapedNote> take_endnotes() { return take(&LineAttachments::endnotes); }

    ShapedLine clone() const;
    // Gives `copy` copies of its comments, notes and objects (a block only when it holds some).
    void clone_attachments_into(ShapedLine& copy) const;

    // One line per row of `text`, each with a laid-out text of its own row that shares the
    // job: the row's height changed by the spacing rule when a spacing is given, re-based to
    // y 0 and snapped to the pixel grid; lines at `x`, y 0. On a line grid (`grid_pitch` above
    // 0) a row takes whole pitches, its text in their middle, before the spacing rule applies;
    // an exact rule leaves the grid.
    static void cut_rows(std::vector<LayoutNode>& output, LaidOutText const& text, LineRule rule, std::optional<float> spacing, float pixels_per_point, float x, float grid_pitch = 0);
    // The same texts, one per row, without the lines; a text given whole gives its rows up.
    static std::vector<std::shared_ptr<LaidOutText const>> cut_row_texts(LaidOutText const& text, LineRule rule, std::optional<float> spacing, float pixels_per_point, float grid_pitch = 0);
    static std::vector<std::shared_ptr<LaidOutText const>> cut_row_texts(LaidOutText&& text, LineRule rule, std::optional<float> spacing, float pixels_per_point, float grid_pitch = 0);

    // The row's height; 0 without a row or when its rectangle is not finite.
    float row_height() const;
    // What proportional spacing adds below the row's text: it may run past the foot of a page.
    float spacing_extra() const;
    float footnotes_height() const;

private:
    template<typename Item>
    stdx::CompactList<Item> take(stdx::CompactList<Item> LineAttachments::*list)
    {
        if (!m_attachments)
            return {};
        stdx::CompactList<Item> taken = std::move(m_attachments.get()->*list);
        if (m_attachments->empty())
            m_attachments.reset();
        return taken;
    }

    std::unique_ptr<LineAttachments> m_attachments;
};

// A node holds a line in place: the row text, the attachments' pointer and the places.
static_assert(sizeof(ShapedLine) <= 40);

// Held in a block of its own, as few nodes are images.
struct ShapedImage {
    std::string source;
    std::shared_ptr<std::string const> bytes;
    Rect rect;

    ShapedImage clone() const { return *this; }
};

// A paragraph a page shows whole and unchanged but for its place: the shaped stage's own
// record, shared, put at `top` with the page's space before it. Its lines' places on the page
// are worked out as it is read, as `ShapedParagraph::arrange` and a move down by `top` would
// give them; it holds lines and empty items only, none with objects, notes or comments.
struct PlacedParagraph {
    std::shared_ptr<ShapedParagraph const> shaped;
    float top { 0 };
    float space_before { 0 };

    // The paragraph as the page holds it: the shaped one arranged and moved down.
    ShapedParagraph materialize() const;
    // Its bounds on the page, as the materialized paragraph's.
    Rect bounds() const;
    // Each item with its y on the page (a line's; 0 for a line without text or an empty item).
    template<typename Visit>
    void for_each_item(Visit const& visit) const;
};

struct ParagraphLook;

// What the walks over a page's text read of a dormant paragraph's line, in one word: where its
// entries stand among its glyphs (each glyph from `first` to `end` one entry, the others a list
// label or the paragraph mark) and what a word count finds among those: whether any carries a
// character, whether the first and the last that do are white space, and how often white space
// follows other characters.
struct DormantLineText {
    static constexpr size_t first_limit = size_t(1) << 4;
    static constexpr size_t end_limit = size_t(1) << 12;
    uint32_t first : 4 { 0 };
    uint32_t end : 12 { 0 };
    uint32_t words_ended : 13 { 0 };
    uint32_t any_character : 1 { 0 };
    uint32_t starts_white : 1 { 0 };
    uint32_t ends_white : 1 { 0 };

    size_t entries() const { return end - first; }
    // A line's, from its row text; none when its glyphs do not take one position each, are
    // too many or carry more than the entries and the label and mark around them.
    static std::optional<DormantLineText> of(LaidOutText const&);

    bool operator==(DormantLineText const&) const = default;
};
static_assert(sizeof(DormantLineText) == 4);

// A body paragraph of one bare line let go after shaping, to be shaped again from its framed
// block where it is read (`Shaper::wake`): what pagination reads of it (its spacing, its line's
// height), and the look record it shares with its neighbours, which shaping it alone would make
// anew. On a page it stands for the paragraph placed whole (`PlacedParagraph`): it keeps where,
// and how far past the page's first body node its node lies.
struct DormantParagraph {
    stdx::SharedConst<ParagraphLook> look;
    docx::BlockId block_id { 0 };
    // The shaped record's space before and its line's height and text.
    float space_before { 0 };
    float row_height { 0 };
    DormantLineText text;
    float top { 0 };
    // Its space before where it stands (the shaped record's in the shaped stage).
    float placed_before { 0 };
    uint32_t node { 0 };

    // Its height from that space before.
    float height() const;
    uint32_t section_index() const;
};

enum class LayoutNodeKind : uint8_t {
    Paragraph,
    Line,
    Comment,
    Container,
    Image,
    Empty,
    Placed,
    Dormant,
};

// Whether a minimum height counts the footnotes that must go on the same page.
enum class NoteHeights : uint8_t {
    Included,
    Excluded,
};

// A node is as large as its largest kind held in place: lines (most of the nodes) and placed
// paragraphs are; paragraphs, comments, containers and images are held in a block of their own.
// A paragraph's block may be shared with the pages that show it (`PlacedParagraph`): changing
// it through a node that shares it copies it first.
struct LayoutNode {
    std::variant<std::shared_ptr<ShapedParagraph>, ShapedLine, std::unique_ptr<ShapedComment>, std::unique_ptr<ShapedContainer>, std::unique_ptr<ShapedImage>, std::monostate, PlacedParagraph, DormantParagraph> payload;

    LayoutNode()
        : payload(std::monostate {})
    {
    }
    inline LayoutNode(ShapedParagraph value);
    LayoutNode(PlacedParagraph value)
        : payload(std::move(value))
    {
    }
    LayoutNode(ShapedLine value)
        : payload(std::move(value))
    {
    }
    LayoutNode(DormantParagraph value)
        : payload(std::move(value))
    {
    }
    inline LayoutNode(ShapedComment value);
    inline LayoutNode(ShapedContainer value);
    LayoutNode(ShapedImage value)
        : payload(std::make_unique<ShapedImage>(std::move(value)))
    {
    }
    LayoutNode(LayoutNode&&) = default;
    LayoutNode& operator=(LayoutNode&&) = default;
    LayoutNode(LayoutNode const&) = delete;
    LayoutNode& operator=(LayoutNode const&) = delete;

    static LayoutNode empty() { return LayoutNode(); }
    LayoutNode clone() const;

    LayoutNodeKind kind() const { return static_cast<LayoutNodeKind>(payload.index()); }
    inline ShapedParagraph* as_paragraph();
    ShapedParagraph const* as_paragraph() const
    {
        auto const* held = std::get_if<std::shared_ptr<ShapedParagraph>>(&payload);
        return held ? held->get() : nullptr;
    }
    // The paragraph's record, for a page to share.
    std::shared_ptr<ShapedParagraph const> shared_paragraph() const
    {
        auto const* held = std::get_if<std::shared_ptr<ShapedParagraph>>(&payload);
        return held ? *held : nullptr;
    }
    PlacedParagraph const* as_placed() const { return std::get_if<PlacedParagraph>(&payload); }
    DormantParagraph const* as_dormant() const { return std::get_if<DormantParagraph>(&payload); }
    // A body paragraph of one bare line, not split or joined, lets its shaped record go and
    // keeps what waking it needs; false, the node left as it is, for any other.
    bool go_dormant();
    // What a dormant node keeps of such a paragraph; nothing for any other.
    static std::optional<DormantParagraph> dormant_of(ShapedParagraph const&);
    // A placed paragraph becomes a paragraph of the node's own; other nodes stay as they are.
    void own();
    ShapedLine* as_line() { return std::get_if<ShapedLine>(&payload); }
    ShapedLine const* as_line() const { return std::get_if<ShapedLine>(&payload); }
    ShapedComment* as_comment() { return boxed<ShapedComment>(); }
    ShapedComment const* as_comment() const { return boxed<ShapedComment>(); }
    ShapedContainer* as_container() { return boxed<ShapedContainer>(); }
    ShapedContainer const* as_container() const { return boxed<ShapedContainer>(); }
    ShapedImage* as_image() { return boxed<ShapedImage>(); }
    ShapedImage const* as_image() const { return boxed<ShapedImage>(); }

    // Whether it takes vertical space: every node but a floating container.
    bool is_counted() const;

    float height() const;
    Rect bounds() const;
    // Its x range and height test, for the rows of the container that holds it.
    HorizontalExtent horizontal_extent() const;
    // The width of its bounds.
    float width() const;
    // A paragraph's box: its edges, its items and its spacing.
    Rect group_bounds() const;
    // A container's box: its edges, its children, margins and height limits.
    Rect block_bounds() const;
    // Moves the node down; floating containers inside it stay where they are.
    void translate_y(float dy);
    // Moves the node sideways, into another column: everything in it but the floating
    // containers placed against the page.
    void translate_x(float dx);
    // The least height the node needs on a page: its first line (with that line's footnotes
    // unless excluded) and its spacing.
    float min_height(NoteHeights = NoteHeights::Included) const;
    // The heights of the footnotes referenced by the lines inside the node.
    float footnotes_height() const;
    // Whether some line inside holds footnotes, endnotes or comments; measured once for a
    // paragraph's or container's items, so it may still say so after they were taken off.
    bool holds_notes() const;
    // Arranges a paragraph, comment or container; the other kinds have nothing to arrange.
    void arrange();
    // Positions the floating containers inside a placed node against `page` or the node's y;
    // those that text goes beside or round are noted on the page.
    void anchor_floats(PaginatedPage& page, float y);
    // Where the floating containers inside the node that text goes beside would stand, were it
    // placed at y on `page`; added to `areas`.
    void float_wrap_areas(PaginatedPage const& page, float y, std::vector<WrapArea>& areas) const;

    // Every line inside the node: a paragraph's items, a container's children, recursively.
    // Comments, images and empty nodes hold none.
    void for_each_line(std::function<void(ShapedLine&)> const&);
    void for_each_line(std::function<void(ShapedLine const&)> const&) const;
    // The notes and comments of those lines, taken off them in document order.
    std::vector<ShapedNote> take_footnotes();
    std::vector<ShapedNote> take_endnotes();
    std::vector<LayoutNode> take_comments();

private:
    // Gives the node a copy of the paragraph's block of its own.
    void unshare_paragraph();

    template<typename T>
    T* boxed() const
    {
        auto const* held = std::get_if<std::unique_ptr<T>>(&payload);
        return held ? held->get() : nullptr;
    }
};

// Every short paragraph holds one in its block, and a page body one for each it places.
static_assert(sizeof(LayoutNode) == 48);

// A paragraph's items: one (a paragraph of one line) in place, more in a vector with the
// paragraph's measures beside it.
using ParagraphItems = ParagraphMemo::Items;

// What few paragraphs have: shading, borders, and the room the borders' top and bottom lines
// take inside the spacing (between two paragraphs of the same borders, the line between them
// takes the lower one's top). Never changed once made: the copies of a paragraph share it.
struct ParagraphDecoration {
    std::shared_ptr<ParagraphBorders const> borders;
    std::optional<stdx::Color> shading;
    float border_above { 0 };
    float border_below { 0 };

    // The record of that shading and those borders, the room of their lines above and below
    // the text; none without either.
    static stdx::SharedConst<ParagraphDecoration> of(std::optional<stdx::Color> shading, std::shared_ptr<ParagraphBorders const> borders);
};

// What whole runs of paragraphs have alike (their format, edges, section, shading and borders),
// shared by them: the shaper hands the same record to a paragraph equal to the one before it.
// Never changed once made; a paragraph given another value takes a record of its own.
struct ParagraphLook {
    StyleId style_id;
    // None for a paragraph without shading or borders.
    stdx::SharedConst<ParagraphDecoration> decoration;
    // Its list (w:numId), 0 out of lists.
    uint64_t list { 0 };
    float space_after { 0 };
    float x0 { 0 };
    float x1 { 0 };
    uint32_t section_index { 0 };
    bool contextual_spacing : 1 { false };
    // Its space before or after is automatic.
    bool auto_before : 1 { false };
    bool auto_after : 1 { false };
    bool widow_control : 1 { true };
    bool keep_lines : 1 { false };
    // Stays on the page where the next node starts.
    bool keep_next : 1 { false };
    bool page_break_before : 1 { false };

    // Equal values: equal style ids and decorations, not only the same ones.
    bool operator==(ParagraphLook const&) const;
    // Pagination places a dormant paragraph of this look as it stands: nothing later changes
    // it (its spacing lifted or its borders joined by the next), nor does it head a chain or
    // open a page.
    bool flows_as_it_stands() const { return !decoration && !contextual_spacing && !auto_after && !keep_next && !page_break_before; }
};

// Each shaped paragraph is a block of its own, shared by the page that shows it whole (a page
// holds copies of those it splits or changes): what a page changes of it stands in place (the
// flags and the block id take the last bytes of the items' room), what runs of paragraphs
// share in one record (`ParagraphLook`).
struct ShapedParagraph {
    // Per segment its inline objects, then its lines, top to bottom.
    [[no_unique_address]] ParagraphItems items;
    // Joined to the paragraph above (no top line) or below (the between line for a bottom one).
    bool joined_above : 1 { false };
    bool joined_below : 1 { false };
    // Set on the part that stays when the paragraph is split.
    bool is_split : 1 { false };

private:
    // What it measured of items in place, kept while they keep their mark: their notes, and
    // its extent as its own edges with at most one of them moved (to `m_extent_edge`). In a
    // byte of their own: a const reader writes them, and no write of the flags above meets it.
    bool : 0;
    mutable bool m_notes_known : 1 { false };
    mutable bool m_notes_held : 1 { false };
    mutable bool m_extent_kept : 1 { false };
    mutable bool m_extent_has_height : 1 { false };
    mutable bool m_extent_measurable : 1 { false };
    mutable bool m_extent_min_moved : 1 { false };
    mutable bool m_extent_max_moved : 1 { false };

public:
    docx::BlockId block_id { 0 };
    float space_before { 0 };

private:
    // In the room before the look.
    mutable float m_extent_edge { 0 };

public:
    // What it measured of its items, beside their block; none for items in place (one line
    // or none), which are measured each time but for their notes and extent.
    ParagraphMemo* memo() const { return items.side(); }
    // Forgets what it measured of its items (for a change to an item in place).
    void forget_measures() const;
    // Some line inside holds footnotes, endnotes or comments, measured once for its items
    // (still true once they are taken).
    bool holds_notes() const;

    // The shared record; the default one while it holds none.
    ParagraphLook const& look() const;
    stdx::SharedConst<ParagraphLook> const& shared_look() const { return m_look; }
    // Equal looks: the same record, or records of equal values.
    bool same_look(ShapedParagraph const& other) const { return m_look == other.m_look || look() == other.look(); }
    void set_look(stdx::SharedConst<ParagraphLook> look) { m_look = std::move(look); }
    void set_look(ParagraphLook look) { m_look = stdx::SharedConst<ParagraphLook>::make(std::move(look)); }

    StyleId const& style_id() const { return look().style_id; }
    uint64_t list() const { return look().list; }
    float space_after() const { return look().space_after; }
    float x0() const { return look().x0; }
    float x1() const { return look().x1; }
    uint32_t section_index() const { return look().section_index; }
    bool contextual_spacing() const { return look().contextual_spacing; }
    bool auto_before() const { return look().auto_before; }
    bool auto_after() const { return look().auto_after; }
    bool widow_control() const { return look().widow_control; }
    bool keep_lines() const { return look().keep_lines; }
    bool keep_next() const { return look().keep_next; }
    bool page_break_before() const { return look().page_break_before; }
    // Each gives the paragraph a record of its own unless the value is the one it has.
    void set_style_id(StyleId value);
    void set_list(uint64_t value);
    void set_space_after(float value);
    void set_x0(float value);
    void set_x1(float value);
    // Both edges in one change.
    void set_edges(float left, float right);
    void set_section_index(uint32_t value);
    void set_contextual_spacing(bool value);
    void set_auto_before(bool value);
    void set_auto_after(bool value);
    void set_widow_control(bool value);
    void set_keep_lines(bool value);
    void set_keep_next(bool value);
    void set_page_break_before(bool value);

    std::optional<stdx::Color> shading() const { return decoration() ? decoration()->shading : std::nullopt; }
    ParagraphBorders const* borders() const { return decoration() ? decoration()->borders.get() : nullptr; }
    float border_above() const { return decoration() ? decoration()->border_above : 0.0f; }
    float border_below() const { return decoration() ? decoration()->border_below : 0.0f; }
    ParagraphDecoration const* decoration() const { return m_look ? m_look->decoration.get() : nullptr; }
    // Gives it this shading and these borders, their lines' room as the borders ask; no block
    // for neither.
    void decorate(std::optional<stdx::Color> shading, std::shared_ptr<ParagraphBorders const> borders);
    // The room its borders' lines take changed (in a block of its own).
    void set_border_room(float above, float below);

    ShapedParagraph clone() const;
    // The same properties and no items.
    ShapedParagraph clone_properties() const;
    // Stacks the items from `space_before` down, relative to the paragraph's top (y 0).
    void arrange();
    // Keeps the items that fit and returns the rest, with footnotes carried across; nothing
    // when no item moves.
    std::optional<ShapedParagraph> split(ParagraphSplit const&);
    // Splits before the first item whose running height (from the space before) passes
    // `available`, keeping the items that fit, fewer so that under widow control no line stands
    // alone on either side; nothing when none may stay, when its lines keep together, or when
    // all fit.
    std::optional<ShapedParagraph> split_at_height(float available);
    // How many of its items stay before a cut after `kept` of them under widow control: no
    // line stands alone on either side of the cut (0 moves the paragraph whole).
    size_t widow_controlled(size_t kept) const;
    // How many of its items fit in `available` below its space before (the space after may
    // run past it).
    size_t items_within(float available) const;
    // Its edges, its items (lines without text left out) and its spacing.
    Rect bounds() const;
    // The counted items' heights and the spacing.
    float height() const { return height_with_space_before(space_before); }
    // Its height were its space before `before`.
    float height_with_space_before(float before) const;
    HorizontalExtent horizontal_extent() const;

private:
    // Its record changed by `change`: a new one unless the value already holds.
    template<typename Change>
    void change_look(Change const& change);
    // Forgets what it kept of items in place unless they keep their mark (and marks them).
    void check_kept() const;
    // Keeps the extent of items in place unless both of its edges moved.
    void keep_extent(HorizontalExtent const& extent) const;

    stdx::SharedConst<ParagraphLook> m_look;
};

// With its shared count and its one line, one block of 96 bytes; its look is shared.
static_assert(sizeof(ShapedParagraph) == 72);

// Whether automatic spacing goes between two paragraphs, one after the other: Word leaves it
// out between the items of a list, below the one and above the other.
inline bool auto_spacing_dropped(ShapedParagraph const& previous, ShapedParagraph const& next)
{
    return previous.list() != 0 && next.list() == previous.list();
}

struct ShapedComment {
    // Counted characters from the reference to the end of the line it hangs on.
    std::optional<uint64_t> anchor_distance;
    std::optional<uint64_t> range_start;
    std::optional<uint64_t> range_end;
    std::vector<LayoutNode> blocks;
    // Kept apart: most nodes are lines, and every node is as large as the largest kind.
    std::unique_ptr<ShapedParagraph> header;
    int64_t comment_id { 0 };

    ShapedComment clone() const;
    // The header 4 units below the box's top, the content 4 units below the header.
    void arrange();
};

// Space above the header (and above the content without one), between header and content,
// and the box's total padding.
inline constexpr float comment_padding_top = 4;
inline constexpr float comment_header_gap = 4;
inline constexpr float comment_box_extra = 18;

// A cell's or container's content sits at its top, centre or bottom.
enum class VerticalAlignment : uint8_t {
    Top = 0,
    Centre = 1,
    Bottom = 2,
};

// The vertical reference of a floating container.
inline constexpr uint8_t vertical_reference_page = 1;
inline constexpr uint8_t vertical_reference_paragraph = 2;

// The rows of a container: for each row the indices of its children, in order.
using ContainerRows = std::vector<std::vector<size_t>>;

// One row of a container: its children from `begin` up to `end`.
struct ContainerRow {
    size_t begin { 0 };
    size_t end { 0 };
};

// The rows of a container one after the other, kept nowhere: children that fit side by side
// share a row; a child as wide as the container has its own (after an empty first row when it
// comes first). The children of a table row are one row.
class ContainerRowWalk {
public:
    explicit ContainerRowWalk(ShapedContainer const&);
    std::optional<ContainerRow> next();

private:
    float width_of(size_t child) const;

    ShapedContainer const& m_container;
    float m_width { 0 };
    size_t m_next { 0 };
    bool m_started { false };
};

struct ShapedContainer {
    std::vector<LayoutNode> children;
    std::optional<stdx::Color> fill;
    std::optional<float> min_height;
    std::optional<float> max_height;
    // A floating container's vertical offset; the y at which an empty container was placed.
    std::optional<float> offset_y;
    std::optional<FramedBorder> border_top;
    std::optional<FramedBorder> border_right;
    std::optional<FramedBorder> border_bottom;
    std::optional<FramedBorder> border_left;
    docx::BlockId block_id { 0 };
    float margin_top { 0 };
    float margin_right { 0 };
    float margin_bottom { 0 };
    float margin_left { 0 };
    float x0 { 0 };
    float x1 { 0 };
    bool is_split { false };
    // 1: takes vertical space; 0: floating, skipped by stacking and heights.
    uint8_t in_flow { 1 };
    uint8_t v_align { 0 };
    uint8_t v_reference { vertical_reference_paragraph };
    // The framed box it was made from: a table, row, cell, group or list.
    FramedBlockKind kind { FramedBlockKind::Group };
    // A cell: the rows it covers from its own down; 0 for a cell that continues the one above.
    uint32_t row_span { 1 };
    // A row: the least height that cells spanning down to it ask of it.
    std::optional<float> spanned_height;
    // A table: the space around each cell.
    float cell_spacing { 0 };
    // A row repeated at the top of each page the table goes on to; `repeated` on its copies.
    bool header_row { false };
    bool repeated { false };
    // A row that moves to the next page whole unless it is taller than a page.
    bool cant_split { false };
    // A floating container's size, alignment and wrap.
    stdx::SharedConst<FloatPlacement> placement;

    ShapedContainer clone() const;
    ShapedContainer clone_properties() const;

    // Its edges, its children (lines without text left out), margins and height limits.
    Rect bounds() const;
    HorizontalExtent horizontal_extent() const;

    // Children that fit side by side share a row; a child as wide as the container has its own.
    ContainerRows rows() const;
    // Margins plus the tallest counted child of each row, at least the first row's minimum.
    float height() const;
    // Gives every descendant its y, relative to the container's top.
    void arrange();
    // Keeps what fits in `available` and returns the rest; nothing when not even the first row
    // fits. `page_room`, the height of an empty page's body, tells a row that cannot split
    // whether a page of its own would hold it.
    std::optional<ShapedContainer> split(float available, float page_room = std::numeric_limits<float>::infinity());
    // A table: gives the last row of every cell that spans rows the height the cell's content
    // needs beyond the rows' own.
    void settle_row_spans();
    // A cell: the spacing between two paragraphs that follow each other is the larger of the
    // upper one's space after and the lower one's space before, as in the body; none where
    // both are of one style and the one has contextual spacing. Done once, after shaping.
    void settle_cell_spacing();
    // A row: every paragraph in it keeps with the next (and it holds one), so it stays on the
    // page of the row after it.
    bool keeps_with_next_row() const;
    // A cell that covers more than its own row: its height does not count for that row.
    bool spans_rows() const { return kind == FramedBlockKind::Cell && row_span > 1; }

    mutable ItemsMemo memo;
};

LayoutNode::LayoutNode(ShapedParagraph value)
    : payload(std::make_shared<ShapedParagraph>(std::move(value)))
{
}

LayoutNode::LayoutNode(ShapedComment value)
    : payload(std::make_unique<ShapedComment>(std::move(value)))
{
}

LayoutNode::LayoutNode(ShapedContainer value)
    : payload(std::make_unique<ShapedContainer>(std::move(value)))
{
}

std::span<LayoutNode> ShapedLine::comments()
{
    return m_attachments ? std::span<LayoutNode>(m_attachments->comments) : std::span<LayoutNode>();
}

std::span<LayoutNode const> ShapedLine::comments() const
{
    return m_attachments ? std::span<LayoutNode const>(m_attachments->comments) : std::span<LayoutNode const>();
}

std::span<LayoutNode> ShapedLine::objects()
{
    return m_attachments ? std::span<LayoutNode>(m_attachments->objects) : std::span<LayoutNode>();
}

std::span<LayoutNode const> ShapedLine::objects() const
{
    return m_attachments ? std::span<LayoutNode const>(m_attachments->objects) : std::span<LayoutNode const>();
}

// The rectangle of a line without text: it takes no part in the boxes around it.
inline constexpr Rect zero_rect {};

ShapedParagraph* LayoutNode::as_paragraph()
{
    auto* held = std::get_if<std::shared_ptr<ShapedParagraph>>(&payload);
    if (!held)
        return nullptr;
    // Shared with a page: this node's changes are its own.
    if (held->use_count() > 1)
        unshare_paragraph();
    return held->get();
}

template<typename Visit>
void PlacedParagraph::for_each_item(Visit const& visit) const
{
    // As `ShapedParagraph::arrange` stacks them, then as a move down by `top` moves them.
    float y = space_before + shaped->border_above();
    for (auto const& item : shaped->items) {
        auto const* line = item.as_line();
        visit(item, line && line->row_text ? y + top : 0.0f);
        y += item.height();
    }
}

std::vector<LayoutNode> clone_nodes(std::span<LayoutNode const>);
std::vector<ShapedNote> clone_notes(std::span<ShapedNote const>);
// Copies of the nodes with each placed paragraph a paragraph of its own, its lines at their
// places: for readers that walk a page's lines.
std::vector<LayoutNode> owned_nodes(std::span<LayoutNode const>);

// Moves the counted nodes down by `dy`.
void translate_counted(std::span<LayoutNode>, float dy);

}
