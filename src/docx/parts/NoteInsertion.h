#pragma once

#include "docx/parts/PartRoot.h"

#include <cstdint>
#include <string_view>

namespace quarvel::docx {

// Puts a new note into a notes part as the `position`-th note in the order of the references
// (from 1), after the notes before it, and returns the id it was given: one that no note of
// the part has, so every reference already in the document keeps pointing at its own note.
// A part without notes first gets its separator notes (ids -1 and 0). A position past the
// last note appends the note.
int64_t add_footnote(Footnotes&, int64_t position);
int64_t add_endnote(Endnotes&, int64_t position);

// The notes a new notes part starts with, and a new note whose paragraph starts with the
// reference mark followed by a run holding one space.
Element separator_note(Kind note_kind);
Element continuation_separator_note(Kind note_kind);
Element new_note(Kind note_kind, int64_t id);

// Appends a comment to a comments part with an id that no comment of the part has, and
// returns that id. The author, initials and text are plain strings, escaped here; the date is
// kept as given (empty: none written). Its paragraph starts with the comment mark.
int64_t add_comment(Comments&, std::string_view author, std::string_view initials, std::string_view date, std::string_view text);

// A note's w:id, or nothing when it has none that reads.
std::optional<int64_t> note_id(Element const& note);

}
