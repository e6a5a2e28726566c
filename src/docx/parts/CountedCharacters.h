#pragma once

#include "docx/core/Element.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace quarvel::docx {

// The characters by which positions in a paragraph count (Unicode scalar values): a w:t or
// w:delText its text, a tab, break, symbol, drawing or comment or note mark one, a note
// reference the digits of its id, a field character none; any other element those of its
// children, a text box's content one more between each two of its paragraphs.
uint64_t counted_characters(Element const&);
uint64_t counted_characters(std::span<Element const>);

// The character a run child kept as a generic element draws, though positions count none for
// it (a non-breaking hyphen, a carriage return, a positional tab); empty for other elements.
std::string_view uncounted_character(Element const&);

}
