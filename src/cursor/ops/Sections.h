#pragma once

#include "cursor/Cursor.h"

#include <cstdint>

namespace quarvel::cursor {

// Which part of a page.
enum class HeaderFooterKind : uint8_t {
    Header,
    Footer,
};

// Gives section `section` a new empty header (footer) part of a type (default, even, first):
// a part under a name no entry has, its relationship and content type, and the section's
// reference to it. A section index past the document's sections creates nothing.
void create_header_footer_part(docx::Docx&, HeaderFooterKind, docx::ST_HdrFtr, uint64_t section);

// Edit Header and Edit Footer: the caret's section gets an empty part of each header and
// footer type that no reference in force gives it (its own or one inherited from an earlier
// section); parts that exist are left as they are. Only for a caret in the body.
void create_header_footer_parts(docx::Docx&, Cursor const& caret);

// A section break at the caret: the paragraph is divided and its first half ends a new
// section that copies the caret's (page size and orientation, margins, columns, header and
// footer references). Gives the start of the second half, in the next section. Only in a
// paragraph at the top level of the body; elsewhere nothing changes and the caret comes back.
Cursor insert_section_break(docx::Docx&, Cursor const& caret);

}
