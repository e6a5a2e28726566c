#pragma once

#include "assistant/Agent.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::assistant {

// A document's paragraphs as the changing tools see them: one piece per top-level block, in
// block order (a "|" in a block's text never splits it), and which blocks are paragraphs.
struct DocumentPieces {
    uint64_t document_index { 0 };
    std::vector<std::string> pieces;
    std::vector<bool> is_paragraph;
    // The document's change count as read.
    uint64_t change_count { 0 };
};

// The pieces, copied under the document's read lock; a document that cannot be changed (a PDF,
// a read-only or locked one) fails with "Document {} is read-only".
stdx::ErrorOr<DocumentPieces> read_pieces(ContextDocument const&);

// The Edit action that turns the old pieces into the new ones, keeping the formatting of what
// stays, as one batch request (one undo step); refused for a document without blocks, and with "Paragraph ID {} is not a paragraph" when a request would touch a block
// that is not a paragraph.
stdx::ErrorOr<DocumentAction> piece_edit(DocumentPieces const& old_pieces, std::vector<std::string> const& new_pieces);

}
