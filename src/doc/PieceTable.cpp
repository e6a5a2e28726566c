#include "doc/PieceTable.h"

#include <algorithm>
#include <optional>

namespace quarvel::doc {

namespace {

// The offset of the piece table (its byte 2) in the Clx, after the property entries.
std::optional<uint64_t> find_piece_table(ByteSpan clx)
{
    uint64_t p = 0;
    while (p < clx.size()) {
        if (clx[p] == 2)
            return p;
        if (clx[p] != 1 || !fits(clx, p + 1, 2))
            return std::nullopt;
        // A property entry: a signed 16-bit size and that many bytes. A negative size or one
        // running past the Clx ends the search.
        int16_t size = static_cast<int16_t>(le16(clx, p + 1));
        if (size < 0 || !fits(clx, p + 3, static_cast<uint64_t>(size)))
            return std::nullopt;
        p += 3 + static_cast<uint64_t>(size);
    }
    return std::nullopt;
}

}

stdx::ErrorOr<std::vector<Piece>> read_pieces(ByteSpan clx, uint64_t word_document_size, uint64_t cp_limit)
{
    std::vector<Piece> pieces;
    auto start = find_piece_table(clx);
    if (!start || !fits(clx, *start, 5))
        return pieces;
    uint64_t lcb = le32(clx, *start + 1);
    if (lcb < 16)
        return pieces;
    ByteSpan plc = clipped(clx, *start + 5, lcb);
    uint64_t n = (lcb - 4) / 12;
    // Every piece needs its CPs and its descriptor in the table; a count the bytes cannot
    // hold fails before anything is reserved.
    if (!fits(plc, 0, 4 * (n + 1) + 8 * n))
        return stdx::Report("Invalid PCD range");
    pieces.reserve(n);
    uint64_t descriptors = 4 * (n + 1);
    uint32_t previous_end = 0;
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t cp_start = le32(plc, 4 * i);
        uint32_t cp_end = le32(plc, 4 * i + 4);
        if (cp_end < cp_start || cp_start < previous_end)
            return stdx::Report("Invalid PCD range");
        previous_end = cp_end;
        uint32_t fc = le32(plc, descriptors + 8 * i + 2);
        bool compressed = fc & 0x40000000;
        uint64_t text_start = compressed ? (fc & 0x3FFFFFFF) / 2 : (fc & 0x3FFFFFFF);
        uint64_t length = uint64_t { cp_end } - cp_start;
        if (!fits(word_document_size, text_start, compressed ? length : 2 * length))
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
