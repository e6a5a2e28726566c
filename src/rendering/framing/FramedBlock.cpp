/*
 * Builds up paragraphs segment by segment and manages the lifetime of blocks whose payload lives
 * in a hand-kept union. Text and objects go to the paragraph's last segment, and once a break has
 * closed it the next append opens another, so calls to append and to close must come in document
 * order. A block's kind is set apart from its payload: the factories set both, while `hold`,
 * `clear` and the moves deal with the payload through its own tag. Edge shifts and paragraph walks
 * go down the tree by recursion, and the note and comment visitors and the note count all rest on
 * that one paragraph walk.
 */
#include "rendering/framing/FramedBlock.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>
#include <type_traits>

namespace quarvel::rendering {

// The piece goes in whole or not at all: one that does not fit leaves neither text nor section.
// The subtraction cannot wrap as long as the text is within `max_size`.
void FramedSegment::append_run(std::string_view piece, RunFormat const& format)
{
    // Offsets are 32 bits and a segment's text holds at most `stdx::SmallString::max_size` bytes: a
    // text that would pass them takes no more.
    if (piece.size() > stdx::SmallString::max_size - text.size())
        return;
    // Read before the append, since the section runs from the old end to the new one: a piece of 3
    // bytes after a text of 5 gives the section 5 to 8.
    auto const start = static_cast<uint32_t>(text.size());
    // A long piece makes room for what follows it (the paragraph mark, a short run) at once,
    // so the text is not copied again as it grows.
    if (size_t const needed = text.size() + piece.size(); piece.size() >= long_text && needed > text.capacity())
        text.reserve(std::max(needed + long_text_room, text.capacity() + text.capacity() / 2));
    text.append(piece);
    sections.emplace_back(TextSection { SharedRunFormat::shared(format), start, static_cast<uint32_t>(text.size()), 0 });
}

namespace {

// Keeps a list ascending and free of duplicates, which the binary searches in `closed` and
// `column_break` rely on. Closing the same segment twice therefore lists it once.
void add_sorted(stdx::CompactList<uint64_t>& list, uint64_t value)
{
    auto const at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value)
        list.insert(at, uint64_t(value));
}

}

// The last segment's closed state is a flag, that of earlier ones an entry in the extras, so the
// flag is turned into an entry just before the segment stops being the last. With segment 0
// closed, the call lists 0, adds segment 1 and clears the flag. Indexes only grow here, so a plain
// push keeps the list sorted.
FramedSegment& FramedParagraph::open_segment()
{
    if (segments.empty() || m_last_closed) {
        if (m_last_closed)
            extras().closed_segments.push_back(segments.size() - 1);
        segments.emplace_back();
        m_last_closed = false;
    }
    return segments.back();
}

// Closing the last segment by a page break needs no extras, so a paragraph with just that break
// allocates none.
void FramedParagraph::close(size_t segment, bool column_break)
{
    if (segment + 1 == segments.size())
        m_last_closed = true;
    else
        add_sorted(extras().closed_segments, segment);
    // Unlike `closed_segments`, this list names the last segment too, so it needs no change when
    // another segment opens after it.
    if (column_break)
        add_sorted(extras().column_breaks, segment);
}

// Undoes `open_segment`, turning the new last segment's entry back into the flag. With segments 0
// (closed) and 1 (open), the erase leaves one segment; the last entry, 0, plus 1 equals that size,
// so the entry goes and the flag is set. Without this, `closed(0)` would read a false flag.
void FramedParagraph::drop_open_segment()
{
    assert(!segments.empty() && !m_last_closed);
    segments.erase(segments.end() - 1);
    m_last_closed = false;
    // The segment before it, closed or not, is the last now.
    if (auto* extras = extras_held.get(); extras && !extras->closed_segments.empty() && extras->closed_segments.back() + 1 == segments.size()) {
        extras->closed_segments.erase(extras->closed_segments.end() - 1);
        m_last_closed = true;
    }
}

void FramedParagraph::append_run_style(RunStyle const& style, DarkMode mode)
{
    append_run_style(style, style.text, mode);
}

// The segment is opened before the size is looked at, so a text that is not shown still leaves the
// paragraph with an open segment, though without a section for it.
void FramedParagraph::append_run_style(RunStyle const& look, std::string_view text, DarkMode mode)
{
    FramedSegment& segment = open_segment();
    if (look.font_size != 0 || look.glyph_kind == static_cast<uint8_t>(GlyphKind::EmptyMarker))
        segment.append_run(text, look.to_format(mode));
}

