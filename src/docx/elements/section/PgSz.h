#pragma once

#include "docx/elements/section/Measure.h"
#include "docx/elements/styles/KeptValue.h"
#include "docx/elements/styles/TypedRecord.h"

namespace quarvel::docx {

// The size of a page in twips.
struct PageSize {
    uint32_t width { 11906 };
    uint32_t height { 16838 };
    bool landscape { false };
    bool operator==(PageSize const&) const = default;
};

// w:pgSz: page width and height, orientation and paper code.
struct PgSz final : TypedLeaf<PgSz> {
    KeptValue<TwipsMeasure> w;
    KeptValue<TwipsMeasure> h;
    KeptValue<ST_PageOrientation> orient;
    KeptValue<int64_t> code;

    // The typed attributes, in the order they are written.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:w", self.w);
        visit("w:h", self.h);
        visit("w:orient", self.orient);
        visit("w:code", self.code);
    }

    static PgSz make(PageSize);
    // The size for layout: an absent or unreadable width or height is the A4 default.
    PageSize size() const;
};

}
