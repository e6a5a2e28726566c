#pragma once

#include "docx/core/BlockId.h"
#include "rendering/text/RunStyle.h"
#include "rendering/text/TabStop.h"
#include "rendering/text/TextSections.h"
#include "rendering/text/TextLayoutJob.h"
#include "stdx/CompactList.h"
#include "stdx/SharedConst.h"
#include "stdx/SmallString.h"
#include "stdx/SoloList.h"
#include "stdx/Color.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The records of the framed stage: blocks with their horizontal geometry, paragraphs as
// segments of formatted text, and the notes and comments hung on paragraphs. Lengths are
// layout units.
namespace quarvel::rendering {

struct FramedBlock;

// (x0, y0, x1, y1); framing reads the x values, later stages the y values.
struct FramedRect {
    float x0 { 0 };
    float y0 { 0 };
    float x1 { 0 };
    float y1 { 0 };

    bool operator==(FramedRect const&) const = default;
};

struct FramedBorder {
    // The whole width, the gaps between parallel rules included.
    float width { 0 };
    stdx::Color color;
    // Parallel rules across the width: two for a double line, three for a triple one.
    uint8_t rules { 1 };

    bool operator==(FramedBorder const&) const = default;
};

// A box's side: a border or none, in nine bytes (its width kept as bytes, a side without a
// border holds no rules). Boxes are in every block's room, so their sides are kept this small.
class BoxSide {
public:
    BoxSide() = default;
    BoxSide(FramedBorder border)
    {
        std::memcpy(m_width, &border.width, sizeof m_width);
        m_color = border.color;
        // A border always has a rule: none would read as no border.
        m_rules = border.rules == 0 ? 1 : border.rules;
    }
    BoxSide(std::optional<FramedBorder> const& border)
    {
        if (border)
            *this = BoxSide(*border);
    }
    BoxSide(std::nullopt_t) { }

    // The border read out of the side's bytes, for `side->width`.
    struct Read {
        FramedBorder border;
        FramedBorder const* operator->() const { return &border; }
    };

    bool has_value() const { return m_rules != 0; }
    explicit operator bool() const { return has_value(); }
    FramedBorder value() const
    {
        FramedBorder border;
        std::memcpy(&border.width, m_width, sizeof m_width);
        border.color = m_color;
        border.rules = m_rules;
        return border;
    }
    FramedBorder operator*() const { return value(); }
    Read operator->() const { return Read { value() }; }
    void reset() { *this = BoxSide(); }
    operator std::optional<FramedBorder>() const { return has_value() ? std::optional<FramedBorder>(value()) : std::nullopt; }

    bool operator==(BoxSide const& other) const { return has_value() == other.has_value() && (!has_value() || value() == other.value()); }
    // Against an optional border as the optional's own comparison would (its template would
    // otherwise take this side for a border).
    friend bool operator==(BoxSide const& side, std::optional<FramedBorder> const& border) { return side == BoxSide(border); }
    friend bool operator==(std::optional<FramedBorder> const& border, BoxSide const& side) { return side == BoxSide(border); }

private:
    unsigned char m_width[sizeof(float)] {};
    stdx::Color m_color;
    uint8_t m_rules { 0 };
};

static_assert(sizeof(BoxSide) == 9);

// A length or none, in a float's room: none is a NaN, which no framed length is.
class OptionalLength {
public:
    OptionalLength() = default;
    OptionalLength(float value)
        : m_value(value)
    {
    }
    OptionalLength(std::optional<float> value)
        : m_value(value.value_or(none))
    {
    }
    OptionalLength(std::nullopt_t) { }

    bool has_value() const { return !std::isnan(m_value); }
    explicit operator bool() const { return has_value(); }
    float operator*() const { return m_value; }
    float value() const { return m_value; }
    float value_or(float otherwise) const { return has_value() ? m_value : otherwise; }
    void reset() { m_value = none; }
    operator std::optional<float>() const { return has_value() ? std::optional<float>(m_value) : std::nullopt; }

