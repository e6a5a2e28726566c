#pragma once

#include "cursor/CursorFormatting.h"
#include "cursor/EditOp.h"
#include "cursor/Identity.h"
#include "document/OpenDocument.h"
#include "platform/Pasteboard.h"
#include "rendering/EditSummary.h"

#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::document {

// What happened to a request.
enum class ApplyOutcome : uint8_t {
    Applied,
    // The document is read-only: the request was dropped.
    ReadOnly,
    // The edit stopped half way (memory ran out): the document is as it was before it, and
    // the editor holds the reason among its failures.
    Failed,
};

// Where an edit comes from: typed text joins the typing before it in one undo step.
enum class EditSource : uint8_t {
    Command,
    Typing,
    // A further piece of a paste that goes in a piece a frame: one undo step with the pieces
    // before it.
    PastePiece,
    // Its last piece: the layout gives back the room its lists grew by.
    LastPastePiece,
    // A further edit of one command (the run half of Paste Formatting): one undo step with
    // the edit before it.
    JoinsPrevious,
};

// A paste that waits for the clipboard's content, read off the window's thread.
struct WaitingPaste {
    WeakDocumentHandle document;
    // With the clipboard's HTML (Paste Formatted Text), else its plain text alone.
    bool formatted { false };
    std::shared_ptr<platform::PasteboardReading> text;
    std::shared_ptr<platform::PasteboardReading> html;
    rendering::MonotonicTime started {};

    bool ended() const { return text->ended() && (!html || html->ended()); }
    // The bytes that came so far.
    size_t received() const { return text->received() + (html ? html->received() : 0); }
};

// Large clipboard HTML read as paragraphs off the window's thread (defined where it is made).
struct PasteConversion;

// A paste too large for one frame, going into its document a piece a frame (whole paragraphs),
// one undo step in all. Edits queued for the document meanwhile wait until it is in.
struct ApplyingPaste {
    WeakDocumentHandle document;
    // Plain text, or for a formatted paste its paragraphs as a copy writes them in HTML.
    std::string text;
    // Where the next piece starts in `text`.
    size_t next { 0 };
    // Pieces gone in so far; the caret the last one left and the document's change count
    // then (an undo meanwhile gives the paste up).
    size_t pieces { 0 };
    std::optional<cursor::EditTarget> caret {};
    uint64_t change_count { 0 };
    rendering::MonotonicTime started {};
    // The size of the next piece against the first.
    double scale { 1 };
    bool html { false };
    // While the clipboard's HTML is read off the window's thread: nothing goes in yet, and the
    // HTML's size stands for the paste's.
    std::shared_ptr<PasteConversion> conversion {};
    size_t converted_bytes { 0 };
    // The blocks the pieces still to go in put in, counted at the first piece.
    std::optional<uint64_t> blocks_left {};
    // A redo of such a paste: its recorded pieces go back in a piece a frame up to this
    // history position, `next` counting their text's bytes up to `redone_bytes`.
    std::optional<size_t> redo_end {};
    size_t redone_bytes { 0 };

    bool converting() const { return conversion != nullptr; }
    bool redoing() const { return redo_end.has_value(); }
    // The bytes that go in, or are read, in all.
    size_t size() const { return redoing() ? redone_bytes : converting() ? converted_bytes : text.size(); }
};

// The model an undo replays off the window's thread (defined where it is made).
struct UndoReplay;

// An undo whose replay from the base is long: the model is rebuilt on a thread of its own
// while the document stays as it was; its edits and moves wait, and once the model came the
// undo step goes back.
struct RunningUndo {
    WeakDocumentHandle document;
    // The document's change count when the replay started: changed since, the replay is
    // dropped.
    uint64_t change_count { 0 };
    std::shared_ptr<UndoReplay> replay;
    std::jthread thread;
};

// Why a paste put nothing into the document.
enum class PasteRefusal : uint8_t {
    Cancelled,
    // The clipboard holds no text (nor HTML, for a formatted paste).
    Empty,
    TooLarge,
    // The program holding the clipboard did not answer in time.
    NoAnswer,
    Unreadable,
};

// An edit waiting for the next frame, bound to the document it was queued for.
struct QueuedEdit {
    DocumentHandle document;
    cursor::EditRequest request;
    EditSource source { EditSource::Command };
    // The request's own target stands (a find match, the assistant's positions, a dragged
    // border), not the selection as it is when the edit is applied.
    bool keeps_target { false };
    // The document's change count when a request with its own target was queued: an edit
    // applied before it moved the text its target points at, and it is dropped.
    uint64_t change_count { 0 };
};

// A place an applied edit asks its document's view to show (the header or footer it went
// into), with the document's change count the edit left.
struct EditScroll {
    WeakDocumentHandle document;
    cursor::EditTarget target;
    uint64_t change_count { 0 };
};

