#pragma once

#include "document/OpenDocument.h"

#include <optional>
#include <vector>

namespace quarvel::app {

// How the window shows one open document, apart from the document itself: its tab's pin and
// the scroll of its pages.
struct DocumentView {
    bool pinned { false };
    // The pages' scroll area as the last frame left it (or as a reveal or a zoom set it).
    float scroll_offset[2] { 0, 0 };
    // Page Up and Page Down: the scroll the next frame applies (a positive amount moves the
    // pages down).
    std::optional<float> pending_scroll;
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
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        document::WeakDocumentHandle document;
        DocumentView view;
    };
    Entry* find(document::DocumentHandle const&);
    Entry const* find(document::DocumentHandle const&) const;

    std::vector<Entry> m_entries;
};

}
