#pragma once

#include "docx/core/AttributeRecord.h"

#include <string_view>

namespace quarvel::docx {

// A theme typeface (a:latin, a:ea, a:cs): `typeface` with panose, pitchFamily, charset and
// any namespace declaration kept in their places.
struct ATextFont : AttributeRecord {
    // The typeface as written (references unexpanded); empty when absent.
    std::string_view typeface() const { return attribute("typeface").value_or(std::string_view()); }
};

struct ALatin final : LeafKind<ALatin, ATextFont> { };
struct AEa final : LeafKind<AEa, ATextFont> { };
struct ACs final : LeafKind<ACs, ATextFont> { };

}