    bool operator==(OptionalLength const& other) const { return has_value() == other.has_value() && (!has_value() || m_value == other.m_value); }
    friend bool operator==(OptionalLength const& length, std::optional<float> const& value) { return length == OptionalLength(value); }
    friend bool operator==(OptionalLength const& length, float value) { return length == OptionalLength(value); }
    friend bool operator==(std::optional<float> const& value, OptionalLength const& length) { return length == OptionalLength(value); }

private:
    static constexpr float none = std::numeric_limits<float>::quiet_NaN();
    float m_value { none };
};

// A piece of a paragraph laid out as one text job. Its objects, the break that closed it and
// its wrap width are held by the paragraph (`FramedParagraph::objects`, `closed`, the format's
// `wrap_width`): nearly no segment has objects or a break, and every segment of a paragraph
// wraps at one width.
struct FramedSegment {
    stdx::SmallString text;
    // Shared by segments of equal sections once framed.
    TextSections sections;

    // A text at least this long is kept with a little room to spare (at most `long_text_room`
    // bytes past it) rather than copied to fit.
    static constexpr size_t long_text = size_t(1) << 20;
    static constexpr size_t long_text_room = 256;

    // Appends a text with its format as one section (an empty text gives an empty section);
    // sections of equal formats share one record.
    void append_run(std::string_view text, RunFormat const& format);
};

// The objects of one segment.
struct SegmentObjects {
    // Drawings and other objects placed with the segment, above its lines or floating.
    stdx::CompactList<FramedBlock> objects;
    // The objects that stand in the segment's lines, one per object character of its text
    // (glyph kind 5), in order; each framed at its size from (the paragraph's left edge, 0).
    stdx::CompactList<FramedBlock> inline_objects;
};

// A footnote, an endnote or a note separator with its framed content.
struct FramedNote {
    std::vector<FramedBlock> blocks;
    // The note's w:id; -1 for the section separators.
    int64_t id { 0 };
    // Characters (not bytes) of the segment's text before the reference mark, and the index
    // of that segment in its paragraph.
    uint64_t anchor { 0 };
    uint64_t segment { 0 };
    bool separator { false };
};

struct FramedParagraph;

// A comment on the paragraph where its marks or its reference stand.
struct FramedComment {
    // Byte offsets in the segment's text of w:commentRangeStart and w:commentRangeEnd.
    std::optional<uint64_t> range_start;
    std::optional<uint64_t> range_end;
    std::vector<FramedBlock> blocks;
    // The author and date line; built once, never changed.
    std::shared_ptr<FramedParagraph const> header;
    int64_t id { 0 };
    // Characters of the segment's text before the w:commentReference, and the index of that
    // segment in its paragraph.
    uint64_t anchor { 0 };
    uint64_t segment { 0 };
    float x0 { 0 };
    float x1 { 0 };
};

// The lines around a paragraph (w:pBdr) and their distances to its text, in layout units.
struct ParagraphBorders {
    std::optional<FramedBorder> top;
    std::optional<FramedBorder> bottom;
    std::optional<FramedBorder> left;
    std::optional<FramedBorder> right;
    // Between two paragraphs of the same borders, and the bar in the left margin.
    std::optional<FramedBorder> between;
    std::optional<FramedBorder> bar;
    float space_top { 0 };
    float space_bottom { 0 };
    float space_left { 0 };
    float space_right { 0 };
    float space_between { 0 };
    // Where the left and right lines stand: outside the indents by their distances.
    float left_edge { 0 };
    float right_edge { 0 };

