#pragma once

#include "docx/parts/Docx.h"
#include "docx/parts/Sections.h"
#include "rendering/EditSummary.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::cursor {

// Levels an element path can name: a paragraph of a table cell inside a table cell ... at most
// this deep. Deeper content cannot be addressed; operations that would need it refuse.
inline constexpr uint8_t max_path_depth = 20;

using StoryKind = rendering::StoryKind;

// Which header or footer: the part under a relationship id, or the one shown on a page (1-based,
// counted over the whole laid-out document). Ids order before pages.
struct HeaderFooterRef {
    enum class By : uint8_t {
        Id,
        Page,
    };
    By by { By::Page };
    // The relationship id, whole.
    std::string id;
    uint64_t page { 1 };
    // Whether that page is the first of its section, as the layout opened it (follows from the
    // page; not compared).
    docx::PageInSection place { docx::PageInSection::Later };

    static HeaderFooterRef from_id(std::string id) { return HeaderFooterRef { By::Id, std::move(id), 0, docx::PageInSection::Later }; }
    static HeaderFooterRef on_page(uint64_t page, docx::PageInSection place = docx::PageInSection::Later) { return HeaderFooterRef { By::Page, {}, page, place }; }

    std::strong_ordering operator<=>(HeaderFooterRef const&) const;
    bool operator==(HeaderFooterRef const& other) const { return (*this <=> other) == std::strong_ordering::equal; }
};

// A story of a document: the body, a header or footer, or the footnote, endnote or comment of
// a w:id. Ordered by kind, then by the header or footer reference or the id.
struct Story {
    StoryKind kind { StoryKind::Body };
    HeaderFooterRef header_footer;
    int64_t id { 0 };

    static Story body() { return Story {}; }
    static Story header(HeaderFooterRef ref) { return Story { StoryKind::Header, std::move(ref), 0 }; }
    static Story footer(HeaderFooterRef ref) { return Story { StoryKind::Footer, std::move(ref), 0 }; }
    static Story footnote(int64_t id) { return Story { StoryKind::Footnote, {}, id }; }
    static Story endnote(int64_t id) { return Story { StoryKind::Endnote, {}, id }; }
    static Story comment(int64_t id) { return Story { StoryKind::Comment, {}, id }; }

    bool is_header_or_footer() const { return kind == StoryKind::Header || kind == StoryKind::Footer; }

    std::strong_ordering operator<=>(Story const&) const;
    bool operator==(Story const& other) const { return (*this <=> other) == std::strong_ordering::equal; }
};

// Child indices from a story's element list down to an element: entry 0 indexes the story's
// list, entry `depth` the element itself. Entries past `depth` stay zero; comparison looks at
// all of them.
struct ElementPath {
    std::array<uint32_t, max_path_depth> offsets {};
    uint8_t depth { 0 };

    uint32_t& last() { return offsets[depth]; }
    uint32_t last() const { return offsets[depth]; }
    std::span<uint32_t const> used() const { return std::span(offsets).first(depth + 1u); }

    // Appends child indices; refused (the path unchanged, false) when the path would be
    // deeper than it can name.
    bool descend(std::span<uint32_t const> indices);
    // Goes one level down to index `index`; false at the bound.
    bool push(uint32_t index);
    // Goes one level up, clearing the entry left; false at depth 0.
    bool pop();

    auto operator<=>(ElementPath const&) const = default;
};

// Which edge of a table cell a position was taken on.
enum class BorderSide : uint8_t {
    Top,
    Bottom,
    Left,
    Right,
};

// One character position anywhere in a document. (k, after) stands behind character k, the
// form a caret takes at a paragraph's end and at a soft line break's end; it names the same
// gap as (k + 1, before) but is a different cursor. Compared field by field in order.
struct Cursor {
    // The section holding the position; 0 for note stories.
    uint64_t section_i { 0 };
    Story container;
    ElementPath path;
    uint64_t char_i { 0 };
    bool is_after_character { false };
    // Set when the position was taken on a table cell's edge.
    std::optional<BorderSide> border;

    // The start of a story's first top-level element.
    static Cursor start_of(Story story, uint64_t section_i = 0)
    {
        Cursor cursor;
        cursor.section_i = section_i;
        cursor.container = std::move(story);
        return cursor;
    }

    // The character offset in the paragraph's text: `char_i`, plus one after the character.
    uint64_t text_offset() const { return char_i + (is_after_character ? 1 : 0); }
    // The same story, section and path.
    bool same_paragraph(Cursor const& other) const { return container == other.container && section_i == other.section_i && path == other.path; }

    std::strong_ordering operator<=>(Cursor const&) const = default;
    bool operator==(Cursor const&) const = default;
};

// The element list of a cursor's story in the model; null when the story names nothing.
docx::ElementList const* story_elements(Cursor const&, docx::Docx const&);
docx::ElementList* story_root(Cursor const&, docx::Docx&);

// The relationship id of a header or footer story: the id it names, or the reference in force
// for its section on its page; nothing for other stories or when none is in force.
std::optional<std::string> header_footer_rid(Cursor const&, docx::Docx const&);

// The section properties of section `n` (the body's own past the last section break).
docx::SectPr const& section_properties_at(uint64_t n, docx::Docx const&);

// The element at a cursor's path in its story; null when an index leaves its list or the way
// leads through an element without children.
docx::Element const* element_at(Cursor const&, docx::Docx const&);
docx::Element* element_at(Cursor const&, docx::Docx&);
// The same within a given list.
docx::Element const* element_at_path(docx::ElementList const& list, ElementPath const&);
docx::Element* element_at_path(docx::ElementList& list, ElementPath const&);

// The paragraph at the cursor's path; null when the element there is none or no paragraph.
docx::P* paragraph_at(Cursor const&, docx::Docx&);
docx::P const* paragraph_at(Cursor const&, docx::Docx const&);

// The list that holds the element at the cursor's path: the story's list at depth 0, else the
// children of the element one level up.
docx::ElementList* parent_list(Cursor const&, docx::Docx&);

// Takes the element at the cursor's path out of its list. The only paragraph of a list stays,
// emptied under a new block id, and nothing is returned: a story keeps its last paragraph.
std::optional<docx::Element> remove_element(Cursor const&, docx::Docx&);

// The run holding the character before the position (the first child at offset 0); null when
// that child is no run.
docx::R const* run_at_pointer(Cursor const&, docx::Docx const&);

// The first start and last end of a story's paragraphs, depth first (select all).
struct StoryExtent {
    std::optional<Cursor> start;
    Cursor end;
};
// Walks `list` with `running` (the story's start cursor at the list's level), filling `extent`.
// Levels past the path's bound are passed over.
void story_extent(Cursor running, std::span<docx::Element const> list, StoryExtent& extent);

// A cursor at or past its paragraph's end becomes the after-form of the last character, (0,
// before) in an empty paragraph; any other cursor, or one whose paragraph cannot be found, is
// returned unchanged.
Cursor settle_in_paragraph(Cursor, docx::Docx const&);

}
