#pragma once

#include "docx/core/Text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
struct StartTag;

// Reads the rest of a text element (`own_name`): every piece of character data, CDATA
// sections included, joined into `text` with references resolved; a nested element is passed
// over whole.
void read_character_data(StartTag const&, ElementReader&, std::string_view own_name, Text& text);

// Takes a nested element of a text element: `take(context, tag, offset)` reads it to its end,
// `offset` being the length of the text joined before it.
struct NestedElements {
    void* context;
    void (*take)(void* context, StartTag const& tag, size_t offset);
};

// The same, with each nested element handed to `nested` in its place.
void read_character_data(StartTag const&, ElementReader&, std::string_view own_name, Text& text, NestedElements nested);

// Whether escaped text needs xml:space="preserve" to keep its outer white space.
bool needs_preserved_space(std::string_view escaped);

}
