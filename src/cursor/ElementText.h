#pragma once

#include "docx/core/Element.h"
#include "docx/elements/fields/FldChar.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::cursor {

// The plain text by which character offsets count (Unicode scalar values): a w:t or w:delText
// its text, a tab one tab, a break one line feed, a symbol its character, a drawing or a
// comment or note mark one vertical bar, a note reference its id in decimal, a field character
// nothing; any other element the text of its children, those of a text box's content with a
// line feed between them.
std::string element_text(docx::Element const&);
std::string elements_text(std::span<docx::Element const>);
// The same text appended to `out`.
void append_elements_text(std::string& out, std::span<docx::Element const>);

// The length of that text in characters, without building it.
uint64_t text_length(docx::Element const&);
uint64_t elements_length(std::span<docx::Element const>);

// The containers a located position goes through to the run or text that holds it (a
// paragraph, content control, table, row, cell, hyperlink, insertion or deletion).
bool is_position_container(docx::Kind);

// The field character a run holds (begin, separate or end), if any.
std::optional<docx::ST_FldCharType> field_character(docx::Element const&);

// Whether an element's text is its own (a text, a mark, a reference), not that of its children.
bool has_own_text(docx::Kind);

// Whether an element holds a character positions count: `text_length` above 0, found without
// counting them all.
bool holds_counted_character(docx::Element const&);

// Whether a run child draws something the model counts no character for: a non-breaking
// hyphen, carriage return or positional tab, or a legacy picture without text. The caret at
// its position is drawn after it when a counted character follows.
bool is_uncounted_mark(docx::Element const&);
// The index after the uncounted marks that stand in a list from `from` on (`from` itself when
// none does).
size_t uncounted_marks_end(std::span<docx::Element const> list, size_t from);

// One step of a located character position: the child index in a list, the characters into
// that child, and the step one level down. A chain ends at a run, a text or a comment range
// mark.
struct PositionStep {
    size_t index { 0 };
    uint64_t offset { 0 };
};
using PositionChain = std::vector<PositionStep>;

// The position of character offset `n` in a list: the first child that accepts a position
// where the offset falls (an offset on the boundary of two runs goes to the end of the first);
// when none does, the last child (index 0 of an empty list) with the list's whole length.
PositionChain locate_in_elements(std::span<docx::Element const>, uint64_t n);
// The position in one element of a list (its index `i`), or nothing when it takes none.
std::optional<PositionChain> locate_in_element(docx::Element const&, size_t i, uint64_t offset);

}