// The application's editing state: the formatting the controls show, the queue of edits and
// the user's identity, copied into every recorded request.
class Editor {
public:
    // Run properties kept for the caret: what the next typed text is to look like. They belong
    // to one caret position, `pending_caret`: typing there carries them on with the caret, and a
    // caret move, a click, a selection or an edit elsewhere drops them; formatting a range
    // leaves none.
    std::optional<docx::RPr> pending_run_properties;
    std::optional<cursor::Cursor> pending_caret;
    // The formatting at the caret after the latest edit that recomputed it (range edits and
    // formatting requests).
    cursor::CursorFormatting formatting;
    // The formatting Copy Formatting took, which Paste Formatting applies; absent until the
    // first copy.
    std::optional<cursor::CursorFormatting> toolbar_formatting;
    // The run properties at the focused document's caret, and the caret and the document's
    // change count they were computed for; absent until computed (the frame's formatting at
    // the caret). An edit, undo or redo since makes them stale, whether the caret moved or not.
    std::optional<docx::RPr> caret_run_properties;
    std::optional<cursor::Cursor> formatting_caret;
    uint64_t formatting_change_count { 0 };
    // The document `formatting` was computed in: another document's caret may stand at the
    // same position. Null when no document is focused.
    OpenDocument const* formatting_document { nullptr };
    cursor::Identity identity;
    // Why edits failed, each naming its document, until the application takes them.
    std::vector<std::string> failures;
    // Where the last applied edit asks the view to scroll; nothing when it asks nothing.
    std::optional<cursor::EditTarget> scroll_target;
    // The places the drained edits asked for, until the application's views take them.
    std::vector<EditScroll> scroll_targets;
    // Woken from another thread when a replay for an undo is done (the window's wake).
    std::function<void()> wake;

    // Queues an edit of a document at its selection (its range when one is active, else its
    // caret), under the document's read lock.
    void queue_operation(DocumentHandle const&, cursor::EditOp);
    // The same for a caller that holds the document's lock and passes its record: nothing is
    // locked again.
    void queue_operation(DocumentHandle const&, OpenDocument const& held, cursor::EditOp, EditSource = EditSource::Command);
    // Typed text at the document's selection.
    void queue_typing(DocumentHandle const&, cursor::EditOp);
    // A request made from the document as it stands, applied at its own target; dropped
    // when the document changed before its turn came (under the document's read lock).
    void queue_request(DocumentHandle const&, cursor::EditRequest);
    // Applies the queued edits, oldest first, each to its own document at the selection the
    // edits before it left (the target queued is the selection as it stood then), each in one
    // transaction (`apply_locked`). This is the one way the program changes a document: keys,
    // menus, dialogs, the find bar, the Searcher, the assistant and the panes all queue. The
    // number of edits applied comes back.
    size_t drain();
    size_t queued() const { return m_queue.size(); }
    // The queued edits, oldest first.
    std::deque<QueuedEdit> const& queue() const { return m_queue; }

    // Starts reading the clipboard for a paste into the document, its plain text, and its
    // HTML too when `formatted`; the edit is queued once the content came (take_ended_paste).
    // A paste waiting already is given up for it; while a paste goes in, nothing is started.
    void queue_paste(DocumentHandle const&, platform::Pasteboard&, bool formatted);
    // Once the waiting paste's reads ended: its edit is queued, at the document's selection as
    // it then stands (a formatted paste without HTML pastes the plain text), and nothing is
    // returned; when the clipboard gave nothing to paste, nothing is queued and the reason
    // comes back. Nothing while it waits, and for a document that closed meanwhile.
    std::optional<PasteRefusal> take_ended_paste();
    // Ends the waiting paste's reads, or takes out what a paste going in put in so far (the
    // document is as it was before it, its history too); take_ended_paste then gives Cancelled.
    void cancel_paste();
    // A redo of a paste that went in a piece a frame puts its pieces back the same way, one
    // recorded piece a frame, with the paste's progress and Cancel (which leaves the document
    // as before the redo, the paste still to redo). False, doing nothing, for any other step,
    // which `redo` puts back at once. The caller holds the document's write lock.
    bool redo_in_pieces(DocumentHandle const&, OpenDocument& held);
    // An undo that would replay much text or a large model goes off the window's thread:
    // false, doing nothing, for one `undo` makes at once. The caller holds the document's
    // write lock.
    bool undo_in_background(DocumentHandle const&, OpenDocument& held);
    // While that replay runs: the document's edits and moves wait.
    bool undoing() const { return m_undoing.has_value(); }
    bool undoing(DocumentHandle const& handle) const { return m_undoing && m_undoing->document.refers_to(handle); }
    // A long undo replays off the window's thread past this many pasted bytes before its step, or
    // this many blocks in the body.
    static constexpr size_t undo_apart_blocks = 50'000;
    std::optional<WaitingPaste> const& waiting_paste() const { return m_paste; }
    // A paste or a redo goes into the document a piece a frame: it changes again next frame.
    bool content_arriving(DocumentHandle const&) const;
    std::optional<ApplyingPaste> const& applying_paste() const { return m_applying; }
    // Plain text longer than this, or of more paragraphs, goes in a piece a frame; a piece
    // ends after whole paragraphs. The first piece is this large, drawn soon; each next one is
    // twice the one before, up to eight times the first: each frame's work over the whole
    // document is done for fewer pieces.
    static constexpr size_t paste_piece_bytes = 256u << 10;
    static constexpr size_t paste_piece_paragraphs = 4096;
    static constexpr double paste_piece_most_scale = 8;
    // Where the piece of `text` that starts at `from` ends, for pieces `scale` times the first.
    static size_t paste_piece_end(std::string_view text, size_t from, double scale = 1);
    // About the blocks a paste of `text` (HTML as a copy writes it, else plain text) puts in
    // after the paragraph it begins in: its paragraphs' ends.
    static uint64_t paste_blocks_in(std::string_view text, bool html);
    // HTML pieces are read again as each goes in: they grow to half as large.
    static constexpr double paste_html_piece_most_scale = 4;
    // The same over HTML as a copy writes it, whose paragraphs each end in "</p>".
    static size_t paste_html_piece_end(std::string_view html, size_t from, double scale = 1);
    // Clipboard HTML this large is read as paragraphs off the window's thread, then goes in
    // as plain text does, a piece a frame.
    static constexpr size_t paste_converted_html_bytes = 64u << 10;

