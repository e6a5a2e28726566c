#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace quarvel::xml {

struct RawAttribute {
    std::string_view name;  // qualified name as written
    std::string_view value; // between the quotes, references unexpanded
    char quote { '"' };     // the quote character used in the source
};

// Strict iteration over the attributes of one start tag: every attribute must be
// name, '=', quoted value; a name may appear once. Errors stop the iteration.
//
// `raw` is the data of a start or empty tag: white space separates the attributes and
// may surround '='; a value holds no '<' and no quote of its own kind. Nothing is
// allocated for tags with up to 8 attributes.
class AttributeIterator {
public:
    explicit AttributeIterator(std::string_view raw)
        : m_raw(raw)
    {
    }

    // Next attribute into `out`; false at the end or on an error (see error()).
    bool next(RawAttribute& out);

    // Empty while no error was met; else the problem ("duplicate attribute: w:val", ...).
    std::string_view error() const { return m_error; }
    // Offset of the problem within the raw attribute bytes.
    size_t error_offset() const { return m_error_offset; }

private:
    bool fail(size_t offset, std::string_view message, std::string_view name = {});
    // False when `name` was seen before; else remembers it.
    bool remember(std::string_view name);

    static constexpr size_t inline_names = 8;

    // A name seen before; left uninitialised until used, so that a new iterator costs nothing.
    struct SeenName {
        char const* data;
        size_t size;
    };

    std::string_view m_raw;
    size_t m_pos { 0 };
    bool m_failed { false };
    std::string m_error;
    size_t m_error_offset { 0 };
    // Names seen so far: the first few inline, the rest in an ordered set so that a tag with
    // very many attributes stays O(n log n).
    size_t m_seen_count { 0 };
    SeenName m_seen_inline[inline_names];
    std::unique_ptr<std::set<std::string_view>> m_seen_more;
};

}