    bool operator==(ParagraphBorders const&) const = default;
    // The room a top (bottom, between) line takes: its distance and its width.
    float above() const { return top ? space_top + top->width : 0.0f; }
    float below() const { return bottom ? space_bottom + bottom->width : 0.0f; }
    float between_room() const { return between ? space_between + between->width : 0.0f; }
};

enum class LineRule : uint8_t {
    Auto = 0,
    Exact = 1,
    AtLeast = 2,
    None = 3,
};

// A record in a block of its own, or none; a copy of the holder copies it.
template<typename T>
class HeldApart {
public:
    HeldApart() = default;
    HeldApart(HeldApart const& other)
        : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr)
    {
    }
    HeldApart(HeldApart&&) noexcept = default;
    HeldApart& operator=(HeldApart const& other)
    {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    HeldApart& operator=(HeldApart&&) noexcept = default;

    T const* get() const { return m_value.get(); }
    T* get() { return m_value.get(); }
    // The record, made empty when there is none.
    T& made()
    {
        if (!m_value)
            m_value = std::make_unique<T>();
        return *m_value;
    }

private:
    std::unique_ptr<T> m_value;
};

// What few paragraphs hold: their notes, comments, borders, shading and objects.
struct FramedParagraphExtras {
    stdx::CompactList<FramedNote> endnotes;
    stdx::CompactList<FramedNote> footnotes;
    stdx::CompactList<FramedComment> comments;
    // Shared by the paragraph's copies; none without w:pBdr lines.
    std::shared_ptr<ParagraphBorders const> borders;
    // By segment index; a segment past the list's end has none.
    stdx::CompactList<SegmentObjects> segment_objects;
    // The closed segments before the last one, and those of them (or the last) that a column
    // break closed, not a page break; in order.
    stdx::CompactList<uint64_t> closed_segments;
    stdx::CompactList<uint64_t> column_breaks;
    std::optional<stdx::Color> shading;
};

// What a paragraph's properties make of its lines and of its place among the blocks: nearly
// every paragraph of a document has one of a few, which the framer shares (`Framer::shared_format`).
struct ParagraphFormat {
    // Sorted by position once framing ends; shared by paragraphs of the same stops.
    TabStops tab_stops;
    // The style id, shared by the paragraphs of one style.
    stdx::SharedConst<std::string> style;
    // The list (w:numId) of a numbered paragraph, 0 for one not in a list.
    uint64_t list { 0 };
    // A multiple of single spacing under the auto rule, a height under exact and atLeast.
    OptionalLength line_spacing;
    float indent_left { 0 };
    float indent_right { 0 };
    float space_before { 0 };
    float space_after { 0 };
    // The pitch of the line grid its lines take (w:docGrid of its section, w:snapToGrid); 0
    // off the grid.
    float grid_pitch { 0 };
    // The width its segments' rows wrap at: the paragraph's width less its indents, as framed.
    float wrap_width { std::numeric_limits<float>::infinity() };
    bool contextual_spacing : 1 { false };
    // The space before or after is automatic (w:beforeAutospacing, w:afterAutospacing): what
    // it holds goes where the paragraph's neighbours let it (see `auto_spacing_dropped`).
    bool auto_before : 1 { false };
    bool auto_after : 1 { false };
    bool page_break_before : 1 { false };
    bool widow_control : 1 { true };
    bool keep_lines : 1 { false };
    // The paragraph stays on the page of the next block's start (w:keepNext).
    bool keep_next : 1 { false };
    LineRule line_rule { LineRule::None };
    // The w:jc code: start, center, end, both, ..., left (10), right (11).
    uint8_t justification { 10 };

    // Equal values: equal stops and style ids, not only the same ones.
    bool operator==(ParagraphFormat const&) const;
    // Of equal formats, equal.
    uint64_t hash() const;
};

struct FramedParagraph {
    // Nearly always one, held in place; the members after it take the rest of its room.
    [[no_unique_address]] stdx::SoloList<FramedSegment> segments;
    bool section_break : 1 { false };
    // Whether a complex field was open where the paragraph began and where it ended: framing
    // one paragraph again starts from the first and must end at the second.
    bool field_open_before : 1 { false };
    bool field_open_after : 1 { false };

private:
    // A break closed the last segment (those before it are listed in the extras).
    bool m_last_closed : 1 { false };

public:
    docx::BlockId block_id { 0 };
    // None for most paragraphs: see the accessors below.
    HeldApart<FramedParagraphExtras> extras_held;
    // Shared by paragraphs of equal formats; none for the default format.
    stdx::SharedConst<ParagraphFormat> format_held;
    float x0 { 0 };
    float x1 { 0 };

    // The format, the default one when it holds none.
    ParagraphFormat const& format() const;
    // A format of its own (framing shares equal ones through `Framer::shared_format`).
    void set_format(ParagraphFormat);
    // A format of its own: a copy of the one it has, given to `change` first.
    template<typename Change>
    void change_format(Change&& change)
    {
        ParagraphFormat changed = format();
        change(changed);
        set_format(std::move(changed));
    }

