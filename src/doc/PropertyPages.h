#pragma once

#include "doc/Fib.h"
#include "doc/Formats.h"
#include "doc/Bytes.h"
#include "doc/Stylesheet.h"
#include "doc/TableFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quarvel::doc {

// The character properties of a range of the WordDocument stream (one run of a CHPX page).
struct ChpxRun {
    RunFormat run_properties;
    bool has_picture { false };
    uint32_t picture_offset { 0 };
    uint32_t fc_start { 0 };
    uint32_t fc_end { 0 };
    RevisionMark revision;
    SymbolMark symbol;
};

// The paragraph properties of a range (one run of a PAPX page).
struct PapxRun {
    ParaFormat paragraph_properties;
    uint32_t fc_start { 0 };
    uint32_t fc_end { 0 };
    bool row_end { false };
    bool in_table { false };
    uint32_t table_depth { 0 };
    bool inner_cell { false };
    bool inner_row_end { false };
    // The row a row-end mark ends, when the mark gives its table modifiers.
    std::shared_ptr<RowFormat const> row;
};

// Every run of the character pages, pages in bin-table order, runs in page order.
std::vector<ChpxRun> read_chpx_runs(ByteSpan word_document, ByteSpan table, FcLcb bin_table, size_t font_count);
// Every run of the paragraph pages; a style reference only to a slot with an id other than
// "Normal". Modifiers too long for a page are read from the Data stream.
std::vector<PapxRun> read_papx_runs(ByteSpan word_document, ByteSpan table, FcLcb bin_table, std::vector<StyleSlot> const& styles, ByteSpan data_stream = {});

}
