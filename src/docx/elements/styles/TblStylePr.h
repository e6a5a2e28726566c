#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// The formatting of one region of a table style (w:type names the region), kept whole.
struct TblStylePr final : TypedContainer<TblStylePr> {
    // w:type as written, when present.
    std::optional<std::string_view> region() const;
};

}
