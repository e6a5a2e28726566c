#pragma once

#include "doc/Formats.h"
#include "doc/Bytes.h"
#include "doc/TableFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarvel::doc {

// What a grpprl (a run of property modifiers) sets.
struct SprmResult {
    RunFormat run_properties;
    ParaFormat paragraph_properties;
    bool has_picture { false };
    uint32_t picture_offset { 0 };
    bool row_end { false };
    bool in_table { false };
    // The table depth (sprmPItap); 0 when not given.
    uint32_t table_depth { 0 };
    // The mark ends a cell (a row) of a table nested in another.
    bool inner_cell { false };
    bool inner_row_end { false };
    // Where the rest of the paragraph's modifiers lie in the Data stream (sprmPHugePapx).
    bool has_huge_papx { false };
    uint32_t huge_papx { 0 };
    // What the table modifiers set; made at the first of them.
    std::optional<RowFormat> row;
    RevisionMark revision;
    SymbolMark symbol;
};

// The operand size of the modifier whose opcode stands at `offset`; `rest` holds the bytes
// from there to the end of the grpprl. Nothing when the operand cannot be measured.
size_t sprm_operand_size(ByteSpan rest);

// Decodes a grpprl. Font numbers at or beyond `font_count` are ignored. Unknown modifiers are
// stepped over by their size; a truncated one ends the walk, the ones before it standing.
SprmResult interpret_grpprl(ByteSpan grpprl, size_t font_count);

// Calls `visit(opcode, operand)` for each whole modifier of a grpprl, in order.
template<typename Visit>
void for_each_sprm(ByteSpan grpprl, Visit&& visit)
{
    ByteReader reader(grpprl);
    size_t p = 0;
    while (reader.has(p, 2)) {
        uint16_t opcode = reader.u16le_at(p);
        size_t size = sprm_operand_size(grpprl.subspan(p));
        if (!reader.has(p + 2, size))
            return;
        visit(opcode, reader.span_at(p + 2, size));
        p += 2 + size;
    }
}

}
