#pragma once

#include <string_view>

namespace quarvel::html {

class ParagraphBuilder;

// Reads HTML in one pass, giving `builder` the tree that the HTML parser builds from it, for
// HTML whose tree follows plainly from its tags: documents and fragments of paragraphs,
// headings, lists, divisions, spans and formatting elements, each formatting element closed by
// its own end tag, with comments, a doctype, a head with its style sheet, and the common
// character references. False as soon as the HTML needs more of the parser (tables, forms,
// foreign content, misnested formatting, other character references, characters the parser
// replaces, ...); `builder` is then left half-filled and the caller parses the HTML in full.
// `html` is valid UTF-8.
bool read_simple_html(std::string_view html, ParagraphBuilder& builder);

}
