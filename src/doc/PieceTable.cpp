#include "doc/PieceTable.h"

#include <algorithm>
#include <optional>

namespace quarvel::doc {

namespace {

// The offset of the piece table (its byte 2) in the Clx, after the property entries.
std::optional<uint64_t> find_piece_table(ByteReader& clx)
{
    uint64_t p = 0;
    while (p < clx.size()) {
        uint8_t const kind = clx.u8_at(p);
        if (kind == 2)
            return p;
        if (kind != 1 || !clx.has(p + 1, 2))
            return std::nullopt;
        // A property entry: a signed 16-bit size and that many bytes. A negative size or one
        // running past the Clx ends the search.
        int16_t size = static_cast<int16_t>(clx.u16le_at(p + 1));
        if (size < 0 || !clx.has(p + 3, static_cast<uint64_t>(size)))
            return std::nullopt;
        p += 3 + static_cast<uint64_t>(size);
    }
    return std::nullopt;
}

}

stdx::ErrorOr<std::vector<Piece>> read_pieces(ByteSpan clx_bytes, uint64_t word_document_size, uint64_t cp_limit)
{
    std::vector<Piece> pieces;
    ByteReader clx(clx_bytes);
    auto start = find_piece_table(clx);
    if (!start || !clx.has(*start, 5))
        return pieces;
    uint64_t lcb = clx.u32le_at(*start + 1);
    if (lcb < 16)
        return pieces;
    ByteReader plc(clx.clipped_at(*start + 5, lcb));
    uint64_t n = (lcb - 4) / 12;
    // Every piece needs its CPs and its descriptor in the table; a count the bytes cannot
    // hold fails before anything is reserved.
    if (!plc.has(0, 4 * (n + 1) + 8 * n))
        return stdx::Report("Invalid PCD range");
    pieces.reserve(n);
    uint64_t descriptors = 4 * (n + 1);
    uint32_t previous_end = 0;
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t cp_start = plc.u32le_at(4 * i);
        uint32_t cp_end = plc.u32le_at(4 * i + 4);
        if (cp_end < cp_start || cp_start < previous_end)
            return stdx::Report("Invalid PCD range");
        previous_end = cp_end;
        uint32_t fc = plc.u32le_at(descriptors + 8 * i + 2);
        bool compressed = fc & 0x40000000;
        uint64_t text_start = compressed ? (fc & 0x3FFFFFFF) / 2 : (fc & 0x3FFFFFFF);
        uint64_t length = uint64_t { cp_end } - cp_start;
        if (!stdx::lies_within(word_document_size, text_start, compressed ? length : 2 * length))
            return stdx::Report("Invalid PCD offset");
        if (cp_start >= cp_limit)
            continue;
        Piece piece { cp_start, static_cast<uint32_t>(std::min<uint64_t>(cp_end, cp_limit)), static_cast<uint32_t>(text_start), compressed };
        if (piece.cp_start < piece.cp_end)
            pieces.push_back(piece);
    }
    return pieces;
}

}
