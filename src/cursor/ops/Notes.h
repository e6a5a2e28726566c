#pragma once

#include "cursor/Cursor.h"

namespace quarvel::cursor {

// Inserts a footnote (endnote) at a caret in the body: a reference run at the caret, the note
// in the notes part (created and registered on demand, with its separators), ids kept in
// reference order (see choose_new_id). Gives the end of the new note's paragraph, where its
// text is typed. A caret outside the body, or one that names no paragraph, changes nothing
// and comes back as it was.
Cursor insert_footnote(docx::Docx&, Cursor const& caret);
Cursor insert_endnote(docx::Docx&, Cursor const& caret);

// Removes what an element taken out of the document referenced: the notes of its note
// references and the comments of its comment references, unless another reference in the
// document still names them. Separator notes stay; later ids move down.
void remove_note(docx::Docx&, docx::Element const& removed);

}