    // Empty lists for a paragraph without extras.
    stdx::CompactList<FramedNote> const& endnotes() const;
    stdx::CompactList<FramedNote> const& footnotes() const;
    stdx::CompactList<FramedComment> const& comments() const;
    std::shared_ptr<ParagraphBorders const> const& borders() const;
    std::optional<stdx::Color> shading() const;
    // The objects placed with segment `segment` and those standing in its lines.
    stdx::CompactList<FramedBlock> const& objects(size_t segment) const;
    stdx::CompactList<FramedBlock> const& inline_objects(size_t segment) const;
    // For change: the paragraph's extras, made when it has none; the objects of a segment.
    FramedParagraphExtras& extras() { return extras_held.made(); }
    SegmentObjects& objects_of(size_t segment);
    // Appends an object placed with the open segment (one standing in its lines).
    void add_object(FramedBlock);
    void add_inline_object(FramedBlock);

    // The last segment when it is open, else a new one.
    FramedSegment& open_segment();
    // A closed segment takes no more text (after a page or column break).
    bool closed(size_t segment) const;
    // The break that closed the segment goes to the next column, not to the next page.
    bool column_break(size_t segment) const;
    // Closes segment `segment` by a column break or a page break.
    void close(size_t segment, bool column_break = false);
    // Removes the last segment, which is open.
    void drop_open_segment();
    // Appends a styled text to the open segment: text of size 0 is not shown, except a marker
    // (glyph kind 4), which is appended whatever its size.
    void append_run_style(RunStyle const&, DarkMode);
    // The same for a style kept apart from its text.
    void append_run_style(RunStyle const& look, std::string_view text, DarkMode);
    // The comment of that id, added (at this paragraph's edges) when there is none.
    FramedComment& comment_entry(int64_t id);
};

// What a floating drawing keeps of its frame for its place on the page: its size, its vertical
// alignment within the area its vertical position is measured from (0: its offset counts; 1
// top, 2 centre, 3 bottom), and how text goes round it.
struct FloatPlacement {
    float width { 0 };
    float height { 0 };
    uint8_t vertical_align { 0 };
    // 0 text runs over it (none, behind or in front), 1 beside it where there is room (square,
    // tight, through), 2 above and below it only (topAndBottom).
    uint8_t wrap { 0 };
    // The sides text goes on beside it (wrapText): 0 both, 1 left only, 2 right only, 3 the
    // wider one.
    uint8_t sides { 0 };
    float distance_top { 0 };
    float distance_bottom { 0 };
    float distance_left { 0 };
    float distance_right { 0 };
    // Text goes beside it where a line keeps at least this much room.
    float least_room { 0 };
    // It stands behind the text (behindDoc), else in front of it.
    bool behind { false };
    // Text wrapped tight or through goes round this outline (wp:wrapPolygon): points as
    // fractions of the drawing's width and height from its top left corner; empty for its box.
    std::vector<std::pair<float, float>> outline;

    bool operator==(FloatPlacement const&) const = default;
};

struct FramedBox {
    std::vector<FramedBlock> children;
    BoxSide border_top;
    BoxSide border_right;
    BoxSide border_bottom;
    BoxSide border_left;
    OptionalLength offset_y;
    OptionalLength min_height;
    OptionalLength max_height;
    docx::BlockId block_id { 0 };
    float margin_top { 0 };
    float margin_right { 0 };
    float margin_bottom { 0 };
    float margin_left { 0 };
    float x0 { 0 };
    float x1 { 0 };
    // A cell: the rows it covers from its own down (w:vMerge), 0 for a cell that continues
    // the one above it.
    uint32_t row_span { 1 };
    // A table: the space around each cell (w:tblCellSpacing); its cells then keep their own
    // borders and the table draws its outer ones.
    float cell_spacing { 0 };
    // A floating drawing's size, alignment and wrap; none for other boxes.
    stdx::SharedConst<FloatPlacement> placement;
    std::optional<stdx::Color> fill;
    uint8_t vertical_alignment { 0 };
    // The wp:positionV relativeFrom code of an anchored drawing (the place of its word among
    // margin, page, paragraph, line, topMargin, bottomMargin, insideMargin, outsideMargin; 8
    // for another word); 2 (paragraph) otherwise.
    uint8_t vertical_reference { 2 };
    bool in_flow : 1 { true };
    // A row repeated at the top of each page the table goes on to (w:tblHeader).
    bool header_row : 1 { false };
    // A row that moves to the next page whole rather than break across pages (w:cantSplit).
    bool cant_split : 1 { false };

