#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quarvel::html {

// The HTML after the description lines that Windows programs put before it on the clipboard
// ("Version:0.9", "StartHTML:...", "SourceURL:..."); the text unchanged when it has none.
std::string_view strip_clipboard_header(std::string_view html);

// An upper bound of how deeply the HTML nests elements, found in one pass without building
// a tree: start and end tags counted as a stack of names, where an end tag closes only the
// element on top of it; comments, the text of script, style and the like, and elements that
// HTML closes by itself (void elements, p, li, td, ...) are passed over. Stops counting once
// the bound exceeds `limit` and returns it.
size_t html_nesting_bound(std::string_view html, size_t limit);

// The text of HTML read without building a tree, for HTML that is not parsed (a clipboard
// description dropped, ill-formed UTF-8 as U+FFFD): tags,
// comments, and the content of script, style, head-only and similar elements left out;
// character references resolved (numeric ones and the named ones of HTML 4); a line feed for
// each block boundary and br; blanks collapsed; empty lines dropped.
std::string html_plain_text(std::string_view html);

// HTML in which no tag carries more than `max_attributes` attributes, for a parser that checks
// each new attribute of a tag against all before it: a start tag with more keeps the first
// attribute of each name in `kept_names` (lower case) and no other, an end tag none; html and
// body start tags, whose attributes the parser gathers on one element, are thinned whatever
// their count. Every other byte is kept. Nothing when no tag is thinned.
std::optional<std::string> thin_attributes(std::string_view html, size_t max_attributes, std::span<std::string_view const> kept_names);

}
