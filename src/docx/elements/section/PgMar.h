#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// The margins of a page in twips; top and bottom may be negative (text over the header).
struct PageMargins {
    int32_t top { 1440 };
    uint32_t right { 1440 };
    int32_t bottom { 1440 };
    uint32_t left { 1440 };
    uint32_t header { 708 };
    uint32_t footer { 708 };
    uint32_t gutter { 0 };
    bool operator==(PageMargins const&) const = default;
};

// w:pgMar: the seven page margins.
struct PgMar final : TypedLeaf<PgMar> {
    Typed<SignedTwipsMeasure> top;
    Typed<TwipsMeasure> right;
    Typed<SignedTwipsMeasure> bottom;
    Typed<TwipsMeasure> left;
    Typed<TwipsMeasure> header;
    Typed<TwipsMeasure> footer;
    Typed<TwipsMeasure> gutter;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:top", self.top);
        visit("w:right", self.right);
        visit("w:bottom", self.bottom);
        visit("w:left", self.left);
        visit("w:header", self.header);
        visit("w:footer", self.footer);
        visit("w:gutter", self.gutter);
    }

    static PgMar make(PageMargins const&);
    // The margins for layout: an absent or unreadable one is the default.
    PageMargins margins() const;
};

}