    FramedBox& push_child(FramedBlock);
};

struct FramedImage {
    // In place up to 15 bytes: an image stands in a block's room.
    stdx::SmallString uri;
    std::shared_ptr<std::string const> bytes;
    FramedRect rect;
};

// Text outside a paragraph; shaping refuses it at block level.
struct FramedRun {
    std::shared_ptr<std::string const> name;
    std::string text;
};

enum class FramedBlockKind : uint8_t {
    Run,
    Paragraph,
    Table,
    Row,
    Cell,
    Group,
    Image,
    List,
    Empty,
};

// A block: its kind, and what it holds (a run, a paragraph, an image or a list of blocks in
// place, a box in a block of its own: far fewer blocks are boxes than paragraphs), as one of the
// alternatives of a union whose alternative is kept beside the kind.
struct FramedBlock {
    FramedBlockKind kind : 8 { FramedBlockKind::Empty };

private:
    // Which alternative the union holds (none for an empty block).
    enum class Held : uint8_t {
        None,
        Run,
        Paragraph,
        Box,
        Image,
        List,
    };
    Held m_held : 3 { Held::None };

public:
    // What `note_counts` counted, kept with the kind in the room before the payload (counts
    // too large for it are counted at each call).
    mutable bool notes_counted : 1 { false };
    mutable uint32_t counted_footnotes : 20 { 0 };
    mutable uint32_t counted_endnotes { 0 };

    FramedBlock() { }
    FramedBlock(FramedBlock const& other);
    FramedBlock(FramedBlock&& other) noexcept;
    FramedBlock& operator=(FramedBlock const& other);
    FramedBlock& operator=(FramedBlock&& other) noexcept;
    ~FramedBlock() { clear(); }

    static FramedBlock empty() { return FramedBlock {}; }
    static FramedBlock paragraph(FramedParagraph);
    // A `Table`, `Row`, `Cell` or `Group`.
    static FramedBlock box(FramedBlockKind, FramedBox);
    static FramedBlock image(FramedImage);
    static FramedBlock list(std::vector<FramedBlock>);
    // Text outside a paragraph, of kind `Run`.
    static FramedBlock run(FramedRun);

    // The value held from now on in place of what was, the kind left as it is; the notes are
    // counted anew.
    FramedRun& hold(FramedRun);
    FramedParagraph& hold(FramedParagraph);
    FramedBox& hold(FramedBox);
    FramedImage& hold(FramedImage);
    std::vector<FramedBlock>& hold(std::vector<FramedBlock>);
    // Holds nothing.
    void clear() noexcept;

    FramedParagraph* as_paragraph() { return m_held == Held::Paragraph ? &m_paragraph : nullptr; }
    FramedParagraph const* as_paragraph() const { return m_held == Held::Paragraph ? &m_paragraph : nullptr; }
    FramedBox* as_box() { return m_held == Held::Box ? m_box.get() : nullptr; }
    FramedBox const* as_box() const { return m_held == Held::Box ? m_box.get() : nullptr; }
    FramedImage* as_image() { return m_held == Held::Image ? &m_image : nullptr; }
    FramedImage const* as_image() const { return m_held == Held::Image ? &m_image : nullptr; }
    FramedRun const* as_run() const { return m_held == Held::Run ? &m_run : nullptr; }
    std::vector<FramedBlock> const* as_list() const { return m_held == Held::List ? &m_list : nullptr; }
    // The blocks a box or a list holds; empty for the other kinds.
    std::vector<FramedBlock> const* child_blocks() const;
    std::vector<FramedBlock>* child_blocks();

