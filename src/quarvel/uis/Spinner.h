#pragma once

#include <cstdint>

namespace quarvel::app {

// Our own spinner at the cursor: a three-quarter arc turning once a second in a square of
// `points`, which it takes as one item; `color` as the toolkit packs it.
void spinner(float points, uint32_t color);

}
