#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarvel::docx {

// What the parsed records of a part take at most, charged against the package's budget before
// the part is parsed: a record per element and the part's own bytes (its texts and kept
// attributes). Measured with the allocator, an element's record averages about 230 bytes in
// large documents and an empty one of any common kind takes at most 260 bytes with its tag.
inline constexpr std::uint64_t model_bytes_per_element = 256;

// Start and empty-element tags (a '<' not followed by '/', '?' or '!'); a '<' inside a comment
// or CDATA section counts too, which errs on the safe side.
std::size_t count_element_tags(std::string_view xml);

std::uint64_t estimated_model_size(std::string_view xml);

}
