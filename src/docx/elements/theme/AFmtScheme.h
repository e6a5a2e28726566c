#pragma once

#include "docx/core/OrderedContainer.h"

namespace quarvel::docx {

// The theme's format scheme (a:fmtScheme): its name, namespace declarations and style lists,
// kept as read.
struct AFmtScheme final : OrderedKind<AFmtScheme> {
    // `name` as written; nothing when absent.
    std::optional<std::string_view> name() const { return attribute("name"); }
};

}
