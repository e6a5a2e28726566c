#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::document {

// A UTF-8 text in full Unicode lower case (ICU, root locale: "İ" becomes "i̇", a final sigma
// "ς"), with the way back from each offset of the lowered text to the text it came from.
class LoweredText {
public:
    static LoweredText of(std::string_view text);

    std::string const& text() const { return m_text; }
    // The offset in the source of the character whose lowered form holds byte `offset`; for an
    // end offset, of the position after that character.
    size_t source_start(size_t offset) const;
    size_t source_end(size_t offset) const;

private:
    // A stretch whose lower case has another length in bytes.
    struct Change {
        size_t lowered;
        size_t source;
        size_t lowered_length;
        size_t source_length;
    };
    Change const* change_before(size_t offset) const;

    std::string m_text;
    std::vector<Change> m_changes;
};

}
