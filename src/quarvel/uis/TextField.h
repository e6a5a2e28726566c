#pragma once

#include <string>

namespace quarvel::app {

// A one-line text field editing `text` in place, at the width the layout gives the next item;
// true in the frame its text changed. `flags` are the toolkit's input-text flags.
bool text_field(char const* id, std::string& text, int flags = 0);

}