// Two style records at different addresses are equal when their text is; the pointer test only
// spares the string comparison. Any field added to the format belongs both here and in `hash`, or
// unequal formats could be shared as one.
bool ParagraphFormat::operator==(ParagraphFormat const& other) const
{
    auto const same_style = [&] {
        if (style == other.style)
            return true;
        return style && other.style && *style == *other.style;
    };
    return tab_stops == other.tab_stops && same_style() && list == other.list && line_spacing == other.line_spacing && indent_left == other.indent_left
        && indent_right == other.indent_right && space_before == other.space_before && space_after == other.space_after && grid_pitch == other.grid_pitch
        && wrap_width == other.wrap_width
        && contextual_spacing == other.contextual_spacing && auto_before == other.auto_before && auto_after == other.auto_after
        && page_break_before == other.page_break_before && widow_control == other.widow_control && keep_lines == other.keep_lines && keep_next == other.keep_next
        && line_rule == other.line_rule && justification == other.justification;
}

// Must agree with `operator==`: whatever that takes as equal has to give the same key here.
// Unequal formats may collide, so a match of hashes still needs the comparison.
uint64_t ParagraphFormat::hash() const
{
    // Each step depends on the key so far, so the order of the `mix` calls is part of the result
    // and swapped values give different keys as a rule.
    uint64_t key = tab_stops.size();
    auto const mix = [&](uint64_t value) { key = (key ^ value) * 0x9e3779b97f4a7c15ull; };
    // Equal lengths hash alike: -0 as 0, every NaN (none) as one.
    auto const bits = [](float value) { return value == 0 ? 0u : value != value ? 1u : std::bit_cast<uint32_t>(value); };
    for (auto const& stop : tab_stops)
        mix(bits(stop.position) ^ uint64_t(stop.alignment) << 32 ^ uint64_t(stop.leader) << 40);
    if (style)
        mix(std::hash<std::string_view>()(*style));
    mix(list);
    // Two 32-bit patterns fill one 64-bit word. `value()` is read even when no spacing is set: it
    // is then a NaN, which `bits` makes 1, so no spacing with a zero indent mixes in 1.
    mix(bits(line_spacing.value()) | uint64_t(bits(indent_left)) << 32);
    mix(bits(indent_right) | uint64_t(bits(space_before)) << 32);
    mix(bits(space_after) | uint64_t(bits(grid_pitch)) << 32);
    mix(bits(wrap_width));
    // Each flag has a bit of its own in 0 to 6, leaving the line rule to start at bit 8 and the
    // justification at bit 16. The default format has widow control (16), rule 3 (768) and
    // justification 10 (655360), which gives 656144.
    uint64_t const flags = uint64_t(contextual_spacing) | uint64_t(auto_before) << 1 | uint64_t(auto_after) << 2 | uint64_t(page_break_before) << 3
        | uint64_t(widow_control) << 4 | uint64_t(keep_lines) << 5 | uint64_t(keep_next) << 6;
    mix(flags | uint64_t(line_rule) << 8 | uint64_t(justification) << 16);
    return key;
}

// The default format is kept as null, which `format()` reads back as its static default, so
// ordinary paragraphs hold no record. An unset line spacing does not spoil the test, as
// `OptionalLength` compares two unset values as equal.
void FramedParagraph::set_format(ParagraphFormat format)
{
    format_held = format == ParagraphFormat {} ? nullptr : stdx::SharedConst<ParagraphFormat>::make(std::move(format));
}

std::shared_ptr<ParagraphBorders const> const& FramedParagraph::borders() const
{
    // The accessor returns a reference, so a paragraph without extras needs a null pointer that
    // outlives the call.
    static std::shared_ptr<ParagraphBorders const> const none;
    auto const* held = extras_held.get();
    return held ? held->borders : none;
}

// The list grows only as far as the segment asked for, with empty entries for those before it:
// asking for segment 2 in an empty list makes three entries.
SegmentObjects& FramedParagraph::objects_of(size_t segment)
{
    auto& list = extras().segment_objects;
    if (segment >= list.size())
        list.resize(segment + 1);
    return list[segment];
}

