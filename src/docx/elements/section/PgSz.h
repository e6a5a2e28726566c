#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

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
    Typed<TwipsMeasure> w;
    Typed<TwipsMeasure> h;
    Typed<ST_PageOrientation> orient;
    Typed<int64_t> code;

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
