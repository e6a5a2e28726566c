#pragma once

#include "docx/core/OpaqueElement.h"

#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// mc:Choice: one branch of an alternate content. Every attribute is kept as written, the
// namespace declarations its content needs and Requires included; nothing is interpreted
// when reading or writing.
struct McChoice final : OpaqueElement {
    static McChoice read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    // The Requires value as written; empty when there is none.
    std::string_view requires_text() const;
    // The namespace prefixes Requires names, in order.
    std::vector<std::string_view> required_prefixes() const;
    // Whether every required prefix is among `understood`.
    bool is_understood(std::span<std::string_view const> understood) const;
};

}
