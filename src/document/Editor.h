#pragma once

#include "cursor/EditOp.h"
#include "cursor/Identity.h"
#include "document/OpenDocument.h"
#include "rendering/EditSummary.h"

#include <deque>
#include <optional>

namespace quarvel::document {

// What happened to a request.
enum class ApplyOutcome : uint8_t {
    Applied,
    // The document is read-only: the request was dropped.
    ReadOnly,
    // The editing model cannot carry out this kind of request yet: nothing was changed or
    // recorded.
    NotAvailable,
};

// An edit waiting for the next frame, bound to the document it was queued for.
struct QueuedEdit {
    DocumentHandle document;
    cursor::EditRequest request;
};

// The application's editing state: the queue of edits and the user's identity, copied into
// every recorded request.
class Editor {
public:
    std::optional<docx::RPr> pending_run_properties;
    cursor::Identity identity;

    // Queues an edit of a document at its selection (its range when one is active, else its
    // caret), under the document's read lock.
    void queue_operation(DocumentHandle const&, cursor::EditOp);
    // Applies the queued edits, oldest first, each to its own document.
    void drain();
    size_t queued() const { return m_queue.size(); }

private:
    std::deque<QueuedEdit> m_queue;
};

// The transaction of one edit, under the document's write lock: recorded in the history,
// applied to the model, the caret and selection moved to its result and the layout told what
// became stale.
ApplyOutcome apply(Editor&, DocumentHandle const&, cursor::EditRequest);
// The same with the lock already held.
ApplyOutcome apply_locked(Editor&, OpenDocument&, cursor::EditRequest);

// One step back or forward in the history, rebuilt from its base (the caller holds the write
// lock). Undo at the start does nothing; redo at the end puts back the latest selection.
void undo(OpenDocument&);
void redo(OpenDocument&);

// The history, made from a copy of the model when the document has none yet.
History& base_snapshot(OpenDocument&);

// The top-level blocks an edit touched, from the story's block ids before and after it.
struct StoryPicture {
    size_t section_count { 0 };
    std::vector<docx::BlockId> block_ids;
};
StoryPicture story_picture(docx::Docx const&, cursor::Cursor const& start);

}