    // Copy Formatting: the formatting at the earlier end of the document's selection becomes
    // the copied formatting.
    void refresh_formatting(DocumentHandle const&);
    // Paste Formatting: queues the copied paragraph properties, then the copied run properties,
    // each as a SetProperties edit of the selection, the two one undo step. Nothing before a
    // copy.
    void queue_formatting(DocumentHandle const&);
    // Applies the edits queued before it, then queues a toggle of the given run properties;
    // with no range selected the properties kept for the caret are toggled too (bold, italic, underline, strike, double strike,
    // highlight, vertical alignment).
    void queue_run_formatting(DocumentHandle const&, docx::RPr const&);

    // The run properties kept for a caret, for text typed there: none when no range is selected
    // and the caret is not where they were kept, which drops them.
    std::optional<docx::RPr> const& pending_for(cursor::Cursor const& caret, bool range_selected);
    void drop_pending();

private:
    // The next piece of the paste going in, at its document's caret.
    void apply_paste_piece();
    void apply_redo_piece(DocumentHandle const&);
    // Once the undo's replay is done: the step goes back, unless the document changed.
    void finish_undo();

    std::deque<QueuedEdit> m_queue;
    std::optional<WaitingPaste> m_paste;
    std::optional<ApplyingPaste> m_applying;
    std::optional<RunningUndo> m_undoing;
    // A paste going in was given up: take_ended_paste says so once.
    bool m_applying_cancelled { false };
    // The threads reading clipboard HTML, a given-up one's too until it ends.
    struct Converter {
        std::shared_ptr<PasteConversion> conversion;
        std::jthread thread;
    };
    std::vector<Converter> m_converters;
};

// The transaction of one edit, with the document's write lock held: recorded in the history,
// applied to the model, the caret and selection moved to its result and the layout given the
// edit's summary. `now` is when typed text was typed. The editor's queue runs it; tests and
// benchmarks that hold a record call it themselves.
// `blocks_to_come`: for a piece of a paste, the blocks its later pieces put in, which the
// layout makes room for at once.
ApplyOutcome apply_locked(Editor&, OpenDocument&, cursor::EditRequest, EditSource = EditSource::Command, rendering::MonotonicTime now = rendering::monotonic_now(), uint64_t blocks_to_come = 0);

// The history's next entry applied again to the model, which stands at the history's
// position, in one transaction as `apply_locked` applies an edit; the history moves one entry
// on. `ends_large_paste` and `blocks_to_come` as for a piece of a paste.
ApplyOutcome redo_entry_locked(Editor&, OpenDocument&, bool ends_large_paste, uint64_t blocks_to_come);

// One step back or forward in the history, rebuilt from its base (the caller holds the write
// lock). Undo at the start does nothing; redo at the end puts back the latest selection.
void undo(OpenDocument&);
void redo(OpenDocument&);

// The history, made from a copy of the model when the document has none yet.
History& base_snapshot(OpenDocument&);

// A window of a story's top-level blocks, from `first` to `last` (within the story): their
// block ids and section ends, the story's length and the ids just outside the window. Taken
// before and after an edit around its target, the two tell the blocks it put in and took out
// without a walk over the whole story.
struct StoryPicture {
    uint64_t first { 0 };
    std::vector<docx::BlockId> block_ids;
    size_t section_ends { 0 };
    uint64_t story_size { 0 };
    // The id of the block just before the window and just after it; nothing past the story's
    // ends.
    std::optional<docx::BlockId> before_window;
    std::optional<docx::BlockId> after_window;

    // The id of the block at a story index; 0 outside the window.
    docx::BlockId id_at(uint64_t index) const { return index >= first && index - first < block_ids.size() ? block_ids[index - first] : 0; }
};
StoryPicture story_picture(docx::Docx const&, cursor::Cursor const& start, uint64_t first = 0, uint64_t last = UINT64_MAX);
// The story indices of the blocks an edit put in (after it) and took out (before it): the ids
// the two pictures do not share, compared as multisets where they differ. Both windows start at
// one index.
std::pair<std::vector<uint64_t>, std::vector<uint64_t>> inserted_and_removed(StoryPicture const& before, StoryPicture const& after);

}
