#pragma once

#include "cursor/Canvas.h"
#include "rendering/MonotonicTime.h"

#include <cstdint>
#include <memory>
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

// The words and characters of a page's header or footer, and its first block, which names
// it: a header shown on many pages is counted once.
struct MarginWordCount {
    docx::BlockId first_block { 0 };
    uint64_t characters { 0 };
    uint64_t words { 0 };
};

// What the count found on one page: in its body and notes, its characters, the words that end
// on it (as if white space stood before it), and, when it holds characters or paragraph ends,
// whether the first of them is white space (it ends a word the page before left open) and
// whether the page ends inside a word (a paragraph split over pages goes on); its header and
// footer apart.
struct PageWordCount {
    uint64_t characters { 0 };
    uint64_t words { 0 };
    bool counted_any { false };
    bool starts_white { false };
    bool ends_in_word { false };
    MarginWordCount header;
    MarginWordCount footer;
};

// The pages of the last count and what it found on each, so that the next one counts only the
// pages laid out since. A page is known by the paginated page it is rendered from (by itself
// when it has none) while that lives.
struct WordCountCache {
    struct Page {
        std::weak_ptr<void const> page;
        void const* address { nullptr };
        PageWordCount count;
    };
    std::vector<Page> pages;
};

// Counts the canvas: the document's words and characters, whatever its pages. A word is a run
// of characters that are not white space; it ends at white space, at its paragraph's end and at
// the document's end. Body and notes count as laid out; each header and footer counts once,
// however many pages show it; list labels, which the layout adds, count nothing. Formatting
// marks drawn on the page (pilcrows, tab arrows, the middle dots of blanks) count as what they
// stand for.
DocumentStatistics document_statistics(cursor::Canvas const&);
// The same, counting only the pages the cache does not know (a few at a time, on several
// threads when there are many) and leaving the canvas's pages in it.
DocumentStatistics document_statistics(cursor::Canvas const&, WordCountCache&);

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
