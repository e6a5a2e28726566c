#pragma once

#include <cstdint>

namespace quarvel::rendering {

// The stages of a layout package, each built from the one before.
enum class LayoutStage : uint8_t {
    Empty,
    Styled,
    Numbered,
    Framed,
    Shaped,
    Paginated,
};

}
