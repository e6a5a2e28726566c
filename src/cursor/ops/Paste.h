#pragma once

#include "cursor/Cursor.h"

#include <string_view>

namespace quarvel::cursor {

// Pastes an HTML fragment at the caret with its character formatting (bold, italic,
// underline): the runs of the first pasted paragraph join the caret's paragraph, each further
// one starts a new paragraph with the caret paragraph's properties, and the text after the
// caret follows the last. A fragment that gives no paragraphs pastes `plain_text` instead.
// Gives the caret after the pasted text; a caret in no paragraph changes nothing.
Cursor paste_html(docx::Docx&, std::string_view html, std::string_view plain_text, Cursor const& caret);

}
