#pragma once

#include "cursor/Cursor.h"
#include "docx/core/ElementList.h"

#include <optional>
#include <vector>

namespace quarvel::cursor {

// Joins the paragraph at `deceased` onto the paragraph at `survivor`: the second one's content
// is appended to the first, its section break (or its lack of one) decides the joined
// paragraph's; the rest of its properties go. Refused (nothing changed, nothing given) when
// the survivor does not come first, either end is no paragraph, or the second is the only
// element of its list.
std::optional<Cursor> merge_paragraphs(docx::Docx&, Cursor const& survivor, Cursor const& deceased);

// The Delete key: the character at the cursor, or at a paragraph's end the join with the next
// paragraph; an empty paragraph followed by a table or other element goes (unless it ends a
// section), and the caret moves to the start of what follows, which is left alone. The notes and comments of
// what was taken out go with it. Gives the caret settled, or nothing when nothing could be
// deleted.
std::optional<Cursor> delete_forward(docx::Docx&, Cursor const&);

// Backspace: delete_forward at the character before the caret; at a paragraph's start the
// join with the paragraph before it.
std::optional<Cursor> delete_backward(docx::Docx&, Cursor const& caret);

// Removes the range from `start` to `end` (start not after end): one cut per paragraph, the
// whole elements between taken out, the two ends joined. Ends at different depths, in other
// stories or under different parents remove no whole elements. The notes and comments of what
// was taken out go with it. Gives what was taken out, in document order.
docx::ElementList remove_range(docx::Docx&, Cursor const& start, Cursor const& end);

}
