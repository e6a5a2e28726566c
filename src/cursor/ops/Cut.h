#pragma once

#include "docx/core/ElementList.h"

#include <cstdint>
#include <vector>

namespace quarvel::cursor {

// The cuts every removal and split is made of. Offsets count the characters of element_text.
// A child straddling a cut is divided: a run by its characters, a hyperlink, insertion or
// deletion by its children (the second part a copy of the container holding the rest); any
// other child (a content control, a simple field) is not divided and stays whole on the first
// side.

// Divides a child list at offset `o`: the list keeps what lies before, the result is what lies
// from `o` on. Zero-width children at `o` go by their meaning: the ends of bookmarks, comment
// ranges and proofing marks stay before the cut, everything else (starts, field characters,
// empty runs) goes after it.
docx::ElementList split_children(docx::ElementList& list, uint64_t o);

// Takes characters [a, b) out of a child list in one pass and gives what was taken out (whole
// children, and runs holding the pieces cut out of divided runs), in document order. Marks
// that take no characters (bookmarks, comment ranges, field characters, ...) stay, as do the
// characters of children that cannot be divided; empty runs and proofing marks inside the
// range go.
docx::ElementList remove_span(docx::ElementList& list, uint64_t a, uint64_t b);

// The character at `o`, with a proofing pair around nothing at `o`.
docx::ElementList remove_character(docx::ElementList& list, uint64_t o);

// The tail cut (everything from `o` on) and the head cut (the first `k` characters).
docx::ElementList truncate_paragraph(docx::ElementList& list, uint64_t o);
docx::ElementList drop_paragraph_head(docx::ElementList& list, uint64_t k);

}
