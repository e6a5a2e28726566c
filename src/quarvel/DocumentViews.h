#pragma once

#include "cursor/EditOp.h"
#include "document/OpenDocument.h"

#include <memory>
#include <optional>
#include <vector>

namespace quarvel::document {
class Editor;
}

namespace quarvel::app {

// A place the pages are to show next, selected (a find match, a definition, the header an edit
// went into), and the document's change count it was asked at: an edit since makes it stale.
struct ScrollTarget {
    cursor::EditTarget target;
    uint64_t change_count { 0 };
};

// How the window shows one open document, apart from the document itself: its tab's pin and
// the scroll of its pages.
struct DocumentView {
    bool pinned { false };
    // The pages' scroll area as the last frame left it (or as a reveal or a zoom set it).
    float scroll_offset[2] { 0, 0 };
    // Page Up and Page Down: the scroll the next frame applies (a positive amount moves the
    // pages down).
    std::optional<float> pending_scroll;
    std::optional<ScrollTarget> scroll_target;
};

// The views of the open documents, each kept while its record lives: a closed document's
// view goes with it. Main thread only.
class DocumentViews {
public:
    // The document's view, made with the defaults on first use.
    DocumentView& of(document::DocumentHandle const&);
    // Its view, or the defaults when it has none yet.
    DocumentView const& of(document::DocumentHandle const&) const;
    // Drops the views of the documents that are gone.
    void forget_closed();
    // The document's pages show the target next, selected, unless the document changed first.
    void scroll_to(document::DocumentHandle const&, cursor::EditTarget);
    // The places the editor's drained edits asked for.
    void take_scroll_targets(document::Editor&);
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        document::WeakDocumentHandle document;
        DocumentView view;
    };
    Entry* find(document::DocumentHandle const&);
    Entry const* find(document::DocumentHandle const&) const;

    // Each on its own, so that a view stays where it is while others come and go.
    std::vector<std::unique_ptr<Entry>> m_entries;
};

}
