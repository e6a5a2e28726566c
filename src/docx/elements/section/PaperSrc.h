#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// w:paperSrc: the printer trays of a section's first page and of its other pages.
struct PaperSrc final : TypedLeaf<PaperSrc> {
    Typed<int64_t> first;
    Typed<int64_t> other;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:first", self.first);
        visit("w:other", self.other);
    }

    // The tray codes; 0 (the printer's default) when absent or unreadable.
    int64_t first_page_tray() const { return first.value_or(0); }
    int64_t other_pages_tray() const { return other.value_or(0); }
};

}
