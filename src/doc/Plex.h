#pragma once

#include "doc/Bytes.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quarvel::doc {

// Readers of the plexes (PLCs) of the table stream: n + 1 CPs, then n entries of a fixed size.
// A plex that is missing, short or outside the stream reads as empty.

// The first n CPs of a plex with 2-byte entries (note references).
std::vector<uint32_t> read_ref_cps(ByteSpan table, uint32_t fc, uint32_t lcb);
// Every CP of a plex without entries (note texts, header stories): lcb / 4 values.
std::vector<uint32_t> read_cp_array(ByteSpan table, uint32_t fc, uint32_t lcb);

struct TextboxPlex {
    std::vector<uint32_t> cps;
    std::vector<uint32_t> shape_ids;
};
// Text-box stories: the n + 1 CPs and the shape id at byte 14 of each 22-byte entry.
TextboxPlex read_textbox_plc(ByteSpan table, uint32_t fc, uint32_t lcb);

// Shape anchors: (CP, shape id) of each 26-byte entry.
std::vector<std::pair<uint32_t, uint32_t>> read_shape_anchors(ByteSpan table, uint32_t fc, uint32_t lcb);

}