// Opening first makes sure there is a last segment to index, and puts an object that follows a
// break with the new segment rather than the closed one.
void FramedParagraph::add_object(FramedBlock object)
{
    open_segment();
    objects_of(segments.size() - 1).objects.push_back(std::move(object));
}

void FramedParagraph::add_inline_object(FramedBlock object)
{
    open_segment();
    objects_of(segments.size() - 1).inline_objects.push_back(std::move(object));
}

// Finds the entry by a walk through the list, so the marks and the reference of one comment meet
// in a single record. The edges are copied only when the entry is made.
FramedComment& FramedParagraph::comment_entry(int64_t id)
{
    auto& comments = extras().comments;
    for (auto& comment : comments) {
        if (comment.id == id)
            return comment;
    }
    FramedComment& comment = comments.emplace_back();
    comment.id = id;
    comment.x0 = x0;
    comment.x1 = x1;
    return comment;
}

FramedBox& FramedBox::push_child(FramedBlock block)
{
    children.push_back(std::move(block));
    return *this;
}

// A block's move cannot fail: its alternatives' moves cannot.
static_assert(std::is_nothrow_move_constructible_v<FramedRun> && std::is_nothrow_move_constructible_v<FramedParagraph>
    && std::is_nothrow_move_constructible_v<FramedBox> && std::is_nothrow_move_constructible_v<FramedImage>);

// The note counts can be copied along because the copy holds the same notes.
FramedBlock::FramedBlock(FramedBlock const& other)
    : kind(other.kind)
    , notes_counted(other.notes_counted)
    , counted_footnotes(other.counted_footnotes)
    , counted_endnotes(other.counted_endnotes)
{
    copy_from(other);
}

// The counts are read before `take`, which clears the other block and with it `notes_counted`.
FramedBlock::FramedBlock(FramedBlock&& other) noexcept
    : kind(other.kind)
    , notes_counted(other.notes_counted)
    , counted_footnotes(other.counted_footnotes)
    , counted_endnotes(other.counted_endnotes)
{
    take(std::move(other));
}

