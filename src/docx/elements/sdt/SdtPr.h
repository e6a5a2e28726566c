#pragma once

#include "docx/core/TypedRecord.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

struct RPr;
struct SectPr;

// The properties of a content control (w:sdtPr): alias, tag, id, lock, placeholder, data
// binding, the control type and the rest, every child and attribute kept in source order.
struct SdtPr final : TypedContainer<SdtPr> {
    RPr const* r_pr() const;
    SectPr const* sect_pr() const;
    // The w:val of the last child of that name (w:alias, w:tag, w:id, w:lock), as written;
    // nothing without such a child or value.
    std::optional<std::string_view> child_val(std::string_view name) const;
};

}
