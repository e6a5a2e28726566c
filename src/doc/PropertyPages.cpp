/*
 * Collects the formatting runs of a document by walking a bin table in the table stream to
 * 512-byte pages in the WordDocument stream. A shared page walker checks the bounds and hands each
 * page to a reader of character runs or of paragraph runs. Both take the run count from the last
 * byte of the page, find each run's block through an offset byte and decode the modifiers there
 * with interpret_grpprl. Runs are appended as they are met, so their order is that of the bin
 * table and not necessarily that of the positions.
 */
#include "doc/PropertyPages.h"

#include "doc/Sprm.h"

#include <algorithm>
#include <iterator>

namespace quarvel::doc {

namespace {

constexpr size_t page_size = 512;
// With 127 runs the 128 positions alone fill 512 bytes, so no page can hold more. The loops stop
// here even when the count byte says 255.
constexpr size_t max_runs = 127;

// Calls `visit(page)` for each 512-byte page of a bin table that lies within the stream. A
// page named again is not read again: its runs could never be the first to cover a position,
// and a table naming one page thousands of times would multiply the records.
template<typename Visit>
void for_each_page(ByteSpan word_document_bytes, ByteSpan table_bytes, FcLcb bin_table, Visit&& visit)
{
    ByteReader table(table_bytes);
    ByteReader word_document(word_document_bytes);
    // The smallest table with a page has two positions and one page number, 12 bytes.
    if (bin_table.lcb < 12 || !table.has(bin_table.fc, bin_table.lcb))
        return;
    ByteReader bins = table.sub(bin_table.fc, bin_table.lcb);
    // n + 1 positions and n page numbers: 20 bytes give (20 - 4) / 8 = 2 pages, whose numbers
    // start at 4 * 3 = 12.
    uint64_t n = (uint64_t { bin_table.lcb } - 4) / 8;
    std::vector<bool> seen(word_document_bytes.size() / page_size, false);
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t at = 4 * (n + 1) + 4 * i;
        if (!bins.has(at, 4))
            break;
        // The page number is the low 22 bits; the rest are unused.
        uint64_t pn = bins.u32le_at(at) & 0x3FFFFF;
        // The bounds test must come first: it proves that pn is below the number of whole pages,
        // which is the size of `seen`.
        if (!word_document.has(pn * page_size, page_size) || seen[pn])
            continue;
        seen[pn] = true;
        visit(word_document.span_at(pn * page_size, page_size));
    }
}

}

std::vector<ChpxRun> read_chpx_runs(ByteSpan word_document, ByteSpan table, FcLcb bin_table, size_t font_count)
{
    std::vector<ChpxRun> runs;
    for_each_page(word_document, table, bin_table, [&](ByteSpan page_bytes) {
        ByteReader page(page_bytes);
        size_t crun = page.u8_at(page_size - 1);
        // Decoded blocks of this page by their offset byte: runs often share one.
        int16_t slot_of[256];
        // The cache lives for one page, as the same offset byte means another block on the next.
        // -1 marks a block not yet decoded.
        std::fill(std::begin(slot_of), std::end(slot_of), int16_t { -1 });
        std::vector<SprmResult> decoded;
        for (size_t j = 0; j < crun && j < max_runs; ++j) {
            // The offset bytes follow the crun + 1 positions: with 3 runs they stand at 16, 17 and
            // 18.
            size_t offset_at = 4 * (crun + 1) + j;
            if (4 * j + 8 > page_size - 1 || offset_at >= page_size - 1)
                continue;
            ChpxRun run;
            run.fc_start = page.u32le_at(4 * j);
            run.fc_end = page.u32le_at(4 * j + 4);
            uint8_t b = page.u8_at(offset_at);
            // Offsets count two-byte words, so 200 means byte 400, and the largest, 255, gives
            // 510, still inside the page. Zero means the run has no block and keeps the defaults.
            if (b != 0) {
                if (slot_of[b] < 0) {
                    size_t cb = page.u8_at(2 * b);
                    slot_of[b] = static_cast<int16_t>(decoded.size());
                    decoded.push_back(interpret_grpprl(page.clipped_at(2 * b + 1, cb), font_count));
                }
                SprmResult const& result = decoded[static_cast<size_t>(slot_of[b])];
                run.run_properties = result.run_properties;
                run.has_picture = result.has_picture;
                run.picture_offset = result.picture_offset;
                run.revision = result.revision;
                run.symbol = result.symbol;
            }
            runs.push_back(run);
        }
    });
    return runs;
}

