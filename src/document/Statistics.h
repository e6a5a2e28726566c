#pragma once

#include "cursor/Canvas.h"
#include "rendering/MonotonicTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::document {

// Pages, words and characters as the laid-out canvas shows them.
struct DocumentStatistics {
    uint64_t pages { 0 };
    uint64_t words { 0 };
    uint64_t characters { 0 };
    // When the counted canvas was laid out.
    rendering::MonotonicTime canvas_stamp {};

    bool operator==(DocumentStatistics const&) const = default;
};

// Counts the canvas. A word is a run of characters that are not white space; it ends at white
// space, at its paragraph's end and at the document's end. Formatting marks drawn on the page
// (pilcrows, tab arrows, the middle dots of blanks) count as what they stand for.
DocumentStatistics document_statistics(cursor::Canvas const&);

// The plain text of a block of the body: a paragraph's text, the paragraphs below any other
// element one a line (a table's cells stay apart); an element without paragraphs its text as
// the cursor counts it.
std::string body_block_text(docx::Element const&);

// One top-level block of a document's plain text and its number.
struct TextBlock {
    std::string text;
    uint64_t index { 0 };

    bool operator==(TextBlock const&) const = default;
};

}
