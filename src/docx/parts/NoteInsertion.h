#pragma once

#include "docx/parts/PartKind.h"
#include "docx/parts/PartRoot.h"

#include <cstdint>
#include <string_view>

namespace quarvel::docx {

class Docx;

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
// A comment's w:id, likewise.
std::optional<int64_t> comment_id(Element const& comment);

// Whether a note is a separator, continuation separator or continuation notice: known by its
// w:type, never by its place or id. Such notes are never renumbered or removed.
bool is_separator_note(Element const& note);

// The list updates of the editing model, which keeps the references of the text and the records
// of a part numbered alike: the caller raises or lowers the references, these the records.

// Puts a new note of id `id` into a notes part (`note_kind` Footnote or Endnote): a part without
// notes first gets its separators; every other note whose id is `id` or more moves up by one, and
// the new note stands before the first note of a greater id, else at the end, so that records
// in id order stay in id order. Gives the new note.
Element& insert_note_record(ElementList& notes, Kind note_kind, int64_t id);
// Takes the note of id `id` out (the last one, when several carry it; never a separator) and
// moves every greater id down by one. False, with nothing changed, when there is no such note.
bool remove_note_record(ElementList& notes, Kind note_kind, int64_t id);
// Whether a notes part holds a note of that id that is no separator.
bool has_note_record(ElementList const& notes, Kind note_kind, int64_t id);

// A new comment of id `id` with an author (plain text, escaped here), a date (as written; empty:
// none) and one empty paragraph; every comment whose id is `id` or more moves up by one, and the
// new one stands before the first comment of a greater id, else at the end. Gives the new one.
Element& insert_comment_record(Comments&, int64_t id, std::string_view author, std::string_view date);
// Takes the comment of id `id` out (the last, when several carry it) and moves every greater id
// down by one; false when there is none (the other ids are lowered all the same).
bool remove_comment_record(Comments&, int64_t id);

// Registers a comments, footnotes or endnotes part that the package does not have yet: a
// relationship from the main document (under the fixed id "quarvelCommentsRId",
// "quarvelFootnotesRId" or "quarvelEndnotesRId" when free, else a free one; none when the
// document already has a relationship of that type), a content-type override (unless one
// exists for the part name), the namespace declarations of a root that has none, and the part
// marked present. A part the package has is left as it is.
void register_part(Docx&, PartKind);

}