// A copy that throws leaves this block as it was, since the move after it cannot throw.
FramedBlock& FramedBlock::operator=(FramedBlock const& other)
{
    if (this != &other) {
        // Copied aside first: the other may be held by this block.
        FramedBlock copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// In `block = std::move(block.child_blocks()->front())` the source lives inside the target, so
// `clear` destroys it. For that reason everything needed, kind and counts included, is read into
// `taken` first and `other` is not touched afterwards.
FramedBlock& FramedBlock::operator=(FramedBlock&& other) noexcept
{
    if (this != &other) {
        // The other may be held by this block (a child of a box or a list): taken out first.
        FramedBlock taken;
        taken.kind = other.kind;
        taken.notes_counted = other.notes_counted;
        taken.counted_footnotes = other.counted_footnotes;
        taken.counted_endnotes = other.counted_endnotes;
        taken.take(std::move(other));
        clear();
        kind = taken.kind;
        // Set after `clear`, which resets the flag.
        notes_counted = taken.notes_counted;
        counted_footnotes = taken.counted_footnotes;
        counted_endnotes = taken.counted_endnotes;
        take(std::move(taken));
    }
    return *this;
}

// A union does not destroy its members, so the tag decides which destructor runs. Setting the tag
// to `None` makes a second call, or the destructor after it, do nothing. The kind stays as it was.
// A new alternative needs a case here, in `take` and in `copy_from`.
void FramedBlock::clear() noexcept
{
    switch (m_held) {
    case Held::None:
        break;
    case Held::Run:
        m_run.~FramedRun();
        break;
    case Held::Paragraph:
        m_paragraph.~FramedParagraph();
        break;
    case Held::Box:
        m_box.~unique_ptr();
        break;
    case Held::Image:
        m_image.~FramedImage();
        break;
    case Held::List:
        m_list.~vector();
        break;
    }
    m_held = Held::None;
    notes_counted = false;
}

// This block must hold nothing on entry, as the new payload is built straight over the union's
// storage.
void FramedBlock::take(FramedBlock&& other) noexcept
{
    switch (other.m_held) {
    case Held::None:
        break;
    case Held::Run:
        new (&m_run) FramedRun(std::move(other.m_run));
        break;
    case Held::Paragraph:
        new (&m_paragraph) FramedParagraph(std::move(other.m_paragraph));
        break;
    case Held::Box:
        new (&m_box) std::unique_ptr<FramedBox>(std::move(other.m_box));
        break;
    case Held::Image:
        new (&m_image) FramedImage(std::move(other.m_image));
        break;
    case Held::List:
        new (&m_list) std::vector<FramedBlock>(std::move(other.m_list));
        break;
    }
    m_held = other.m_held;
    // A moved-from payload is still a live object and has to be destroyed; the other block keeps
    // its kind.
    other.clear();
}

// Like `take`, expects an empty block. The tag is written only once the payload stands, so a copy
// that throws never leaves it naming an object that was not built.
void FramedBlock::copy_from(FramedBlock const& other)
{
    switch (other.m_held) {
    case Held::None:
        break;
    case Held::Run:
        new (&m_run) FramedRun(other.m_run);
        break;
    case Held::Paragraph:
        new (&m_paragraph) FramedParagraph(other.m_paragraph);
        break;
    case Held::Box:
        // A deep copy: the new box gets its own children, copied in turn by this same path.
        new (&m_box) std::unique_ptr<FramedBox>(std::make_unique<FramedBox>(*other.m_box));
        break;
    case Held::Image:
        new (&m_image) FramedImage(other.m_image);
        break;
    case Held::List:
        new (&m_list) std::vector<FramedBlock>(other.m_list);
        break;
    }
    m_held = other.m_held;
}

// The value is taken before what the block held goes: it may be held by it.
FramedRun& FramedBlock::hold(FramedRun run)
{
    clear();
    new (&m_run) FramedRun(std::move(run));
    m_held = Held::Run;
    return m_run;
}

FramedParagraph& FramedBlock::hold(FramedParagraph paragraph)
{
    clear();
    new (&m_paragraph) FramedParagraph(std::move(paragraph));
    m_held = Held::Paragraph;
    return m_paragraph;
}

FramedBox& FramedBlock::hold(FramedBox box)
{
    // Allocated before `clear`, so a failed allocation leaves the old payload in place.
    auto held = std::make_unique<FramedBox>(std::move(box));
    clear();
    new (&m_box) std::unique_ptr<FramedBox>(std::move(held));
    m_held = Held::Box;
    return *m_box;
}

FramedImage& FramedBlock::hold(FramedImage image)
{
    clear();
    new (&m_image) FramedImage(std::move(image));
    m_held = Held::Image;
    return m_image;
}

std::vector<FramedBlock>& FramedBlock::hold(std::vector<FramedBlock> blocks)
{
    clear();
    new (&m_list) std::vector<FramedBlock>(std::move(blocks));
    m_held = Held::List;
    return m_list;
}

FramedBlock FramedBlock::paragraph(FramedParagraph paragraph)
{
    FramedBlock block;
    block.kind = FramedBlockKind::Paragraph;
    block.hold(std::move(paragraph));
    return block;
}

FramedBlock FramedBlock::box(FramedBlockKind kind, FramedBox box)
{
    FramedBlock block;
    block.kind = kind;
    block.hold(std::move(box));
    return block;
}

FramedBlock FramedBlock::image(FramedImage image)
{
    FramedBlock block;
    block.kind = FramedBlockKind::Image;
    block.hold(std::move(image));
    return block;
}

FramedBlock FramedBlock::list(std::vector<FramedBlock> blocks)
{
    FramedBlock block;
    block.kind = FramedBlockKind::List;
    block.hold(std::move(blocks));
    return block;
}

FramedBlock FramedBlock::run(FramedRun run)
{
    FramedBlock block;
    block.kind = FramedBlockKind::Run;
    block.hold(std::move(run));
    return block;
}

std::vector<FramedBlock> const* FramedBlock::child_blocks() const
{
    if (auto const* box = as_box())
        return &box->children;
    return as_list();
}

// Null, not an empty list, for a block that holds neither a box nor a list.
std::vector<FramedBlock>* FramedBlock::child_blocks()
{
    if (m_held == Held::Box)
        return &m_box->children;
    return m_held == Held::List ? &m_list : nullptr;
}

namespace {

enum class Edge : uint8_t {
    Left,
    Right,
};

// Only the chosen edge moves, so widths change: a left shift by 5 takes a table and its cell from
// 10 to 15 at `x0` and leaves both `x1` alone. The kind picks the case but does not prove what is
// held, hence the null checks.
void shift(FramedBlock& block, Edge edge, float amount)
{
    switch (block.kind) {
    case FramedBlockKind::Table:
    case FramedBlockKind::Row:
    case FramedBlockKind::Cell:
    case FramedBlockKind::Group: {
        auto* box_held = block.as_box();
        if (!box_held)
            return;
        auto& box = *box_held;
        (edge == Edge::Left ? box.x0 : box.x1) += amount;
        for (auto& child : box.children)
            shift(child, edge, amount);
        return;
    }
    case FramedBlockKind::Paragraph: {
        auto* paragraph = block.as_paragraph();
        if (!paragraph)
            return;
        (edge == Edge::Left ? paragraph->x0 : paragraph->x1) += amount;
        return;
    }
    case FramedBlockKind::Image: {
        if (auto* image = block.as_image())
            (edge == Edge::Left ? image->rect.x0 : image->rect.x1) += amount;
        return;
    }
    case FramedBlockKind::Run:
    case FramedBlockKind::List:
    case FramedBlockKind::Empty:
        return;
    }
}

}

void FramedBlock::shift_left(float amount)
{
    shift(*this, Edge::Left, amount);
}

void FramedBlock::shift_right(float amount)
{
    shift(*this, Edge::Right, amount);
}

// Goes by what is held, not by the kind. A paragraph comes before its objects, and those go
// segment by segment, the placed ones before the inline ones.
void FramedBlock::for_each_paragraph(std::function<void(FramedParagraph const&)> const& visit) const
{
    if (auto const* paragraph = as_paragraph()) {
        visit(*paragraph);
        if (auto const* extras = paragraph->extras_held.get()) {
            for (auto const& objects : extras->segment_objects) {
                for (auto const& object : objects.objects)
                    object.for_each_paragraph(visit);
                for (auto const& object : objects.inline_objects)
                    object.for_each_paragraph(visit);
            }
        }
        return;
    }
    if (auto const* blocks = child_blocks()) {
        for (auto const& child : *blocks)
            child.for_each_paragraph(visit);
    }
}

void FramedBlock::for_each_footnote(std::function<void(FramedNote const&)> const& visit) const
{
    for_each_paragraph([&](FramedParagraph const& paragraph) {
        for (auto const& note : paragraph.footnotes())
            visit(note);
    });
}

void FramedBlock::for_each_endnote(std::function<void(FramedNote const&)> const& visit) const
{
    for_each_paragraph([&](FramedParagraph const& paragraph) {
        for (auto const& note : paragraph.endnotes())
            visit(note);
    });
}

// Keeps the totals in mutable members, so even this const call writes to the block; first calls on
// one block from several threads need ordering by the caller. The totals cover all blocks below,
// and a change made in a child does not reset them here.
FramedBlock::NoteCounts FramedBlock::note_counts() const
{
    if (notes_counted)
        return NoteCounts { counted_footnotes, counted_endnotes };
    NoteCounts counts;
    for_each_paragraph([&](FramedParagraph const& paragraph) {
        counts.footnotes += paragraph.footnotes().size();
        counts.endnotes += paragraph.endnotes().size();
    });
    // The footnote field has 20 bits: 1048575 fits, while 1048576 would be stored as 0. Larger
    // totals are returned without being kept.
    if (counts.footnotes < (uint64_t(1) << 20) && counts.endnotes <= std::numeric_limits<uint32_t>::max()) {
        counted_footnotes = static_cast<uint32_t>(counts.footnotes);
        counted_endnotes = static_cast<uint32_t>(counts.endnotes);
        notes_counted = true;
    }
    return counts;
}

void FramedBlock::for_each_comment(std::function<void(FramedComment const&)> const& visit) const
{
    for_each_paragraph([&](FramedParagraph const& paragraph) {
        for (auto const& comment : paragraph.comments())
            visit(comment);
    });
}

std::string_view framed_block_kind_name(FramedBlockKind kind)
{
    switch (kind) {
    case FramedBlockKind::Run:
        return "Run";
    case FramedBlockKind::Paragraph:
        return "Paragraph";
    case FramedBlockKind::Table:
        return "Table";
    case FramedBlockKind::Row:
        return "Row";
    case FramedBlockKind::Cell:
        return "Cell";
    case FramedBlockKind::Group:
        return "Group";
    case FramedBlockKind::Image:
        return "Image";
    case FramedBlockKind::List:
        return "List";
    case FramedBlockKind::Empty:
        return "Empty";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Empty";
}

}
