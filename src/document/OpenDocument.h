#pragma once

#include "cursor/Canvas.h"
#include "cursor/EditOp.h"
#include "cursor/Selection.h"
#include "document/History.h"
#include "document/FileStamp.h"
#include "document/PdfData.h"
#include "document/Statistics.h"
#include "docx/parts/Docx.h"
#include "platform/Pasteboard.h"
#include "rendering/DocumentLayout.h"
#include "rendering/MonotonicTime.h"
#include "stdx/AtomicFile.h"
#include "stdx/ErrorOr.h"
#include "stdx/RwLock.h"

#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>

namespace quarvel::document {

// The content of a locked file as read, kept until it is unlocked (and never written over).
struct LockedContent {
    std::shared_ptr<std::string const> content;
    // The text typed into the password field; absent until the field first shows. It lives
    // only until the unlock attempt ends, and is never logged, shown or written.
    std::optional<std::string> password;
    // The typed text was submitted and waits for the loader's attempt.
    bool unlocking { false };

    // Ends an unlock attempt: the typed text is wiped and the field starts empty.
    void forget_password();
};

// What the PDF constructor takes: an opened PDF, or one that asks for a password.
struct OpenedPdf {
    std::string path;
    std::optional<PdfData> data;
    // The laid-out pages of its text, when it has them.
    std::vector<rendering::SharedPage> pages;
    bool needs_password { false };
    std::shared_ptr<std::string const> content;
};

class DocumentHandle;
struct SharedDocument;

// A document's handle that does not keep the document open.
class WeakDocumentHandle {
public:
    WeakDocumentHandle() = default;
    // The document, or a null handle once it is closed.
    DocumentHandle lock() const;
    // The record is gone.
    bool expired() const { return m_shared.expired(); }
    // Made from a handle of this record (also after it is gone), without taking it.
    bool refers_to(DocumentHandle const&) const;

private:
    friend class DocumentHandle;
    std::weak_ptr<SharedDocument> m_shared;
};

// The definition a use of a defined term links to, in this document or (`other_document`)
// another open one, with the term's text as stored there; one for all the uses of a term.
struct TermLink {
    bool other_document { false };
    WeakDocumentHandle definition_document;
    cursor::Cursor definition;
    std::string term;
};
// One use of a defined term in the text a document shows: its link (never none), and the use's
// glyph range, end exclusive, over every glyph entry of the canvas's items in order.
struct Annotation {
    std::shared_ptr<TermLink const> link;
    size_t start { 0 };
    size_t end { 0 };
};
// What the defined-term pass found on one page of the canvas, by glyph numbers from the
// page's first, so that the next pass reads only the pages built since.
struct TermPage {
    // The canvas's name for the items read (`cursor::Canvas::page_items_id`).
    uint64_t items_id { 0 };
    size_t glyphs { 0 };
    // The page's first and last items, and whether the first has glyphs: whether the page goes
    // on the paragraph of the page before is found when the two are next to each other.
    std::optional<cursor::Cursor> first_item;
    std::optional<cursor::Cursor> last_item;
    bool first_item_has_glyphs { false };
    // Where the first and the last paragraph that start after the first item do; none: the
    // page's text is one piece.
    std::optional<size_t> first_break;
    size_t last_break { 0 };
    // The glyphs as the pass reads them before the first break and the two after it (all of
    // them without a break), and from the one before the last break: the text the page
    // shares with its neighbours, matched with theirs on each pass.
    std::vector<uint32_t> head;
    std::vector<uint32_t> tail;
    // A use found between the breaks; whether the glyphs before its start and after its end
    // (on another page) still have to be looked at.
    struct Use {
        size_t start { 0 };
        size_t end { 0 };
        uint32_t pattern { 0 };
        bool check_start { false };
        bool check_end { false };
    };
    std::vector<Use> uses;
};
struct TermPages {
    // The matcher the pages were matched with (`DefinedTerms::matcher_generation`).
    uint64_t matcher_generation { 0 };
    std::vector<std::shared_ptr<TermPage const>> pages;
    // The link of each pattern's uses found so far (none where no use was), kept with the
    // matcher: the next pass's uses of a term share it.
    std::vector<std::shared_ptr<TermLink const>> links;
};
// The uses found in the document as it was at `stamp`, when its canvas's items held
// `glyph_count` glyph entries, and what was found on each page.
struct Annotations {
    rendering::MonotonicTime stamp {};
    // In text order, none overlapping.
    std::vector<Annotation> uses;
    size_t glyph_count { 0 };
    TermPages pages;
};

// What a save did when it wrote nothing and has no error to show.
enum class SaveOutcome : uint8_t {
    Saved,
    // Not over this file (read-only, converted from .doc, read from a .zip library, or without
    // a path): the interface asks for a new .docx path (Save As).
    NeedsSaveAs,
    // The file changed on disk since it was read: the interface asks before overwriting.
    ChangedOnDisk,
};

struct SaveOptions {
    enum class Overwrite : uint8_t {
        // A file changed on disk since it was read is left alone (SaveOutcome::ChangedOnDisk).
        IfUnchanged,
        // The user chose to overwrite it.
        Always,
    };
    Overwrite overwrite { Overwrite::IfUnchanged };
    // Backs up a file before it is first saved over (the document opened with repaired XML);
    // backup_document when empty.
    std::function<stdx::ErrorOr<void>(std::string const& path)> backup;
    // Writes the package into the temporary file through `write`, which serialises it into
    // the file as it goes; a plain call of `write` when empty. Tests make it fail.
    std::function<stdx::ErrorOr<void>(int fd, stdx::AtomicFile::Writer const& write)> write;
    // Told as the save reaches each of its steps. Tests change the file there.
    std::function<void(stdx::AtomicFile::Step)> at_step;
    // Whether a save over the file writes through a symlink that no longer leads to the file
    // that was read (retargeted_link); else the link itself is replaced.
    bool through_retargeted_link { false };
};

// Why a copy wrote nothing.
enum class CopyOutcome : uint8_t {
    Copied,
    NothingSelected,
    // The canvas was never built: there is nothing laid out to copy from.
    NotLaidOut,
};

// Where a zoom was asked, as its pages stood before it: the page under the point, the point's
// place on that page (fractions of the page's width and height, below 0 or past 1 in the gap
// beside it) and on the screen, and the document's change count then (an edit since moves
// the pages it names).
struct ZoomAnchor {
    size_t page { 0 };
    float page_x { 0 };
    float page_y { 0 };
    float x { 0 };
    float y { 0 };
    uint64_t change_count { 0 };
};

// One open or generated document: the model, its history, caret and selection, layout and
// canvas (laid out at its zoom), PDF pages and the lock of a protected file. How the window
// shows it (its tab and pane, whether it is shown and focused, the tab's pin, the pages'
// scroll) is the application's (app::DocumentManager, app::DocumentViews); what the interface
// asks of the frame for a document (its focus, a save) goes on the application's command
// list. Shared through a DocumentHandle, behind its lock.
struct OpenDocument {
    docx::Docx docx;
    std::optional<History> history;
    // The model as loaded, which the first edit takes as the history's base instead of copying
    // the model on the interface thread: the package's bytes, read again when the base is asked
    // for, or (for a converted file) a copy made on the loader thread. Never changed: a redline
    // reads it on a worker.
    BaseModel spare_base;
    cursor::Cursor cursor;
    cursor::Selection selection;
    std::optional<rendering::DocumentLayout> layout;
    // The fonts its package embeds, read once for it (by the loader, off the window's thread);
    // the layout takes them from here, and the registry keeps them while this is held.
    std::shared_ptr<rendering::EmbeddedFontFiles const> embedded_fonts;
    // A long document's first pages are laid out ahead of the whole on opening
    // (rendering::FirstPages): waiting to, being laid out, shown (the layout holds them, the
    // whole follows), or done.
    enum class FirstPages : uint8_t {
        Waiting,
        Building,
        Shown,
        Done,
    };
    FirstPages first_pages { FirstPages::Waiting };
    std::string file_name { "untitled.docx" };
    // Built from the layout; its build instant is laid_out_at().
    cursor::Canvas canvas;
    PdfData pdf_data;
    std::optional<std::string> path;
    // Of a document without a path that came from a file it cannot be saved over (a recovered
    // copy whose file is gone or is an entry of a .zip archive): that file's folder, or the
    // archive's, where Save As starts.
    std::optional<std::string> origin_folder;
    std::optional<LockedContent> locked;
    // The file as it was read or last saved; absent for contents that came from elsewhere (a
    // .zip library, say), which are never saved over.
    std::optional<FileStamp> file_stamp;
    std::optional<Annotations> annotations;
    // The edits made since the defined terms were last found (at change count `from`), as one
    // summary up to change count `to`: the next scan reads the blocks they touched alone.
    struct TermEdits {
        uint64_t from { 0 };
        uint64_t to { 0 };
        rendering::EditSummary summary;
    };
    std::optional<TermEdits> term_edits;
    std::optional<DocumentStatistics> statistics;
    // What the last count found on each page, for the next one.
    WordCountCache word_count_pages;
    // Why its layout stopped (memory ran out, say): it is not laid out again until its model
    // changes, and shows no pages meanwhile.
    std::optional<std::string> layout_failure;
    rendering::MonotonicTime created_at {};
    float zoom { 1.0f };
    float drawn_zoom { 1.0f };
    // A zoom's point, until its pages are laid out (a PDF's column placed) at the new zoom and
    // the view has put the same place of the same page back under it; an edit meanwhile drops it.
    std::optional<ZoomAnchor> zoom_anchor;
    bool is_pdf { false };
    bool read_only { false };
    bool generated { false };
    bool needs_redraw { true };
    // The file was backed up before the first save over it.
    bool backed_up { false };
    // The file at `path` was written by Save As: a package that opened read-only is saved
    // over it the way Save As wrote it.
    bool saved_as_docx { false };
    // Made here with content of its own (the assistant's new document) and never saved: only
    // memory holds it, so it counts as unsaved.
    bool only_in_memory { false };

