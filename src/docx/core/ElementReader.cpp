/*
 * Turns the events of an XML reader into element records: a tag's name and its parent's kind give
 * a Kind, whose table entry reads the record and may call back into the reader for the children.
 * Children of nested lists wait on one shared stack, each list above the mark where it began,
 * until the list ends and collects them. Kinds are guessed from the sibling before, an element
 * whose bytes repeat an earlier one can be copied instead of read, and properties with equal bytes
 * are shared. Errors in the input become diagnostics in the context and reading goes on.
 */
#include "docx/core/ElementReader.h"

#include "docx/core/BlockId.h"
#include "docx/core/ChildOrder.h"
#include "docx/core/ElementOps.h"
#include "docx/core/GenericElement.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quarvel::docx {

// Tag offsets count from `m_input_begin`, and repeats are compared through it, so the input of
// `xml` must stay where it is for as long as this reader is used.
ElementReader::ElementReader(xml::Reader& xml, ReadContext& context)
    : m_xml(xml)
    , m_context(context)
    , m_input_begin(xml.input().data())
    , m_input_size(xml.input().size())
    , m_child_orders(ChildOrder::of_every_kind())
{
    // One guess serves every name without a kind of its own, so its reader is set once here and
    // `learn_child_kind` returns it without filling a slot.
    m_generic_guess.read = record_reader(Kind::GenericElement);
}

// The stack holds bare kind and record pairs that free nothing themselves. Each pair is adopted by
// a temporary Element, which destroys the record at once.
ElementReader::~ElementReader()
{
    // Left here only when reading was cut short by an exception.
    for (ElementParts* parts = m_gathered.data(); parts != m_gathered_top; ++parts)
        Element::adopt(*parts);
}

// The positions are those of the XML reader at the time of the call, so a note has to be made
// before reading moves on, as `skip_too_deep` does before it skips.
void ElementReader::note(std::string message)
{
    m_context.diagnostics.push_back(Diagnostic { m_xml.error_position(), m_xml.position(), stdx::Report(std::move(message)) });
}

void ElementReader::note_reader_error()
{
    note(std::string(m_xml.error_message()));
}

// A name comes from the input and may hold any bytes; a placeholder stands in for one that is not
// UTF-8, so that the message stays valid text.
static std::string printable_name(std::string_view name)
{
    if (!stdx::is_valid_utf8(name))
        return "<NON-UTF8>";
    return std::string(name);
}

void ElementReader::note_invalid_end_tag(std::string_view own_name, std::string_view got)
{
    std::string message = "invalid end tag for: ";
    message += printable_name(own_name);
    message += ", got: ";
    message += printable_name(got);
    note(std::move(message));
}

void ElementReader::note_missing_end_tag(std::string_view own_name)
{
    note("expected to see a closing tag for: " + printable_name(own_name));
}

// Checks the raw attribute text as a whole, so a tag gets one note at most however many of its
// values are invalid, and the values themselves are left as they are.
void ElementReader::check_utf8(StartTag const& tag)
{
    if (stdx::is_valid_utf8(tag.raw_attributes))
        return;
    note("attribute is not valid UTF-8 in: " + printable_name(tag.name));
}

void ElementReader::note_attribute_error(StartTag const& tag, xml::AttributeIterator const& it)
{
    std::string message = "invalid attributes in: ";
    message += printable_name(tag.name);
    message += ": ";
    message += it.error();
    note(std::move(message));
}

// Names and values are copied into strings, so the result does not depend on the input. The
// reserve counts '=' signs: a="1" b="x=y" reserves three places for two attributes.
Attributes ElementReader::read_all_attributes(StartTag const& tag)
{
    Attributes attributes;
    if (tag.raw_attributes.empty())
        return attributes;
    // Each attribute has one '=' (a value may hold more: the reserve is only a guess).
    attributes.reserve(static_cast<size_t>(std::count(tag.raw_attributes.begin(), tag.raw_attributes.end(), '=')));
    for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        attributes.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
    });
    return attributes;
}

