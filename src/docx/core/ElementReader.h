#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/ChildOrder.h"
#include "docx/core/Diagnostic.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/ElementSlot.h"
#include "docx/core/SharedProperties.h"
#include "docx/core/StartTag.h"
#include "docx/core/Text.h"
#include "xml/Reader.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace quarvel::docx {

// Reads the elements of one part from its XML events, noting structural problems as
// diagnostics and going on.
class ElementReader {
public:
    static constexpr uint32_t max_depth = 256;

    ElementReader(xml::Reader&, ReadContext&);
    ~ElementReader();

    xml::Reader& xml() { return m_xml; }
    ReadContext& context() { return m_context; }
    uint32_t depth() const { return m_depth; }

    // Appends a diagnostic at the reader's current position.
    void note(std::string message);
    void note_reader_error();

    // Strict walk over the attributes of a start tag. A malformed list is noted and ends
    // the walk; a value that is not UTF-8 is noted and still handed over.
    template<typename Callback>
    void for_each_attribute(StartTag const& tag, Callback&& callback)
    {
        if (tag.raw_attributes.empty())
            return;
        xml::AttributeIterator it(tag.raw_attributes, tag.classed);
        if (!it.is_ascii())
            check_utf8(tag);
        xml::RawAttribute attribute;
        while (it.next(attribute))
            callback(attribute);
        if (!it.error().empty())
            note_attribute_error(tag, it);
    }

    // Every attribute kept as written, in order.
    Attributes read_all_attributes(StartTag const& tag);

    // The child loop: `on_child(StartTag)` for every child tag, `on_text(xml::Event)` for
    // text and other markup items, until the element's end tag or the end of input.
    // `on_child` reads the child to its end (read_child, skip).
    template<typename OnChild, typename OnText>
    void read_content(StartTag const& self, std::string_view own_name, OnChild&& on_child, OnText&& on_text)
    {
        if (self.is_empty())
            return;
        for (;;) {
            xml::Event event = m_xml.next();
            switch (event.kind) {
            case xml::EventKind::StartTag:
            case xml::EventKind::EmptyTag:
                on_child(start_tag_of(event));
                break;
            case xml::EventKind::EndTag:
                if (!is_own_end_tag(self, own_name, event.name))
                    note_invalid_end_tag(own_name, event.name);
                return;
            case xml::EventKind::Error:
                note_reader_error();
                break;
            case xml::EventKind::EndOfInput:
                note_missing_end_tag(own_name);
                return;
            default:
                on_text(event);
                break;
            }
        }
    }

    // The child loop of a container kind: each child is read by the dispatcher as a child of
    // `self_kind`; `take(Element&)`, called for the children of kind `taken` only, may take one
    // into a field of the record (and says so), else it joins `children`. Character data that
    // is not blank, and CDATA sections, are kept in their places as text nodes. Children read
    // out of the schema's order are put in order.
    template<typename Take>
    void read_children(StartTag const& self, Kind self_kind, ElementList& children, Kind taken, Take&& take)
    {
        read_children_taking<Taking::Some>(
            self, self_kind, children, taken,
            [](void* context, Element& child) { return (*static_cast<std::remove_reference_t<Take>*>(context))(child); }, &take);
    }
    // The child loop of an element with properties of its own (a paragraph, a run): the first
    // child of kind `properties_kind` goes to `properties`, a later one to `repeats`; every
    // other child joins `children`.
    // Properties whose bytes are those of properties read before in the part are shared with
    // them (`shared`) instead of held in `properties`.
    void read_children_and_properties(StartTag const& self, Kind self_kind, ElementList& children, Kind properties_kind,
        ElementSlot& properties, SharedElement& shared, ElementList& repeats)
    {
        PropertiesTarget target { properties, shared, repeats };
        read_children_taking<Taking::Properties>(self, self_kind, children, properties_kind, nullptr, &target);
    }
    void read_children(StartTag const& self, Kind self_kind, ElementList& children)
    {
        read_children_taking<Taking::None>(self, self_kind, children, Kind::GenericElement, nullptr, nullptr);
    }
    // The child loop of an element held whole (GenericElement): character data before the
    // first child goes to `leading_text`; every later piece of text or markup, blank or not,
    // becomes a text node in its place.
    void read_whole_content(StartTag const& self, Kind self_kind, ElementList& children, Text& leading_text);

