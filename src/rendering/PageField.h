#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::rendering {

enum class PageFieldKind : uint8_t {
    Page = 0,      // PAGE
    PageCount = 1, // NUMPAGES
};

// The story a page-number field lies in.
enum class FieldStory : uint8_t {
    Body,
    Footnote,
    Endnote,
    Header,
    Footer,
};

// Where a field's result text lies in the model: its story and the child indices from the
// story's top-level elements down to the w:t or w:fldSimple holding the result. Paths have no
// depth limit of their own; the model's nesting bounds them.
struct FieldPath {
    FieldStory story { FieldStory::Body };
    // The w:id of a footnote or endnote.
    int64_t note_id { 0 };
    // The relationship id of a header or footer part.
    std::string part_id;
    // The section the field lies in (body fields).
    uint64_t section_i { 0 };
    std::vector<uint32_t> indices;

    bool operator==(FieldPath const&) const = default;
};

// A page-number field of the document, whose result the layout fills in.
struct PageField {
    PageFieldKind kind { PageFieldKind::Page };
    FieldPath path;

    bool operator==(PageField const&) const = default;
};

}
