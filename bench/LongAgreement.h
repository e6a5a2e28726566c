#pragma once

#include "docx/parts/Docx.h"

#include <cstddef>

// A long agreement made from a corpus one: its body repeated, as
// scripts/make-long-agreement.py writes it for the real window. 30 copies of the design
// partner agreement run to about 120 pages, 250 to about 1,000.
inline constexpr char const* long_agreement_source = "docx/legal/common-paper-design-partner-agreement.docx";
inline constexpr size_t long_agreement_copies = 30;
inline constexpr size_t thousand_page_agreement_copies = 250;

inline void repeat_body(quarvel::docx::Docx& document, size_t copies)
{
    auto& children = document.document.body.children;
    size_t const original = children.size();
    children.reserve(original * copies);
    for (size_t copy = 1; copy < copies; ++copy) {
        for (size_t i = 0; i < original; ++i)
            children.push_back(children[i].clone());
    }
}
