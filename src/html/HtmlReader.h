#pragma once

#include "docx/core/Element.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::html {

// HTML larger than this, or nesting deeper (by the bound of html_nesting_bound), is not
// parsed: building its tree would take too long.
inline constexpr size_t html_size_limit = 8u << 20;
inline constexpr size_t html_depth_limit = 256;

// Pasted HTML as paragraphs (w:p elements), read as a browser shows it: a paragraph for each
// p and each other block (div, h1-h6, li, dt, dd, blockquote, pre, td, th; an empty p, li,
// dt, dd, td, th, h1-h6 or pre gives an empty paragraph), text outside blocks in a paragraph
// of its own, br as a line break (one that ends a block shows nothing), white space
// collapsed (kept in pre and under white-space: pre), head, title, style, script, template,
// noscript, iframe and content under display: none left out. Bold comes from b and strong,
// italic from i and em, underline from u, each over the element's whole content, with the
// style attribute's font-weight, font-style, font and text-decoration applied as browsers
// apply them. Links paste as their text; nothing is fetched. A Windows clipboard
// description before the HTML is dropped, ill-formed UTF-8 reads as U+FFFD.
// Nothing when the HTML is beyond the limits above.
//
// HTML whose tree follows plainly from its tags (as clipboard HTML mostly does) is read in one
// pass without building the tree; `HtmlParse::Full` always builds it, for tests that compare the
// two.
enum class HtmlParse : uint8_t {
    Quick,
    Full,
};
std::optional<std::vector<docx::Element>> read_html_paragraphs(std::string_view html, HtmlParse = HtmlParse::Quick);

// As read_html_paragraphs, and for HTML beyond the limits the paragraphs of its plain text
// (html_plain_text).
std::vector<docx::Element> html_to_paragraphs(std::string_view html);

// Plain text as paragraphs: one per line (a line feed, a carriage return or both end one), a
// tab as w:tab; no paragraph for an empty text.
std::vector<docx::Element> text_to_paragraphs(std::string_view text);

}
