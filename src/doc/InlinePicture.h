#pragma once

#include "doc/DocModel.h"
#include "doc/Bytes.h"

#include <cstdint>
#include <optional>

namespace quarvel::doc {

// The picture whose picture record (PICF) stands at `offset` of the Data stream: its file's
// bytes with the size the record asks for. Nothing when the record does not lie within the
// stream, its header is shorter than 68 bytes or longer than the record, or no picture of its
// drawing records can be read.
std::optional<DocMedia> read_inline_picture(ByteSpan data, uint32_t offset);

// The picture's extent in EMU: the goal size in twips scaled by thousandths (635 EMU a twip
// at 1000).
uint64_t picture_extent(uint16_t goal, uint16_t scale);

}
