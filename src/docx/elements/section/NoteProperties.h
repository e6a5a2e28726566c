#pragma once

#include "docx/core/ShapeRecords.h"

#include <optional>

namespace quarvel::docx {

// What footnote and endnote properties share: every child kept in schema order, with typed
// access to the position and the number format.
template<typename Record>
struct NoteProperties : TypedContainer<Record> {
    // w:val of the last w:pos; nothing without one, or for a w:pos without a known word.
    std::optional<ST_FtnPos> position() const
    {
        auto const* pos = this->template last<Pos>();
        return pos ? pos->val.value() : std::nullopt;
    }
    NumFmt const* num_fmt() const { return this->template last<NumFmt>(); }
};

// w:footnotePr and w:endnotePr.
struct FootnotePr final : NoteProperties<FootnotePr> { };
struct EndnotePr final : NoteProperties<EndnotePr> { };

}
