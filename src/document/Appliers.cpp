/*
 * Carries out edit requests on a document model and gives back the caret that results. can_apply()
 * tells beforehand whether a request is one handled here; apply_request() does not ask it, but
 * sends a range to comment_over_range() and a caret to apply_at_caret(). A batch comes back
 * through apply_request() for each of its requests, all sharing one model, identity and decision
 * tape.
 */
#include "document/Appliers.h"

#include "cursor/ops/Comments.h"
#include "cursor/ops/Insert.h"
#include "cursor/ops/Notes.h"

namespace quarvel::document {

using cursor::Cursor;
using cursor::EditTarget;
namespace edit = cursor::edit;

namespace {

std::optional<Cursor> apply_at_caret(docx::Docx& model, cursor::EditOp const& op, Cursor const& caret, cursor::Identity const& identity, DecisionTape& tape)
{
    if (op.get<edit::InsertLineBreak>())
        return cursor::insert_text_at_cursor(model, "\n", std::nullopt, caret);
    if (op.get<edit::InsertComment>()) {
        // A caret where no comment can go decides nothing.
        if (caret.container.kind != cursor::StoryKind::Body || !cursor::paragraph_at(caret, model))
            return caret;
        return cursor::insert_comment(model, caret, identity, tape.comment_date(cursor::comment_date_now)).cursor;
    }
    if (op.get<edit::DeleteComment>())
        return cursor::delete_comment(model, caret);
    if (op.get<edit::InsertFootnote>())
        return cursor::insert_footnote(model, caret);
    if (op.get<edit::InsertEndnote>())
        return cursor::insert_endnote(model, caret);
    // The requests run in order, each on the model the earlier ones left, with its target used as
    // given. The carets they return are dropped, so an empty result does not mean that nothing
    // changed.
    if (auto const* batch = op.get<edit::Batch>()) {
        for (auto const& request : batch->requests)
            apply_request(model, request, identity, tape);
        return std::nullopt;
    }
    return std::nullopt;
}

// A comment over a range: the comment at its end, its range marks around the range.
EditTarget comment_over_range(docx::Docx& model, EditTarget const& range, cursor::Identity const& identity, DecisionTape& tape)
{
    Cursor const start = range.start();
    Cursor const end = range.end();
    auto caret = apply_at_caret(model, cursor::EditOp(edit::InsertComment {}), end, identity, tape);
    // A caret that is not inside a comment means none was made, so no range marks are added.
    // Otherwise the container's id is the new comment's id, which both marks must carry to belong
    // to it.
    if (!caret || caret->container.kind != cursor::StoryKind::Comment)
        return EditTarget::caret(caret.value_or(end));
    int64_t const id = caret->container.id;
    auto mark = [&](auto record) {
        record.set_id(id);
        return docx::Element::make<decltype(record)>(std::move(record));
    };
    // Range marks take no character position: the end goes before the reference at `end`.
    cursor::insert_element_at_cursor(model, mark(docx::CommentRangeStart {}), start);
    cursor::insert_element_at_cursor(model, mark(docx::CommentRangeEnd {}), end);
    return EditTarget::caret(*caret);
}

// Must name the same operations as apply_at_caret() handles, batches aside; one added only there
// would still be refused by can_apply().
bool is_caret_kind(cursor::EditOp const& op)
{
    return op.get<edit::InsertLineBreak>() || op.get<edit::InsertComment>() || op.get<edit::DeleteComment>() || op.get<edit::InsertFootnote>() || op.get<edit::InsertEndnote>();
}

}

// One refused request refuses the whole batch, nested batches included: a line break at a caret
// and a comment over a range pass together, but adding a footnote over a range fails all three. An
// empty batch at a caret passes.
bool can_apply(cursor::EditRequest const& request)
{
    if (auto const* batch = request.op.get<edit::Batch>()) {
        // A batch over a range removes the range first, which needs the deletion operations.
        if (request.target.is_range())
            return false;
        for (auto const& inner : batch->requests) {
            if (!can_apply(inner))
                return false;
        }
        return true;
    }
    if (!is_caret_kind(request.op))
        return false;
    // Over a range only a comment needs no removal of the selected text.
    return !request.target.is_range() || request.op.get<edit::InsertComment>();
}

std::optional<EditTarget> apply_request(docx::Docx& model, cursor::EditRequest const& request, cursor::Identity const& identity, DecisionTape& tape)
{
    if (request.target.is_range()) {
        if (request.op.get<edit::InsertComment>())
            return comment_over_range(model, request.target, identity, tape);
        return std::nullopt;
    }
    auto caret = apply_at_caret(model, request.op, request.target.first, identity, tape);
    if (!caret)
        return std::nullopt;
    return EditTarget::caret(std::move(*caret));
}

}
