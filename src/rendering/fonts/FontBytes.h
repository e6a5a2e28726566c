#pragma once

#include "rendering/fonts/FontData.h"

#include <cstdint>
#include <memory>

namespace quarvel::rendering {

// One registered font: the file's bytes and the face inside a collection (0 for a single font).
struct FontBytes {
    std::shared_ptr<FontData const> data;
    uint32_t face_index { 0 };
};

}
