#pragma once

#include "cursor/Cursor.h"

#include <cstddef>
#include <string_view>

namespace quarvel::cursor {

// Whether an address may become a link: no control characters, and no scheme that runs
// code or carries content (javascript:, vbscript:, data:).
bool is_acceptable_link_address(std::string_view address);

// Adds the character style "Hyperlink" when the document lacks it.
void ensure_hyperlink_style(docx::Docx&);

// The relationships of the part that holds a cursor's story (the document, a header or footer,
// the notes or the comments); null when the story names no part.
docx::Relationships* story_relationships(docx::Docx&, Cursor const&);
docx::Relationships const* story_relationships(docx::Docx const&, Cursor const&);

// The w:hyperlink child of the caret's paragraph whose text holds the caret's offset (its
// index among the paragraph's children in `index`); null when there is none.
docx::Element const* hyperlink_at(docx::Docx const&, Cursor const& caret, size_t* index = nullptr);

// Inserts a link with its text at the caret: a relationship to the address (external) in the
// relationships of the story's part, a w:hyperlink holding one run in the "Hyperlink"
// character style (the style added when the document lacks it). Gives the caret after the
// text. A caret outside a paragraph or a refused address changes nothing and gives the caret.
Cursor insert_hyperlink(docx::Docx&, std::string_view text, std::string_view address, Cursor const& caret);

// Replaces the text and address of the link under the caret. No link there, or a refused
// address: nothing changes. Gives the caret.
Cursor edit_hyperlink(docx::Docx&, Cursor const& caret, std::string_view text, std::string_view address);

// Replaces the link under the caret by its runs, which lose their character style; the
// relationship stays. No link there: nothing changes. Gives the caret.
Cursor remove_hyperlink(docx::Docx&, Cursor const& caret);

}