    OpenDocument(OpenDocument&&) noexcept = default;
    OpenDocument& operator=(OpenDocument&&) noexcept = default;

    // A new untitled document: Times New Roman at 11 points by default, the caret at the start
    // of the body.
    static OpenDocument blank();
    static OpenDocument from_docx(std::string path, docx::Docx);
    static OpenDocument from_pdf(OpenedPdf);
    // A password-protected package: blank content, read-only, the file's bytes kept.
    static OpenDocument locked_package(std::string path, std::shared_ptr<std::string const> content);

    // The instant of the latest edit, undo or redo; the creation instant without history.
    rendering::MonotonicTime stamp() const { return history ? history->changed_at() : created_at; }
    bool has_unsaved_changes() const { return only_in_memory || (history && history->has_unsaved_changes()); }
    // Grows with every edit, undo and redo: text read at one count is current while it holds.
    uint64_t change_count() const { return history ? history->change_count() : 0; }

    // Drops the layout so that it is built from scratch (PDFs keep theirs).
    void reset_layout();
    // The layout, made when there is none, with the fonts the package embeds (read here, once,
    // for a record the loader did not read).
    rendering::DocumentLayout& prepared_layout();
    // The layout shows the model as it stands: paginated, with no edit waiting for it. Until
    // then the canvas may still show the pages from before the latest edit.
    bool laid_out() const;
    // Puts a state of the history into the record: its model, caret and selection. The layout
    // starts afresh and the canvas holds nothing until it is built from the new model.
    void restore(HistoryState);
    // The same for a state of this document's own history (an undo or a redo): when the two
    // models differ only in some of the body's blocks, the layout lays out those blocks again
    // and keeps the rest, as after an edit; otherwise it starts afresh.
    void restore_edited(HistoryState);
    // Writes the model over its own file, atomically. Refuses what must not be written over:
    // PDFs and locked documents (an error), and read-only, converted or archived documents and
    // those without a path (NeedsSaveAs); a file changed on disk waits for the user's word.
    // Success marks the history saved.
    stdx::ErrorOr<SaveOutcome> save(SaveOptions const& = {});
    // Writes the model to a new path as a .docx (".docx" is added to a name without it); the
    // record takes that path and name.
    stdx::ErrorOr<void> save_as(std::string path, SaveOptions const& = {});
    // Why Save cannot write over the file, when it cannot.
    std::optional<std::string> save_refusal() const;

