#pragma once

#include "doc/Bytes.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <vector>

namespace quarvel::doc {

// One piece of the text: CPs [cp_start, cp_end) whose characters stand in the WordDocument
// stream from `text_start`, one byte each when compressed, else two.
struct Piece {
    uint32_t cp_start { 0 };
    uint32_t cp_end { 0 };
    uint32_t text_start { 0 };
    bool compressed { false };
};

// The pieces of the Clx. A Clx without a piece table gives none. Pieces whose CPs fall, or
// whose CPs or descriptors lie beyond the piece table, fail with "Invalid PCD range"; pieces
// whose text lies outside the WordDocument stream fail with "Invalid PCD offset". Pieces are
// cut at `cp_limit` (the end of the stories); those beyond it are dropped.
stdx::ErrorOr<std::vector<Piece>> read_pieces(ByteSpan clx, uint64_t word_document_size, uint64_t cp_limit);

}