    // The attribute texts read in the part, shared by the records that keep the same ones.
    SharedTexts& kept_texts() { return m_kept_texts; }

    // The leaf loop: nothing of the content is kept; nested elements are passed over whole.
    void read_leaf(StartTag const& self, std::string_view own_name);

    // Passes over the content of an element whose start tag was just read, up to its own end tag.
    void skip(StartTag const& tag);

    // The child dispatcher: reads the element that `tag` opens as the kind its name stands
    // for under `parent`. Nothing when the nesting limit was reached (noted, content skipped).
    std::optional<Element> read_child(StartTag const& tag, Kind parent);

    // The kind an element name stands for under `parent`: names shared by several kinds are
    // read as border sides under border containers, as margin sides under margin
    // containers, as the level start under w:lvl, and as generic elements anywhere else.
    static Kind resolve_kind(std::string_view name, Kind parent);

private:
    using Take = bool (*)(void* context, Element& child);
    using ReadRecord = void* (*)(StartTag const&, ElementReader&);
    // Whether a child loop may take children into fields (see read_children).
    enum class Taking : uint8_t {
        None,
        Some,
        // Into the properties of a PropertiesTarget (the context).
        Properties,
    };
    struct PropertiesTarget {
        ElementSlot& properties;
        SharedElement& shared;
        ElementList& repeats;
    };
    static void keep_repeated_properties(PropertiesTarget const&, Kind kind, void* record);
    // Reads properties into their target, shared with properties of the same bytes read before.
    void read_properties(StartTag const&, Kind, ReadRecord read, bool repeatable, PropertiesTarget const&);
    template<Taking>
    void read_children_taking(StartTag const&, Kind self_kind, ElementList& children, Kind taken, Take, void* context);
    struct KindGuess;
    // The kind of a child of `parent` read where the child at `guess` in `m_kind_guesses` was
    // read before (see there), with what reading it takes. The guess is compared when it was
    // learnt under `compared_parent` (`parent`, or no kind where it must not be compared).
    KindGuess const& child_kind(std::string_view name, Kind parent, Kind compared_parent, size_t guess);
    KindGuess const& learn_child_kind(std::string_view name, Kind parent, size_t guess);
    // The record of a child read by `read`; null when the nesting limit was reached.
    void* read_child_record(StartTag const&, ReadRecord read);
    // The record of a child of a kind whose lists repeat: a copy when the same bytes were
    // read before (see m_repeats), else read by `read`.
    void* read_repeatable(StartTag const&, Kind, ReadRecord read);
    void skip_too_deep(StartTag const&);
    // Takes `child` into the children being gathered.
    void gather(Element& child);
    // The same for a child's record, owned by the caller until it is gathered.
    void gather(Kind kind, void* record);
    void grow_gathered(Kind kind, void* record);
    // How many children are being gathered, in all the lists being read.
    size_t gathered_count() const { return static_cast<size_t>(m_gathered_top - m_gathered.data()); }
    // Moves the children gathered since `mark` into `children`, in one piece.
    void collect(size_t mark, ElementList& children);

    // The views of a start tag event, copied a word at a time: the reader has just stored
    // them so, and a wider load would wait for those stores to reach the cache.
    static StartTag start_tag_of(xml::Event const& event)
    {
        return StartTag {
            std::string_view(event.name.data(), event.name.size()),
            std::string_view(event.data.data(), event.data.size()),
            event.kind == xml::EventKind::EmptyTag ? TagForm::Empty : TagForm::Open,
            event.offset,
        };
    }
    // The same, with the masks of a tag read by next_classed().
    StartTag classed_start_tag_of(xml::Event const& event) const
    {
        StartTag tag = start_tag_of(event);
        tag.classed = m_xml.classed_attributes();
        return tag;
    }
    // Whether an end tag is that of `self`. The XML reader delivers an end tag only when it
    // closes the element the reader has open; until it drops one for a wrong end tag (an
    // error with an offset past the start), that is the element read here, so the end tag
    // of a child loop over `self.name` is its own.
    bool is_own_end_tag(StartTag const& self, std::string_view own_name, std::string_view end_name) const
    {
        if (own_name.data() == self.name.data() && own_name.size() == self.name.size() && m_xml.error_position() == 0)
            return true;
        return end_name == own_name;
    }

