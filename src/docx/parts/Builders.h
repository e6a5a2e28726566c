#pragma once

#include "docx/core/ElementList.h"
#include "docx/core/WordTypes.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RFonts.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/styles/Style.h"
#include "stdx/Color.h"

#include <string_view>
#include <vector>

namespace quarvel::docx {

// Small builders of new content: each appends one element to a run or sets one property.
// Texts are plain and escaped here.

void add_tab(R&);
void add_break(R&, ST_BrType);
void add_fld_char(R&, ST_FldCharType);
// Field instruction text; kept with its blanks (" PAGE ").
void add_instr_text(R&, std::string_view instruction);
void add_footnote_reference(R&, int64_t id);
void add_endnote_reference(R&, int64_t id);

// w:color from a colour text: "auto", or hex digits written as six upper-case digits; a text
// that is no colour gives "auto".
void set_color(RPr&, std::string_view text);
// w:color from a colour's stored red, green and blue (alpha is ignored).
void set_color_rgb(RPr&, stdx::Color);
// w:u from an underline word; a word not in the list gives "none".
void set_underline(RPr&, std::string_view word);
void set_character_style(RPr&, std::string_view style_id);
// w:b present without a value (on).
void set_bold(RPr&);
// w:strike w:val="on".
void set_strike(RPr&);
// w:color on a run from six hex digits, written as given (lower case stays lower case); any
// other text as set_color reads it. A run without properties gets empty ones first.
void set_run_color(R&, std::string_view hex);
// w:jc from a justification word ("right"); a word not in the list gives "left".
void set_justification(PPr&, std::string_view word);
// Appends a run to a hyperlink (w:hyperlink) in the character style "Hyperlink".
void add_hyperlink_run(Element& hyperlink, R run);
void set_size(RPr&, uint64_t half_points);
void set_fonts(RPr&, RFonts);

// The character style "Hyperlink": navy, single underline.
Style hyperlink_style();

// Empties a paragraph in place and makes it a new one (a new block id, no properties, no
// attributes); gives back its former children in order.
ElementList take_children(P&);

// The first w:t under an element (itself included), in document order; none gives null.
T* first_text(Element&);

// The child indices from an element down to the paragraph holding its first w:t; empty when
// the element is that paragraph or holds no w:t.
std::vector<uint64_t> first_text_paragraph_path(Element&);

}
