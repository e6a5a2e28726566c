#pragma once

#include "assistant/Agent.h"
#include "assistant/tools/ToolParagraphs.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::assistant {

// A document's paragraphs as the changing tools see them (tool_paragraphs), read under its
// lock.
struct DocumentPieces {
    uint64_t document_index { 0 };
    std::vector<ToolParagraph> paragraphs;
    // The document's change count as read.
    uint64_t change_count { 0 };
    // How many elements the body holds: where a paragraph after the last one goes.
    size_t body_size { 0 };
    // Of each paragraph that may change: the run properties all of its runs have (w:rPr),
    // which text put before it takes; not a bold heading that opens a clause.
    std::vector<std::optional<docx::Element>> shared_run_properties;

    size_t size() const { return paragraphs.size(); }
    std::string const& text(size_t id) const { return paragraphs[id].text; }
};

// The pieces, copied under the document's read lock; a document that cannot be changed (a PDF,
// a read-only or locked one) fails with "Document {} is read-only".
stdx::ErrorOr<DocumentPieces> read_pieces(ContextDocument const&);

// The Edit action that gives paragraphs new texts (one per paragraph, in order; nothing for a
// removed one), keeping the formatting of what stays, as one batch request (one undo step).
// Edits stay within the runs of neighbouring paragraphs of one list (the body's, a cell's):
// a table's rows and cells are never changed. A block that is no paragraph must keep its text
// ("Paragraph ID {} is not a paragraph"), and a table cell keeps a paragraph.
stdx::ErrorOr<DocumentAction> change_pieces(DocumentPieces const&, std::vector<std::optional<std::string>> const& new_texts);

// The Edit action that puts new paragraphs before paragraph `before` (the count: after the
// last), as one batch request. They take the formatting of the paragraph they go before (its
// style and what all its runs share), or of the one they follow when that is body text and the
// other a heading; beside headings only, they take the body style (the default paragraph
// style, plain runs).
stdx::ErrorOr<DocumentAction> insert_pieces(DocumentPieces const&, uint64_t before, std::vector<std::string> const& texts);

}
