#pragma once

#include "docx/core/OrderedContainer.h"

#include <string_view>

namespace quarvel::docx {

// A theme font collection (a:majorFont, a:minorFont): a typeface for Latin, East Asian and
// complex-script text, then per-script a:font entries and extensions, all kept in order.
struct AFontCollection : OrderedContainer {
    // The typeface of each script as written; empty when the collection has none.
    std::string_view latin() const;
    std::string_view east_asian() const;
    std::string_view complex_script() const;
    // The typeface of the a:font entry for a script code ("Jpan", "Arab"); empty when none.
    std::string_view script_typeface(std::string_view script) const;
};

struct AMajorFont final : OrderedKind<AMajorFont, AFontCollection> { };
struct AMinorFont final : OrderedKind<AMinorFont, AFontCollection> { };

}
