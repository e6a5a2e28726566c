#pragma once

#include "cursor/Cursor.h"
#include "document/OpenDocument.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::assistant {

// One paragraph as the tools read and edit it; its ID is its position in the document's list.
struct ToolParagraph {
    std::string text;
    // Where the element starts, when a cursor can name it.
    std::optional<cursor::Cursor> at;
    // A w:p (anything else is shown but never changed).
    bool is_paragraph { false };
    // Its style or its own properties make it a heading.
    bool is_heading { false };
    // The last element of the list that holds it.
    bool ends_its_list { false };

    bool can_change() const { return is_paragraph && at.has_value(); }
    // The element right after `other` in the same list.
    bool follows(ToolParagraph const& other) const;
    // The element right before the element at `path`, in the same list.
    bool precedes(cursor::ElementPath const& path) const;
    // Inside (or at) the element at the first `depth` + 1 entries of `path`.
    bool within(cursor::ElementPath const& path, uint8_t depth) const;
};

// A document's paragraphs in reading order: every top-level element of the body as one (a
// paragraph, a content control, an empty one for an element without text), except that a
// table gives the paragraphs of its cells, row by row and cell by cell, tables inside cells
// in their place. A table nested deeper than a cursor can name stays one block of its text.
// A PDF gives its runs of page text.
std::vector<ToolParagraph> tool_paragraphs(document::OpenDocument const&);

}
