#pragma once

#include "docx/core/WordTypes.h"
#include "docx/core/OrderedContainer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::docx {

// The position of a floating drawing on one axis (wp:positionH, wp:positionV): relativeFrom
// kept as written among the other attributes, the offset (wp:posOffset) or alignment
// (wp:align) kept as the children they are, in order.
struct AnchorPosition : OrderedContainer {
    // The offset in EMU, signed, from the first wp:posOffset child; nothing when there is none
    // or its text is not a coordinate.
    std::optional<int64_t> offset() const;
    // The word of the first wp:align child (escaped form), when there is one.
    std::optional<std::string> alignment() const;
    // relativeFrom exactly as written, when present.
    std::optional<std::string_view> relative_from_text() const { return attribute("relativeFrom"); }

    // Replaces the position by an offset.
    void set_offset(int64_t emu);

protected:
    // relativeFrom as a word of the axis; `fallback` when absent or not one of its words.
    template<typename Word>
    Word relative_from_or(Word fallback) const
    {
        auto text = relative_from_text();
        auto word = text ? parse_word<Word>(*text) : std::nullopt;
        return word.value_or(fallback);
    }
    void set_relative_from_word(std::string_view word);
};

}