    // The plain text of the body: each top-level element's text followed by "|", the paragraphs
    // of a table one a line (a PDF's body blocks, with "|" where a block does not go on on the
    // next page).
    std::string plain_text() const;
    std::vector<TextBlock> plain_text_blocks() const;

    // Caret and selection from an edit's result.
    void select(cursor::EditTarget const&);

    // The selection as an HTML fragment and plain text; nothing without an active selection
    // or a built canvas.
    struct Copied {
        std::string html;
        std::string text;
    };
    std::optional<Copied> copied_selection() const;

private:
    OpenDocument() = default;
};

struct SharedDocument {
    explicit SharedDocument(OpenDocument document)
        : document(std::move(document))
    {
    }
    stdx::RwLock lock;
    OpenDocument document;
};

// The shared record behind its lock. Two handles are the same document when they hold the
// same record.
class DocumentHandle {
public:
    template<typename Document, typename Lock>
    class Guard {
    public:
        Guard(Document& document, Lock lock)
            : m_document(&document)
            , m_lock(std::move(lock))
        {
        }
        Document& operator*() const { return *m_document; }
        Document* operator->() const { return m_document; }

    private:
        Document* m_document;
        Lock m_lock;
    };
    using ReadGuard = Guard<OpenDocument const, std::shared_lock<stdx::RwLock>>;
    using WriteGuard = Guard<OpenDocument, std::unique_lock<stdx::RwLock>>;

    DocumentHandle() = default;
    static DocumentHandle make(OpenDocument);

    // Shared access until the guard goes; many readers, or one writer.
    ReadGuard read() const;
    WriteGuard write() const;
    // Without waiting: nothing while a writer holds the lock or waits for it.
    std::optional<ReadGuard> try_read() const;

    bool is_null() const { return !m_shared; }
    WeakDocumentHandle weak() const;
    bool operator==(DocumentHandle const& other) const { return m_shared == other.m_shared; }

private:
    friend class WeakDocumentHandle;
    using Shared = SharedDocument;
    std::shared_ptr<Shared> m_shared;
};

// The first of the documents whose path equals the given one; nothing for an absent path.
std::optional<DocumentHandle> find_by_path(std::span<DocumentHandle const>, std::optional<std::string_view> path);

// Writes the selection of a document to the pasteboard, under its read lock.
stdx::ErrorOr<CopyOutcome> copy_selection(DocumentHandle const&, platform::Pasteboard&);

// What the user is told about the fonts a document embeds when some were left out: they
// would have passed the budget of font bytes per document. Nothing when none was.
std::optional<std::string> embedded_fonts_note(rendering::EmbeddedFontFiles const&);

// The name shown for a path: its last component, else the whole path.
std::string display_file_name(std::string_view path);

}