std::vector<PapxRun> read_papx_runs(ByteSpan word_document, ByteSpan table, FcLcb bin_table, std::vector<StyleSlot> const& styles, ByteSpan data_stream)
{
    std::vector<PapxRun> runs;
    for_each_page(word_document, table, bin_table, [&](ByteSpan page_bytes) {
        ByteReader page(page_bytes);
        ByteReader data(data_stream);
        size_t crun = page.u8_at(page_size - 1);
        for (size_t j = 0; j < crun && j < max_runs; ++j) {
            // Entries take 13 bytes, of which the first is the offset byte; the other 12 are not
            // read.
            size_t entry = 4 * (crun + 1) + 13 * j;
            if (4 * j + 8 > page_size - 1 || entry >= page_size - 1)
                continue;
            PapxRun run;
            run.fc_start = page.u32le_at(4 * j);
            run.fc_end = page.u32le_at(4 * j + 4);
            size_t b = page.u8_at(entry);
            if (b != 0) {
                // A nonzero cb stands for 2 * cb - 1 bytes, style number included: 5 gives 9, so 7
                // bytes of modifiers. A cb of 1 leaves no room for any, and 2 * cb - 3 would wrap.
                // A zero cb puts the count in the next byte, standing for 2 * cb2 bytes: 5 gives
                // 10, so 8 of modifiers.
                size_t cb = page.u8_at(2 * b);
                size_t style_at = 0;
                ByteSpan modifiers;
                if (cb != 0) {
                    style_at = 2 * b + 1;
                    if (cb > 1)
                        modifiers = page.clipped_at(2 * b + 3, 2 * cb - 3);
                } else {
                    size_t cb2 = page.u8_or(2 * b + 1);
                    style_at = 2 * b + 2;
                    if (cb2 > 0)
                        modifiers = page.clipped_at(2 * b + 4, 2 * cb2 - 2);
                }
                if (style_at < page_size - 1) {
                    uint16_t istd = page.u16le_at(style_at);
                    if (istd < styles.size() && !styles[istd].style_id.empty() && styles[istd].style_id != "Normal")
                        run.paragraph_properties.style = istd;
                }
                if (!modifiers.empty()) {
                    SprmResult result = interpret_grpprl(modifiers, 0);
                    // The page holds only the place of the modifiers in the Data stream: a
                    // 16-bit length, then the modifiers.
                    if (result.has_huge_papx && data.has(result.huge_papx, 2)) {
                        ByteSpan rest = data.clipped_at(uint64_t { result.huge_papx } + 2, data.u16le_at(result.huge_papx));
                        // The page's modifiers go first so that those from the Data stream
                        // override them. The second decoding meets the huge-PAPX modifier again,
                        // but its place is not followed a second time, so this cannot loop.
                        std::vector<uint8_t> all(modifiers.begin(), modifiers.end());
                        all.insert(all.end(), rest.begin(), rest.end());
                        result = interpret_grpprl(all, 0);
                    }
                    // The assignment below replaces the whole paragraph format, so the style found
                    // above is carried across it.
                    uint16_t style = run.paragraph_properties.style;
                    run.paragraph_properties = result.paragraph_properties;
                    run.paragraph_properties.style = style;
                    run.row_end = result.row_end;
                    run.in_table = result.in_table;
                    run.table_depth = result.table_depth;
                    run.inner_cell = result.inner_cell;
                    run.inner_row_end = result.inner_row_end;
                    // Table modifiers on a paragraph that ends no row are dropped. Copies of the
                    // run share the one row.
                    if (result.row && (result.row_end || result.inner_row_end))
                        run.row = std::make_shared<RowFormat const>(std::move(*result.row));
                }
            }
            runs.push_back(run);
        }
    });
    return runs;
}

}
