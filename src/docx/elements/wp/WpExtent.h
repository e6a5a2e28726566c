#pragma once

#include "docx/core/OrderedContainer.h"

#include <cstdint>

namespace quarvel::docx {

// The size of a drawing frame (wp:extent), cx and cy in EMU. Every attribute is kept as
// written, in order, so a size that does not parse is written back as read.
struct WpExtent final : OrderedKind<WpExtent> {
    // A new extent of that size.
    static WpExtent make(uint64_t cx, uint64_t cy);

    // Width and height; 0 when absent or not a number.
    uint64_t cx() const;
    uint64_t cy() const;
    void set_size(uint64_t cx, uint64_t cy);
};

}
