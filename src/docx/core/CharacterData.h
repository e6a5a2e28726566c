#pragma once

#include "docx/core/Text.h"

#include <string>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
struct StartTag;

// Reads the rest of a text element (`own_name`): every piece of character data, CDATA
// sections included, joined into `text` with references resolved; a nested element is passed
// over whole.
void read_character_data(StartTag const&, ElementReader&, std::string_view own_name, Text& text);

// Whether escaped text needs xml:space="preserve" to keep its outer white space.
bool needs_preserved_space(std::string_view escaped);

}
