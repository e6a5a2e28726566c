#pragma once

#include "docx/core/Element.h"

#include <span>
#include <string>

namespace quarvel::html {

// What a copy of paragraphs puts on the clipboard: the HTML fragment (for clipboard_write)
// and the plain text.
struct CopiedText {
    std::string fragment;
    std::string text;
};

// Paragraphs (and the paragraphs inside the tables among the blocks given) as HtmlWriter
// writes them, with the formatting their runs set directly; the plain text has a line feed
// between paragraphs and for each line break, and keeps tabs.
CopiedText copy_paragraphs(std::span<docx::Element const> blocks);

}
