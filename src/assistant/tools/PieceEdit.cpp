#include "assistant/tools/PieceEdit.h"

#include "comparison/ReplacementEdits.h"
#include "comparison/TokenPackage.h"
#include "docx/core/Element.h"
#include "stdx/Concat.h"

#include <algorithm>
#include <string_view>

namespace quarvel::assistant {

namespace {

std::vector<std::string_view> views_of(std::vector<std::string> const& pieces)
{
    return std::vector<std::string_view>(pieces.begin(), pieces.end());
}

}

stdx::ErrorOr<DocumentPieces> read_pieces(ContextDocument const& document)
{
    DocumentPieces out;
    out.document_index = document.index;
    {
        auto access = document.handle.read();
        if (access->is_pdf || access->read_only || access->locked)
            return stdx::Report(stdx::concat({ "Document ", std::to_string(document.index), " is read-only" }));
        out.change_count = access->change_count();
        for (auto& block : access->plain_text_blocks())
            out.pieces.push_back(std::move(block.text));
        auto const& body = access->docx.document.body.children;
        out.is_paragraph.reserve(body.size());
        for (size_t i = 0; i < body.size(); ++i)
            out.is_paragraph.push_back(body[i].is(docx::Kind::P));
    }
    return out;
}

stdx::ErrorOr<DocumentAction> piece_edit(DocumentPieces const& old_pieces, std::vector<std::string> const& new_pieces)
{
    // The editing model places text in paragraphs only.
    if (old_pieces.pieces.empty())
        return stdx::Report(stdx::concat({ "Document ", std::to_string(old_pieces.document_index), " has no paragraph to write into" }));
    auto existing_views = views_of(old_pieces.pieces);
    auto existing = comparison::TokenPackage::from_pieces(existing_views);
    auto replacement_views = views_of(new_pieces);
    auto replacement = comparison::TokenPackage::from_pieces(replacement_views);
    auto requests = comparison::edits_for_replacement(existing, replacement.tokens);
    for (auto const& request : requests) {
        uint64_t first = request.target.first.path.offsets[0];
        uint64_t last = request.target.is_range() ? request.target.second.path.offsets[0] : first;
        if (first > last)
            std::swap(first, last);
        for (uint64_t block = first; block <= last && block < old_pieces.is_paragraph.size(); ++block) {
            if (!old_pieces.is_paragraph[block])
                return stdx::Report(stdx::concat({ "Paragraph ID ", std::to_string(block), " is not a paragraph" }));
        }
    }
    DocumentAction::Edit edit;
    edit.document_index = old_pieces.document_index;
    edit.change_count = old_pieces.change_count;
    if (requests.empty())
        return DocumentAction { std::move(edit) };
    // One request holding them all: the tool call is one step of the document's history.
    cursor::edit::Batch batch;
    batch.requests = std::move(requests);
    edit.edits.emplace_back(cursor::EditTarget::caret(cursor::Cursor::start_of(cursor::Story::body())), cursor::EditOp(std::move(batch)), true);
    return DocumentAction { std::move(edit) };
}

}
