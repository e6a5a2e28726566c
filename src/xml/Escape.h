#pragma once

#include <string>
#include <string_view>

namespace quarvel::xml {

// Appends `plain` as XML character data: & < > " ' become &amp; &lt; &gt; &quot; &apos;.
// Tab, line feed, carriage return and blanks stay. What XML 1.0 cannot hold is dropped: C0
// controls other than tab, line feed and carriage return, U+FFFE, U+FFFF, and every byte that
// is not part of a well-formed UTF-8 sequence.
void append_escaped_text(std::string& out, std::string_view plain);

// A place at or before `at` where the escaping walk of `plain` starts a step: `plain` escaped
// in pieces cut there is `plain` escaped whole.
size_t escape_cut(std::string_view plain, size_t at);

// Appends a raw attribute value as read (references unexpanded) for writing between double
// quotes: unchanged except that '"' becomes &quot;.
void append_attribute_value(std::string& out, std::string_view stored);

// Expands the five predefined entities and decimal (&#65;) and hexadecimal (&#x41;) character
// references to UTF-8. A reference that is unknown, malformed or names a character XML 1.0
// does not allow is kept as written.
std::string unescape(std::string_view raw);
// The same appended to `out`.
void append_unescaped(std::string& out, std::string_view raw);
// The bytes `unescape` gives, and the same written at `out` (room for them): how many.
size_t unescaped_size(std::string_view raw);
size_t unescape_into(char* out, std::string_view raw);

}