    void check_utf8(StartTag const&);
    void note_attribute_error(StartTag const&, xml::AttributeIterator const&);
    void note_invalid_end_tag(std::string_view own_name, std::string_view got);
    void note_missing_end_tag(std::string_view own_name);

    xml::Reader& m_xml;
    ReadContext& m_context;
    char const* m_input_begin;
    size_t m_input_size;
    uint32_t m_depth { 0 };
    std::span<ChildOrder const* const, kind_count> m_child_orders;
    // The children of the elements being read, innermost last, owned here: each list is
    // gathered here and moved into its record once complete, so that it is allocated once,
    // at its size.
    // The entries of `m_gathered` up to `m_gathered_top` are in use; it only grows.
    std::vector<ElementParts> m_gathered;
    ElementParts* m_gathered_top { nullptr };
    ElementParts* m_gathered_limit { nullptr };
    // The kind read last after a child of each kind, then the kind read last first in a list
    // of each kind, with the parent it was read under and its name as the last bytes of 16
    // with the '<' before it: lists are mostly like the lists before them, so most children find
    // their kind in one compare of their name, and with it how its record is read and its
    // place under the parent (see ChildOrder::SettledCheck).
    struct KindGuess {
        // The 16 bytes that end with "<name", those before it masked off, in two little-endian
        // words. A name of 16 bytes and over matches none (see learn_child_kind).
        uint64_t low { 0 };
        uint64_t high { 0 };
        uint64_t low_mask { 0 };
        uint64_t high_mask { 0 };
        ReadRecord read { nullptr };
        // The child's place and whether it is held once, as SettledCheck compares them; a
        // generic child's is never in order (its place goes by its name).
        ChildOrder::SettledCheck::Mark settled_mark {};
        // None at first: a kind past the last matches no parent.
        Kind parent { static_cast<Kind>(kind_count) };
        Kind kind { Kind::GenericElement };
        // Whether the kind's elements are read through m_repeats.
        bool repeatable { false };
    };
    std::array<KindGuess, 2 * kind_count> m_kind_guesses {};
    // What a child of no kind of its own is read as.
    KindGuess m_generic_guess;
    // How many children the last list of each kind read had, up to a few: a list's memory
    // is taken for that many before its children are read, so that a record, its list and
    // its children lie in that order, as a copy walks them. (A list that has fewer keeps the
    // rest unused; one that has more is moved.)
    static constexpr uint32_t most_children_expected = 16;
    std::array<uint8_t, kind_count> m_children_expected {};
    // The elements of each kind read last in full, latest first, each as a span of the input
    // from its '<' to past its end tag, and once the same bytes came again, a copy of its
    // record: an element whose bytes are those again is a copy of that (a document repeats
    // its properties run after run, cell after cell). An element is kept so only when reading
    // it left nothing behind but its record: no note, no error, no element passed over for
    // its depth, no block id drawn.
    struct Repeat {
        uint64_t offset { 0 };
        uint64_t size { 0 };
        ElementSlot copy;
    };
    static constexpr size_t repeats_per_kind = 4;
    struct Repeats {
        std::array<Repeat, repeats_per_kind> latest;
        // Elements in a row that were compared and matched none, and those read since without
        // a compare: a kind whose elements seldom repeat (runs, with their text) is compared
        // for a few elements in every 64 only.
        uint32_t misses { 0 };
        // Set once an element of the kind drew a block id: none of its kind is kept.
        bool holds_blocks { false };
        bool should_compare() const { return !holds_blocks && (misses < 16 || (misses & 63) < 4); }
    };
    // By kind; made when the first element is read through it.
    std::vector<Repeats> m_repeats;
    // Properties read in the part, by their bytes; each read in `m_properties_lane`, so that
    // those equal to one read before leave no gaps among the other records when freed.
    std::unordered_map<std::string_view, SharedElement> m_shared_properties;
    ArenaLane m_properties_lane;
    SharedTexts m_kept_texts;
};

}
