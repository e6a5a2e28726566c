#pragma once

#include "assistant/Agent.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::assistant {

// A piece of a changed document: its text and the block it continues, none for a new paragraph.
struct NewPiece {
    std::string text;
    std::optional<uint64_t> block;
};

// A document's paragraphs as the changing tools see them: one piece per top-level block, in
// block order (a "|" in a block's text never splits it), and which blocks are paragraphs.
struct DocumentPieces {
    uint64_t document_index { 0 };
    std::vector<std::string> pieces;
    std::vector<bool> is_paragraph;
    // The document's change count as read.
    uint64_t change_count { 0 };

    // Every block as it is, the start of a change.
    std::vector<NewPiece> unchanged() const;
};

// The pieces, copied under the document's read lock; a document that cannot be changed (a PDF,
// a read-only or locked one) fails with "Document {} is read-only".
stdx::ErrorOr<DocumentPieces> read_pieces(ContextDocument const&);

// The Edit action that turns the old pieces into the new ones (the blocks they continue, in
// order), keeping the formatting of what stays, as one batch request (one undo step). Paragraphs
// are written, inserted and removed beside tables and into an empty body; a block that is no
// paragraph stays as it is, and a change that would remove or rewrite one is refused with
// "Paragraph ID {} is not a paragraph".
stdx::ErrorOr<DocumentAction> piece_edit(DocumentPieces const& old_pieces, std::vector<NewPiece> const& new_pieces);

}