    // Moves the left (right) edge of a box and everything in it, of a paragraph or of an
    // image by `amount`; other kinds stay.
    void shift_left(float amount);
    void shift_right(float amount);

    // Every paragraph of the block in document order: the block itself, the blocks of boxes
    // and lists, and the objects of each paragraph's segments (not note or comment content).
    void for_each_paragraph(std::function<void(FramedParagraph const&)> const&) const;
    // The notes and comments of every paragraph of the block, in document order.
    void for_each_footnote(std::function<void(FramedNote const&)> const&) const;
    void for_each_endnote(std::function<void(FramedNote const&)> const&) const;
    void for_each_comment(std::function<void(FramedComment const&)> const&) const;

    // How many footnotes and endnotes the block holds, counted at the first call: a block whose
    // notes change is framed anew.
    struct NoteCounts {
        uint64_t footnotes { 0 };
        uint64_t endnotes { 0 };
    };
    NoteCounts note_counts() const;

private:
    // Takes what the other holds, which is left holding nothing.
    void take(FramedBlock&& other) noexcept;
    void copy_from(FramedBlock const& other);

    union {
        FramedRun m_run;
        FramedParagraph m_paragraph;
        std::unique_ptr<FramedBox> m_box;
        FramedImage m_image;
        std::vector<FramedBlock> m_list;
    };
};

// "Table", "Paragraph", ...
std::string_view framed_block_kind_name(FramedBlockKind);

// A paragraph of one segment holds it in place, within the room a block has (its flags and
// block id in the list's spare room); its format, its breaks and a box stand apart.
static_assert(sizeof(FramedSegment) == 24);
static_assert(sizeof(FramedParagraph) == 56);
static_assert(sizeof(ParagraphFormat) == 56);
static_assert(sizeof(FramedImage) <= sizeof(FramedParagraph));
static_assert(sizeof(FramedBlock) == 64);

namespace framed_detail {

template<typename T>
stdx::CompactList<T> const& no_list()
{
    static stdx::CompactList<T> const none;
    return none;
}

}

inline ParagraphFormat const& FramedParagraph::format() const
{
    static ParagraphFormat const standard;
    return format_held ? *format_held : standard;
}

inline bool FramedParagraph::closed(size_t segment) const
{
    if (segment + 1 == segments.size())
        return m_last_closed;
    auto const* extras = extras_held.get();
    return extras && segment < segments.size() && std::binary_search(extras->closed_segments.begin(), extras->closed_segments.end(), segment);
}

inline bool FramedParagraph::column_break(size_t segment) const
{
    auto const* extras = extras_held.get();
    return extras && closed(segment) && std::binary_search(extras->column_breaks.begin(), extras->column_breaks.end(), segment);
}

inline stdx::CompactList<FramedNote> const& FramedParagraph::endnotes() const
{
    auto const* extras = extras_held.get();
    return extras ? extras->endnotes : framed_detail::no_list<FramedNote>();
}

inline stdx::CompactList<FramedNote> const& FramedParagraph::footnotes() const
{
    auto const* extras = extras_held.get();
    return extras ? extras->footnotes : framed_detail::no_list<FramedNote>();
}

inline stdx::CompactList<FramedComment> const& FramedParagraph::comments() const
{
    auto const* extras = extras_held.get();
    return extras ? extras->comments : framed_detail::no_list<FramedComment>();
}

inline std::optional<stdx::Color> FramedParagraph::shading() const
{
    auto const* extras = extras_held.get();
    return extras ? extras->shading : std::nullopt;
}

inline stdx::CompactList<FramedBlock> const& FramedParagraph::objects(size_t segment) const
{
    auto const* extras = extras_held.get();
    if (!extras || segment >= extras->segment_objects.size())
        return framed_detail::no_list<FramedBlock>();
    return extras->segment_objects[segment].objects;
}

inline stdx::CompactList<FramedBlock> const& FramedParagraph::inline_objects(size_t segment) const
{
    auto const* extras = extras_held.get();
    if (!extras || segment >= extras->segment_objects.size())
        return framed_detail::no_list<FramedBlock>();
    return extras->segment_objects[segment].inline_objects;
}

}
