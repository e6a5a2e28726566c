#pragma once

#include "docx/core/OrderedContainer.h"

namespace quarvel::docx {

// The theme's colour scheme (a:clrScheme): its name and colour children, kept as read.
struct AClrScheme final : OrderedKind<AClrScheme> {
    // `name` as written; nothing when absent.
    std::optional<std::string_view> name() const { return attribute("name"); }
};

}
