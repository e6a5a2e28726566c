#pragma once

#include "cursor/Cursor.h"
#include "cursor/Identity.h"

#include <optional>
#include <string>

namespace quarvel::cursor {

// The result of adding a comment: the start of its paragraph, where its text is typed, and the
// date it was stamped with (handed back so that a replay stamps the same).
struct CommentInsertion {
    Cursor cursor;
    std::string date;
};

// Adds a comment at a caret in the body: a reference run at the caret, the comment (author from
// the identity, the given date or now in UTC, one empty paragraph) in the comments part
// (created and registered on demand), ids kept in reference order (see choose_new_id). A caret
// outside the body, or one that names no paragraph, changes nothing: the caret comes back.
CommentInsertion insert_comment(docx::Docx&, Cursor const& caret, Identity const&, std::optional<std::string> date = std::nullopt);

// Adds a comment over a range as insert_comment does at its later end `end`, with range marks
// around [start, end] (they take no character position: the end mark goes before the new
// reference). Gives the start of the comment's paragraph, or `end` when nothing was added.
Cursor insert_comment_over_range(docx::Docx&, Cursor const& start, Cursor const& end, Identity const&, std::optional<std::string> date = std::nullopt);

// Removes the comment whose story the caret is in, with every mark of it in every story; later
// ids move down. Gives where its first reference stood in the body (the body's start when it
// had none there). A caret in another story, or a comment that is nowhere, changes nothing: the
// caret comes back.
Cursor delete_comment(docx::Docx&, Cursor const& caret);

// Removes comment `id` and its marks, as delete_comment; false when it is nowhere.
bool remove_comment(docx::Docx&, int64_t id);

// The current time as a comment date ("2024-01-31T09:05:00Z").
std::string comment_date_now();

}
