#pragma once

#include "docx/core/OpaqueElement.h"

#include <span>
#include <string_view>

namespace quarvel::docx {

// mc:AlternateContent: every branch (each mc:Choice and the mc:Fallback) and every attribute,
// namespace declarations included, kept and written back as read; no branch is chosen when
// reading or writing.
struct McAlternateContent final : OpaqueElement {
    static McAlternateContent read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    // The content shown by a consumer that understands the namespace prefixes `understood`:
    // the children of the first mc:Choice it understands, else those of the mc:Fallback, else
    // nothing.
    std::span<Element const> selected_content(std::span<std::string_view const> understood) const;
};

}