static bool is_blank(std::string_view text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

// From here the stack owns the record, until `collect` hands it to a list or the destructor frees
// it.
inline void ElementReader::gather(Kind kind, void* record)
{
    if (m_gathered_top == m_gathered_limit) [[unlikely]]
        grow_gathered(kind, record);
    *m_gathered_top++ = { kind, record };
}

inline void ElementReader::gather(Element& child)
{
    gather(child.kind(), child.record());
    (void)child.release();
}

void ElementReader::grow_gathered(Kind kind, void* record)
{
    // Should the stack fail to grow, the record goes with the exception.
    Element owner = Element::adopt(kind, record);
    // The count is taken before the resize, which may move the buffer; both pointers are then
    // worked out again from it. Sizes go 0, 64, 128 and so on.
    size_t count = gathered_count();
    m_gathered.resize(std::max<size_t>(64, 2 * m_gathered.size()));
    m_gathered_top = m_gathered.data() + count;
    m_gathered_limit = m_gathered.data() + m_gathered.size();
    (void)owner.release();
}

// Moves everything gathered since `mark` into `children` and lowers the stack to the mark. With
// two siblings waiting, a nested list starts at mark 2, gathers three children, collects those
// three and leaves the two; its own record is then gathered as the third.
inline void ElementReader::collect(size_t mark, ElementList& children)
{
    ElementParts* first = m_gathered.data() + mark;
    size_t count = static_cast<size_t>(m_gathered_top - first);
    if (count == 0)
        return;
    children.append_adopted(std::span<ElementParts const>(first, count));
    // Lowered only once the list has the records, so that until then they still belong to the
    // stack.
    m_gathered_top = first;
}

// Null means the element was too deep and has been skipped, its end tag included; the caller then
// has no record to keep, but can go on with the next event.
inline void* ElementReader::read_child_record(StartTag const& tag, ReadRecord read)
{
    if (m_depth >= max_depth) [[unlikely]] {
        skip_too_deep(tag);
        return nullptr;
    }
    ++m_depth;
    void* record = read(tag, *this);
    --m_depth;
    return record;
}

namespace {

// What reading an element may leave behind besides its record.
struct ReadTrace {
    size_t diagnostics;
    size_t errors;
    uint64_t skipped_deep_elements;
    uint64_t block_ids;

    // Equal traces before and after a read mean that it noted nothing, skipped nothing for depth
    // and drew no block id on this thread, so a copy of the record stands for the whole effect of
    // the read.
    static ReadTrace of(ReadContext const& context)
    {
        return { context.diagnostics.size(), context.errors.size(), context.skipped_deep_elements, block_ids_drawn_on_this_thread() };
    }
    bool operator==(ReadTrace const&) const = default;
};

}

// Reads an element, or copies an earlier one with the same bytes. The first time, only its offset
// and size are remembered; the second time it is read again and a clone kept; from the third on,
// the clone is copied and the reader moved past the element. Spans that never repeat thus cost no
// clone.
void* ElementReader::read_repeatable(StartTag const& tag, Kind kind, ReadRecord read)
{
    // Sized once, before a reference into it is taken: `kept` is used again after the nested reads
    // below, which may come back to this method.
    if (m_repeats.empty()) [[unlikely]]
        m_repeats.resize(kind_count);
    Repeats& kept = m_repeats[static_cast<size_t>(kind)];
    if (!kept.should_compare()) {
        ++kept.misses;
        return read(tag, *this);
    }
    auto& repeats = kept.latest;
    uint64_t const offset = tag.offset;
    char const* const bytes = m_input_begin + offset;
    uint64_t const left = m_input_size - offset;
    size_t found = 0;
    while (found < repeats_per_kind) {
        Repeat const& repeat = repeats[found];
        // Unused slots lie at the tail, since new entries go in at the front and forgotten ones
        // are cleared at the back, so the first one ends the search.
        if (repeat.size == 0)
            break;
        // The size is checked first so that the compare never runs past the end of the input.
        // Equal bytes over the whole span, end tag included, mean the same element.
        if (left >= repeat.size && std::memcmp(bytes, m_input_begin + repeat.offset, repeat.size) == 0)
            break;
        ++found;
    }
    bool const same = found < repeats_per_kind && repeats[found].size != 0;
    if (same) {
        kept.misses = 0;
        // Latest first.
        std::rotate(repeats.begin(), repeats.begin() + found, repeats.begin() + found + 1);
        Repeat const& repeat = repeats[0];
        // Each level of nesting takes four bytes at the least.
        if (repeat.copy && m_depth + repeat.size / 4 + 2 <= max_depth) [[likely]] {
            // The copy reads no events, so the XML reader has to be taken past the element by
            // hand, or its content would be read again as the parent's.
            m_xml.pass_over_content(offset, offset + repeat.size);
            ++m_context.copied_elements;
            return record_cloner(kind)(repeat.copy->record());
        }
    } else {
        ++kept.misses;
    }
    ReadTrace const before = ReadTrace::of(m_context);
    Element record = Element::adopt(kind, read(tag, *this));
    uint64_t const size = m_xml.position() - offset;
    ReadTrace const after = ReadTrace::of(m_context);
    bool const clean = after == before;
    if (after.block_ids != before.block_ids)
        kept.holds_blocks = true;
    if (same) {
        // An element of the same kind nested in this one may have moved to the front while this
        // was read. It is shorter than the element around it, so the size test keeps this record
        // from being stored as its copy.
        if (clean && size == repeats[0].size) {
            if (!repeats[0].copy)
                repeats[0].copy = record.clone();
        } else {
            // Forgotten, behind the others.
            std::rotate(repeats.begin(), repeats.begin() + 1, repeats.end());
            repeats.back() = Repeat {};
        }
    } else if (clean) {
        // The last slot comes round to the front and is overwritten, so a full row drops the entry
        // that has gone longest without a match.
        std::rotate(repeats.begin(), repeats.end() - 1, repeats.end());
        repeats[0] = Repeat { offset, size, {} };
    }
    return record.release().record;
}

// Each guess slot remembers which child came last time after a given sibling, or first in a given
// parent. The parent has to match too, as one name can mean different kinds under different
// parents.
inline ElementReader::KindGuess const& ElementReader::child_kind(std::string_view name, Kind parent, Kind compared_parent, size_t guess)
{
    KindGuess const& guessed = m_kind_guesses[guess];
    char const* end = name.data() + name.size();
    if (guessed.parent == compared_parent) [[likely]] {
        // A name of another size has its '<' elsewhere in the 16 bytes.
        uint64_t low;
        uint64_t high;
        std::memcpy(&low, end - 16, 8);
        std::memcpy(&high, end - 8, 8);
        // The masks drop whatever lies before the '<'. For "w:p" only the last four bytes count,
        // "<w:p"; "w:pPr" ends in ":pPr" and does not match.
        if ((((low & guessed.low_mask) ^ guessed.low) | ((high & guessed.high_mask) ^ guessed.high)) == 0)
            return guessed;
    }
    return learn_child_kind(name, parent, guess);
}

ElementReader::KindGuess const& ElementReader::learn_child_kind(std::string_view name, Kind parent, size_t guess)
{
    KindGuess& guessed = m_kind_guesses[guess];
    // A name too long for the compare in 16 bytes, or one at the start of the input.
    if (guessed.parent == parent && kind_xml_name(guessed.kind) == name)
        return guessed;
    Kind kind = resolve_kind(name, parent);
    // The slot keeps what it had: a generic element can have any name, so there is no single name
    // to compare the next time.
    if (kind == Kind::GenericElement)
        return m_generic_guess;
    std::string_view kind_name = kind_xml_name(kind);
    // Bytes of 16 as they lie in memory, "<name" at the end; a longer name leaves '<' as the
    // last byte, which no name ends with.
    char bytes[16] = {};
    char masks[16] = {};
    // For "w:p", `at` is 12: '<' goes to byte 12, the name to 13 to 15, and those four bytes are
    // masked in. A name of 15 bytes still fits, with '<' at byte 0.
    if (kind_name.size() < 16) {
        size_t at = 15 - kind_name.size();
        bytes[at] = '<';
        std::memcpy(bytes + at + 1, kind_name.data(), kind_name.size());
        std::memset(masks + at, '\xff', 16 - at);
    } else {
        bytes[15] = '<';
        masks[15] = '\xff';
    }
    ChildOrder const* order = m_child_orders[static_cast<size_t>(parent)];
    guessed.parent = parent;
    guessed.kind = kind;
    std::memcpy(&guessed.low, bytes, 8);
    std::memcpy(&guessed.high, bytes + 8, 8);
    std::memcpy(&guessed.low_mask, masks, 8);
    std::memcpy(&guessed.high_mask, masks + 8, 8);
    guessed.read = record_reader(kind);
    // Only kinds with a child list are worth comparing and copying, and only when the context asks
    // for copies.
    guessed.repeatable = m_context.repeated_elements == RepeatedElements::Copied && kind_has_child_list(kind);
    guessed.settled_mark = ChildOrder::SettledCheck::mark_of(order ? order->place_of_kind(kind) : ChildOrder::unplaced, order && order->held_once(kind));
    return guessed;
}

// Reads the children up to the end tag of `self`. `taking` is fixed at compile time, so a plain
// list pays nothing for the other two ways: offering children of kind `taken` to `take`, or
// reading them as properties into the target that `context` points to.
template<ElementReader::Taking taking>
void ElementReader::read_children_taking(StartTag const& self, Kind self_kind, ElementList& children, Kind taken, Take take, void* context)
{
    if (self.is_empty()) {
        if (!children.empty())
            order_read_children(self_kind, children);
        return;
    }
    // An index and not a pointer, since reading a child may grow the stack and move it.
    size_t mark = gathered_count();
    // The number of children the last list of this kind ended with, used as the size to reserve
    // for this one. Nested lists of the same kind may change it meanwhile, which only alters a
    // later reserve.
    uint8_t& expected = m_children_expected[static_cast<size_t>(self_kind)];
    // A list of one is held in place when it is collected.
    if (expected > 1 && children.capacity() == 0)
        children.reserve(expected);
    // The first child has no sibling before it, so its slot is picked by the parent, in the second
    // half of the table.
    size_t guess = kind_count + static_cast<size_t>(self_kind);
    // A list read in its order is seen to be so as it is read; any other is put in order after.
    ChildOrder const* order = m_child_orders[static_cast<size_t>(self_kind)];
    // (Children held before are put in order with the new ones after.)
    bool reorder = order && !children.empty();
    ChildOrder::SettledCheck settled(order);
    // The guesses compare the 16 bytes that end with a child's name. A child's name ends three
    // bytes past its parent's at the least ("><c"), so past the first 16 bytes of the input
    // when the parent's ends past the first 13; a list nearer the start compares no guess
    // (a kind past those that guesses start with matches none).
    auto self_end = reinterpret_cast<uintptr_t>(self.name.data() + self.name.size()) - reinterpret_cast<uintptr_t>(m_input_begin);
    // The offset is unsigned: a name that lies before the input wraps to a huge value, and one
    // beyond it exceeds the size, so both fail the range test and no bytes are loaded for them.
    Kind compared_parent = self_end >= 13 && self_end <= m_input_size ? self_kind : static_cast<Kind>(kind_count + 1);
    // The children's level, counted once for the whole list (see read_child_record).
    bool too_deep = m_depth >= max_depth;
    ++m_depth;
    for (;;) {
        xml::Event event = m_xml.next_classed();
        if (event.kind == xml::EventKind::StartTag || event.kind == xml::EventKind::EmptyTag) [[likely]] {
            StartTag tag = classed_start_tag_of(event);
            KindGuess const& guessed = child_kind(tag.name, self_kind, compared_parent, guess);
            // Read before the child, whose reading may learn other guesses in its place.
            Kind kind = guessed.kind;
            ChildOrder::SettledCheck::Mark settled_mark = guessed.settled_mark;
            guess = static_cast<size_t>(kind);
            // Each child is skipped on its own while the loop goes on, so the parent's end tag is
            // still found here and checked.
            if (too_deep) [[unlikely]] {
                skip_too_deep(tag);
                continue;
            }
            if constexpr (taking == Taking::Properties) {
                if (kind == taken) {
                    read_properties(tag, kind, guessed.read, guessed.repeatable, *static_cast<PropertiesTarget const*>(context));
                    continue;
                }
            }
            // An empty tag has no content to pass over, so it is read directly.
            void* record = guessed.repeatable && !tag.is_empty() ? read_repeatable(tag, kind, guessed.read) : guessed.read(tag, *this);
            if constexpr (taking == Taking::Some) {
                if (kind == taken && take) {
                    Element child = Element::adopt(kind, record);
                    // `child` owns the record during the call. A child that is taken never reaches
                    // the stack or the order check; one that is refused is released and goes on as
                    // an ordinary child.
                    if (take(context, child))
                        continue;
                    record = child.release().record;
                }
            }
            // A generic child's mark is never in order: its place is looked up by its name.
            if (!settled.add_marked(settled_mark)) [[unlikely]] {
                // The record is lent to an Element just for the look-up by name and released
                // again, because `gather` takes it over below whether it is in order or not.
                bool in_order = false;
                if (kind == Kind::GenericElement) {
                    Element child = Element::adopt(kind, record);
                    in_order = !order || settled.add(child);
                    (void)child.release();
                }
                if (!in_order)
                    reorder = true;
            }
            gather(kind, record);
            continue;
        }
        if (event.kind == xml::EventKind::EndTag) {
            // An end tag closes the element even under a wrong name: in <w:p></w:r> the mismatch
            // is noted and w:p ends there.
            if (!is_own_end_tag(self, self.name, event.name))
                note_invalid_end_tag(self.name, event.name);
            break;
        }
        if (event.kind == xml::EventKind::Error) {
            note_reader_error();
            continue;
        }
        if (event.kind == xml::EventKind::EndOfInput) {
            note_missing_end_tag(self.name);
            break;
        }
        // A text node has no place in the order.
        bool content = (event.kind == xml::EventKind::Text && !is_blank(event.data)) || event.kind == xml::EventKind::CData;
        // Blank text between elements, such as a line break and indent, is dropped, while CDATA is
        // kept even when blank.
        if (content) {
            Element text = GenericElement::text_node(event.data);
            gather(text);
        }
    }
    --m_depth;
    collect(mark, children);
    // Capped because the count is kept in one byte. Children taken aside are not in the list and
    // so are not counted.
    expected = static_cast<uint8_t>(std::min<size_t>(children.size(), most_children_expected));
    if (reorder)
        order_read_children(self_kind, children);
}

// The template is defined in this source file, so each way of taking that other files use has to
// be instantiated here.
template void ElementReader::read_children_taking<ElementReader::Taking::None>(StartTag const&, Kind, ElementList&, Kind, Take, void*);
template void ElementReader::read_children_taking<ElementReader::Taking::Some>(StartTag const&, Kind, ElementList&, Kind, Take, void*);
template void ElementReader::read_children_taking<ElementReader::Taking::Properties>(StartTag const&, Kind, ElementList&, Kind, Take, void*);

void ElementReader::keep_repeated_properties(PropertiesTarget const& target, Kind kind, void* record)
{
    target.repeats.push_back(Element::adopt(kind, record));
}

// The first properties element of a target is shared with others of the same bytes, or kept by the
// target alone when it cannot be; later ones go to `repeats` in the order read. The element is
// read even when its bytes are already known, so its diagnostics are noted at its own place.
void ElementReader::read_properties(StartTag const& tag, Kind kind, ReadRecord read, bool repeatable, PropertiesTarget const& target)
{
    if (target.properties || target.shared) [[unlikely]] {
        void* record = repeatable && !tag.is_empty() ? read_repeatable(tag, kind, read) : read(tag, *this);
        keep_repeated_properties(target, kind, record);
        return;
    }
    uint64_t const offset = tag.offset;
    uint64_t const block_ids = block_ids_drawn_on_this_thread();
    // The lane and the pause last only as long as the lambda, so the work on the shared map below
    // happens outside both.
    Element element = [&] {
        ArenaLane::Entered lane(m_properties_lane);
        SharedTexts::Paused apart(m_kept_texts);
        return Element::adopt(kind, repeatable && !tag.is_empty() ? read_repeatable(tag, kind, read) : read(tag, *this));
    }();
    // The key runs from the tag to where the reader now stands, so this has to be taken before any
    // further event is read.
    uint64_t const end = m_xml.position();
    // Properties that hold blocks (never in a valid file) keep them to themselves.
    if (!element.record() || end <= offset || end > m_input_size || block_ids_drawn_on_this_thread() != block_ids) [[unlikely]] {
        target.properties = std::move(element);
        return;
    }
    std::string_view const bytes(m_input_begin + offset, end - offset);
    // When the bytes are known, the element just read is dropped at the end of the method and the
    // target gets the earlier one. Properties that differ only in spacing have different keys and
    // are not shared.
    auto [found, inserted] = m_shared_properties.try_emplace(bytes);
    if (inserted)
        found->second = SharedElement::make(std::move(element));
    target.shared = found->second;
}

void ElementReader::read_whole_content(StartTag const& self, Kind self_kind, ElementList& children, Text& leading_text)
{
    size_t mark = gathered_count();
    read_content(
        self, self.name,
        [&](StartTag const& tag) {
            if (auto child = read_child(tag, self_kind))
                gather(*child);
        },
        [&](xml::Event const& event) {
            // Text before the first child is joined: "ab" and then "cd" give "abcd". Once a child
            // or a CDATA node has been gathered, later text becomes a node of its own, which keeps
            // its place among the children.
            if (event.kind == xml::EventKind::Text && gathered_count() == mark && children.empty()) {
                if (leading_text.empty())
                    leading_text = Text(event.data);
                else
                    leading_text = Text(std::string(leading_text.view()) + std::string(event.data));
                return;
            }
            Element text = GenericElement::text_node(event.data);
            gather(text);
        });
    collect(mark, children);
}

// Nested elements are skipped with all their content and text is ignored, but the content is still
// read through, so that the reader ends up past the element's end tag.
void ElementReader::read_leaf(StartTag const& self, std::string_view own_name)
{
    read_content(
        self, own_name,
        [&](StartTag const& nested) { skip(nested); },
        [](xml::Event const&) {});
}

void ElementReader::skip(StartTag const& tag)
{
    if (tag.is_empty())
        return;
    // Count levels without recursion; only an end tag at the element's own level ends it.
    size_t level = 1;
    for (;;) {
        xml::Event event = m_xml.next();
        switch (event.kind) {
        case xml::EventKind::StartTag:
            ++level;
            break;
        case xml::EventKind::EndTag:
            if (--level == 0)
                return;
            break;
        case xml::EventKind::Error:
            note_reader_error();
            break;
        case xml::EventKind::EndOfInput:
            note_missing_end_tag(tag.name);
            return;
        default:
            break;
        }
    }
}

// A few names belong to several kinds, and the parent decides between them: w:start is Start in
// Lvl, TblCellMarStart in TcMar, TblBordersStart in TcBorders, and generic under a parent not
// listed.
Kind ElementReader::resolve_kind(std::string_view name, Kind parent)
{
    Kind kind;
    if (!kind_from_xml_name(name, kind))
        return Kind::GenericElement;

    // The name table gives the first kind of a shared name: the margin sides and the level start.
    bool shared_side = kind >= Kind::TblCellMarTop && kind <= Kind::TblCellMarEnd;
    if (!shared_side && kind != Kind::Start)
        return kind;

    switch (parent) {
    case Kind::PBdr:
    case Kind::PgBorders:
    case Kind::TblBorders:
    case Kind::TcBorders:
        if (name == "w:top")
            return Kind::TblBordersTop;
        if (name == "w:bottom")
            return Kind::TblBordersBottom;
        if (name == "w:left")
            return Kind::TblBordersLeft;
        if (name == "w:right")
            return Kind::TblBordersRight;
        if (name == "w:start")
            return Kind::TblBordersStart;
        return Kind::TblBordersEnd;
    case Kind::TblCellMar:
    case Kind::TcMar:
        if (name == "w:start")
            return Kind::TblCellMarStart;
        return kind;
    case Kind::Lvl:
        return kind == Kind::Start ? Kind::Start : Kind::GenericElement;
    default:
        return Kind::GenericElement;
    }
}

// The way without guesses, for callers that read one child at a time; it resolves the name anew on
// each call.
std::optional<Element> ElementReader::read_child(StartTag const& tag, Kind parent)
{
    Kind kind = resolve_kind(tag.name, parent);
    void* record = read_child_record(tag, record_reader(kind));
    if (!record)
        return std::nullopt;
    return Element::adopt(kind, record);
}

// One note and one count stand for the whole subtree. The count also changes the ReadTrace of the
// elements around it, so none of them is kept for copying.
void ElementReader::skip_too_deep(StartTag const& tag)
{
    note("element nesting deeper than " + std::to_string(max_depth) + " levels, skipped: " + printable_name(tag.name));
    ++m_context.skipped_deep_elements;
    skip(tag);
}

}
