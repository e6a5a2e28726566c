#pragma once

#include "docx/core/OrderedContainer.h"

#include <cstdint>

namespace quarvel::docx {

// The point a frame is placed at when its anchor says so (wp:simplePos), x and y in EMU,
// signed. Every attribute is kept as written, and whatever a file nests in it is kept too.
struct WpSimplePos final : OrderedKind<WpSimplePos> {
    // The coordinates; 0 when absent or not a coordinate.
    int64_t x() const;
    int64_t y() const;
};

}
