#pragma once

#include "rendering/CanvasSink.h"
#include "rendering/EditSummary.h"
#include "rendering/EmbeddedFonts.h"
#include "rendering/LayoutPackage.h"
#include "rendering/PageField.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/typesetting/Paginator.h"

#include <memory>
#include <optional>
#include <vector>

namespace quarvel::rendering {

// What an open document keeps of its layout.
struct DocumentLayout {
    LayoutPackage package;
    // The fonts the document embeds, given by its record (read when it opened); read by the
    // first full layout when absent, and kept across full layouts.
    std::shared_ptr<EmbeddedFontFiles const> embedded_fonts;
    // Left by the edit transaction, taken by the next update.
    std::optional<EditSummary> edit_summary;
    // Absent until page-number fields were filled after the last full reset.
    std::optional<std::vector<PageField>> page_fields;
    // The page count last written into NUMPAGES results; a pagination that differs writes them
    // again.
    std::optional<uint64_t> page_count_written;
    // Left by an edit: the pages before it and where it lies, for the next pagination to take
    // up from the page that holds it.
    std::optional<PageReuse> page_reuse;
    // The stage the last edit summary applied left the package at: Shaped when every stage
    // was patched, an earlier one when the update builds the rest again.
    std::optional<LayoutStage> edit_kept;
    // The pages last handed to the canvas (each renders its blocks when they are read), and for
    // each page of the current pagination the index of the one of them it is, or -1: pages
    // taken over are handed over as they were.
    std::vector<SharedPage> rendered_pages;
    std::vector<int64_t> page_origins;
    // What shaping the stages of this layout took so far (tests and benchmarks count the work
    // of a step).
    ShapingCounts shaping;
    // The blocks whose notes the framing of edits read to number the notes of the blocks it
    // framed, so far.
    uint64_t note_count_blocks { 0 };
    // The blocks of large edits styled and framed apart on several threads and put in place
    // as made, so far (what did not meet the state it was framed in is framed again, not
    // counted).
    uint64_t blocks_styled_apart { 0 };
    uint64_t blocks_framed_apart { 0 };
    // The edits whose labels were numbered again through the whole body, so far.
    uint64_t body_relabels { 0 };
    // The pages whose headers and footers alone were laid out again for new page-number
    // results, so far.
    uint64_t pages_relaid { 0 };
    // What shapes the dormant paragraphs of its pages again (`DormantPages`), made when the
    // first goes dormant.
    HeldPageWaker waker;
    // A whole shaping of a body of at least this many blocks (none when 0) puts its paragraphs
    // of one bare line to sleep as it goes, a quarter of that many at a time
    // (`Shaper::sleep_past`): the window's documents sleep past `sleeping_body_blocks`.
    size_t sleeping_from_blocks { 0 };
    static constexpr size_t sleeping_body_blocks = 65'536;
};

}
