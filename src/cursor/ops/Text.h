#pragma once

#include "cursor/Cursor.h"
#include "docx/core/ElementList.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::cursor {

// Typed or pasted text as the model stores it: ill-formed UTF-8 replaced, CR LF and CR as
// line feeds, characters that XML cannot hold (controls other than tab and line feed, U+FFFE,
// U+FFFF) dropped.
std::string normalise_typed_text(std::string_view);

// Inserts a text at a cursor: every line feed ends the paragraph (as Enter does), a tab is a
// w:tab. Without run properties the text takes those in effect at the cursor, the paragraph
// mark's at the end of a paragraph. Gives the cursor after the text; an empty text changes
// nothing. `copied`, when given, counts the lines whose paragraphs were made as copies of the
// line before's (a paste of many lines into a paragraph that blocks follow).
Cursor insert_text(docx::Docx&, std::string_view text, std::optional<docx::RPr> properties, Cursor const&, size_t* copied = nullptr);

// Room in the list of the story's own level that a cursor names for `count` blocks more than
// it holds, so that the blocks a paste puts in a piece at a time grow it once; a cursor
// inside a block changes nothing.
void make_room_for_blocks(docx::Docx&, Cursor const&, size_t count);

// Divides the paragraph at a cursor in two (Enter). The second half is a copy with a new block
// id and no w14 ids; marks at the cut stay on their own side; a section break goes with the
// second half; the first half's mark takes the formatting of the run at the cut. A revision
// id that the cut leaves in both halves is renumbered so ids stay unique. Gives the start of
// the second half. At a story's own level, a cursor that names another block (a table) or the
// place past the last block puts a new empty paragraph there and gives its start; any other
// cursor that names no paragraph changes nothing and comes back.
Cursor split_paragraph(docx::Docx&, Cursor const&);

// Enter with a page break: the break goes at the end of the first half. Gives the start of
// the second half; a caret in no paragraph changes nothing and comes back.
Cursor insert_page_break(docx::Docx&, Cursor const& caret);

// A tab character at the caret, in the run there or in a new run. Gives the caret one
// character on; a caret in no paragraph changes nothing and comes back.
Cursor insert_tab(docx::Docx&, Cursor const& caret);

// The largest and smallest w:id of the insertions and deletions in a list, depth first.
std::optional<int64_t> max_revision_id(std::span<docx::Element const>);
std::optional<int64_t> min_revision_id(std::span<docx::Element const>);
// Renumbers revision ids in place after a cut left `shared` in two places: the first one
// met keeps it, later ones take shared + 1, greater ids move up by one. `seen` carries the
// state from list to list.
void renumber_revision_ids(docx::ElementList&, int64_t shared, bool& seen);

}
