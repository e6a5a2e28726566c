#pragma once

#include "docx/core/ShapeRecords.h"

#include <span>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// mc:Choice: one branch of an alternate content. Every attribute is kept as written, the
// namespace declarations its content needs and Requires included; nothing is interpreted
// when reading or writing.
struct McChoice final : TypedContainer<McChoice> {
    // The Requires value as written; empty when there is none.
    std::string_view requires_text() const { return attribute("Requires").value_or(std::string_view {}); }
    // The namespace prefixes Requires names, in order.
    std::vector<std::string_view> required_prefixes() const;
    // Whether every required prefix is among `understood`.
    bool is_understood(std::span<std::string_view const> understood) const;
};

// mc:AlternateContent: every branch (each mc:Choice and the mc:Fallback) and every attribute,
// namespace declarations included, kept and written back as read; no branch is chosen when
// reading or writing.
struct McAlternateContent final : TypedContainer<McAlternateContent> {
    // The content shown by a consumer that understands the namespace prefixes `understood`:
    // the children of the first mc:Choice it understands, else those of the mc:Fallback, else
    // nothing.
    std::span<Element const> selected_content(std::span<std::string_view const> understood) const;
};

}
