#include "assistant/tools/PieceEdit.h"

#include "comparison/ReplacementEdits.h"
#include "comparison/TokenPackage.h"
#include "docx/core/Element.h"
#include "stdx/Concat.h"

#include <string_view>

namespace quarvel::assistant {

namespace {

using cursor::Cursor;
using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;

Cursor block_start(uint64_t block)
{
    Cursor at = Cursor::start_of(cursor::Story::body());
    at.path.offsets[0] = static_cast<uint32_t>(block);
    return at;
}

EditRequest at_caret(Cursor at, EditOp::Payload payload)
{
    return EditRequest(EditTarget::caret(std::move(at)), EditOp(std::move(payload)), true);
}

// The paragraphs between two blocks that are none (or an end of the body): old blocks
// [first, end) and the new pieces [new_first, new_end).
struct Stretch {
    uint64_t first { 0 };
    uint64_t end { 0 };
    size_t new_first { 0 };
    size_t new_end { 0 };
};

// The requests that turn one stretch's paragraphs into its new pieces, the later first. Edits
// stay within the stretch: the blocks around it are never touched.
void edit_stretch(DocumentPieces const& old_pieces, std::vector<NewPiece> const& new_pieces, Stretch const& stretch, std::vector<EditRequest>& requests)
{
    bool const body_continues = stretch.end < old_pieces.pieces.size();
    if (stretch.first == stretch.end) {
        if (stretch.new_first == stretch.new_end)
            return;
        // No paragraph here: a new one before the next block (or at the body's end) takes them.
        std::string text;
        for (size_t j = stretch.new_first; j < stretch.new_end; ++j) {
            if (j > stretch.new_first)
                text += '\n';
            text += new_pieces[j].text;
        }
        requests.push_back(at_caret(block_start(stretch.end), cursor::edit::SplitParagraph {}));
        requests.push_back(at_caret(block_start(stretch.end), cursor::edit::InsertStyledText { std::nullopt, std::move(text) }));
        return;
    }
    std::vector<std::string_view> existing_views(old_pieces.pieces.begin() + static_cast<std::ptrdiff_t>(stretch.first),
        old_pieces.pieces.begin() + static_cast<std::ptrdiff_t>(stretch.end));
    std::vector<std::string_view> replacement_views;
    for (size_t j = stretch.new_first; j < stretch.new_end; ++j)
        replacement_views.push_back(new_pieces[j].text);
    auto existing = comparison::TokenPackage::from_pieces(existing_views, static_cast<uint32_t>(stretch.first));
    auto replacement = comparison::TokenPackage::from_pieces(replacement_views);
    auto edits = comparison::edits_for_replacement(existing, replacement.tokens);
    for (auto& edit : edits)
        requests.push_back(std::move(edit));
    // Every paragraph of the stretch removed: the emptied one left goes too when a table follows
    // (a body keeps its last paragraph, as a word processor does).
    if (stretch.new_first == stretch.new_end && body_continues)
        requests.push_back(at_caret(block_start(stretch.first), cursor::edit::DeleteForward {}));
}

}

std::vector<NewPiece> DocumentPieces::unchanged() const
{
    std::vector<NewPiece> out;
    out.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        out.push_back(NewPiece { pieces[i], i });
    return out;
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

stdx::ErrorOr<DocumentAction> piece_edit(DocumentPieces const& old_pieces, std::vector<NewPiece> const& new_pieces)
{
    auto const block_count = old_pieces.pieces.size();
    // Where each old block stands among the new pieces.
    std::vector<std::optional<size_t>> place(block_count);
    for (size_t j = 0; j < new_pieces.size(); ++j) {
        if (auto block = new_pieces[j].block; block && *block < block_count)
            place[*block] = j;
    }
    auto not_a_paragraph = [](uint64_t block) {
        return stdx::Report(stdx::concat({ "Paragraph ID ", std::to_string(block), " is not a paragraph" }));
    };
    // Blocks that are no paragraphs cut the body into stretches of paragraphs, each edited alone.
    std::vector<Stretch> stretches;
    Stretch running;
    for (uint64_t block = 0; block < block_count; ++block) {
        if (block < old_pieces.is_paragraph.size() && old_pieces.is_paragraph[block])
            continue;
        if (!place[block] || new_pieces[*place[block]].text != old_pieces.pieces[block])
            return not_a_paragraph(block);
        running.end = block;
        running.new_end = *place[block];
        if (running.new_end < running.new_first)
            return not_a_paragraph(block);
        stretches.push_back(running);
        running = Stretch { block + 1, block + 1, *place[block] + 1, *place[block] + 1 };
    }
    running.end = block_count;
    running.new_end = new_pieces.size();
    stretches.push_back(running);

    std::vector<EditRequest> requests;
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
        edit_stretch(old_pieces, new_pieces, *it, requests);

    DocumentAction::Edit edit;
    edit.document_index = old_pieces.document_index;
    edit.change_count = old_pieces.change_count;
    if (requests.empty())
        return DocumentAction { std::move(edit) };
    // One request holding them all: the tool call is one step of the document's history.
    cursor::edit::Batch batch;
    batch.requests = std::move(requests);
    edit.edits.emplace_back(EditTarget::caret(Cursor::start_of(cursor::Story::body())), EditOp(std::move(batch)), true);
    return DocumentAction { std::move(edit) };
}

}
