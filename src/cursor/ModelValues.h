#pragma once

#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/settings/Settings.h"
#include "docx/parts/Docx.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the editing model reads and writes of the records' values, in one place, so that a
// change in how records hold their values touches only these helpers.
namespace quarvel::cursor::values {

// The text of a w:t or a w:delText, for change in place; null for any other element.
docx::Text* text_of(docx::Element&);
docx::Text const* text_of(docx::Element const&);

// The character a w:sym stands for: its code, U+FFFD for a surrogate or a missing code.
char32_t symbol_character(docx::Sym const&);

// The w:id of a comment or note mark (reference, range start or end); nothing for other
// elements or an id that does not read.
std::optional<int64_t> mark_id(docx::Element const&);
// Sets the w:id of such a mark.
void set_mark_id(docx::Element&, int64_t);

// Whether a toggle leaf is present and on (present without a value, or with a value that does
// not switch it off).
template<typename Leaf>
bool is_on(Leaf const* leaf)
{
    return leaf && docx::toggle_is_on(leaf->val);
}
// Whether a property element of a toggle kind is on.
bool toggle_is_on(docx::Element const&);

// A toggle property of `kind` (w:b, w:keepNext, ...): present without a value when `on` is
// nothing, else with w:val "on" or "off".
docx::Element toggle(docx::Kind kind, std::optional<bool> on = std::nullopt);
// A toggle property of `kind` holding w:val as `source` writes it (none when it has none).
docx::Element toggle_like(docx::Kind kind, docx::Element const& source);

// w:u "single" without other attributes.
docx::Element single_underline();
// Whether a w:u underlines: present with a value other than "none".
bool underlines(docx::U const*);

// Deep copies of property records, the one place they are made.
docx::RPr clone(docx::RPr const&);
docx::PPr clone(docx::PPr const&);
docx::SectPr clone(docx::SectPr const&);

// Whether two run properties hold the same properties (compared as written).
bool same_properties(docx::RPr const&, docx::RPr const&);

}
