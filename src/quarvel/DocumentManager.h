#pragma once

#include "document/Library.h"
#include "document/OpenDocument.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

using document::DocumentHandle;

// One column of the document area: its tabs, left to right.
struct Pane {
    std::vector<DocumentHandle> tabs;

    bool holds(DocumentHandle const&) const;
};

// The open documents as the window organises them: the panes side by side, the order in which
// documents were focused (the last is the focused one), which documents their panes show and
// which has the focus, and the library of the open folder. The records hold none of this: a
// record's marks are kept here, by a handle that does not keep it open, and go with it. Main
// thread only.
class DocumentManager {
public:
    DocumentManager();

    std::vector<DocumentHandle> focus_stack;
    std::vector<Pane> panes;
    document::Library library;

    // Files a loaded document: into the library when it lies in the open folder, else as the
    // shown tab of the last pane.
    DocumentHandle add_loaded(document::OpenDocument);
    // Shows a document: in the place of a tab with the same path, else next to the focused
    // tab; then focuses it.
    void open_or_focus(DocumentHandle const&);
    void focus(DocumentHandle const&);
    void focus_previous();
    enum class FocusNext : uint8_t {
        No,
        Yes,
    };
    void close(DocumentHandle const&, FocusNext);
    void close_if_open(DocumentHandle const&);
    void close_focused();
    void move_right(DocumentHandle const&);
    void open_to_the_side(DocumentHandle const&);
    // Appends the handle to the pane as its shown tab (the pane's other tabs no longer shown).
    void push_active(Pane&, DocumentHandle const&);

    std::optional<DocumentHandle> focused() const;
    // The document carries the focus mark: the one focused, until a closing without a next
    // focus leaves none marked.
    bool is_focused(DocumentHandle const&) const;
    // The document is the tab its pane shows. The mark is the document's, so a document in two
    // panes is shown in both or in neither; a pane none of whose tabs is marked shows nothing.
    bool is_shown(DocumentHandle const&) const;
    void set_shown(DocumentHandle const&, bool);
    // The first tab of the pane marked focused.
    std::optional<size_t> focused_index(Pane const&) const;
    // Every tab of every pane, pane by pane.
    std::vector<DocumentHandle> documents() const;
    // The documents of the panes and the library, each once: those with a path ordered by it,
    // then those without, in pane order.
    std::vector<DocumentHandle> unique_documents() const;
    std::optional<DocumentHandle> find_by_path(std::optional<std::string_view> path) const;
    // How many documents carry marks; those of closed documents go at the next change.
    size_t marked_count() const { return m_marks.size(); }

    // The library panel: whether the library keeps the document when its tab closes.
    bool library_holds(DocumentHandle const& handle) const { return library.holds(handle); }
    void move_library_document(DocumentHandle const& handle, std::string new_path) { library.move_document(handle, std::move(new_path)); }
    void refile_in_library(DocumentHandle const& handle) { library.refile(handle); }
    std::optional<document::PendingFile> relist_after_save_as(DocumentHandle const& handle, std::string const& old_path)
    {
        return library.relist_after_save_as(handle, old_path);
    }

    // On the focused document (document/Zoom.h); nothing when none is focused.
    std::optional<float> zoom_in(float x, float y);
    std::optional<float> zoom_out(float x, float y);
    std::optional<float> reset_zoom(float x, float y);
    std::optional<float> zoom_by(float x, float y, float factor);
    void reset_all_layouts();
    // No pane, no focus, an empty library root.
    void close_folder();

    // Saves the focused document over its file (OpenDocument::save); nothing when none is
    // focused.
    stdx::ErrorOr<std::optional<document::SaveOutcome>> save_focused(document::SaveOptions const& = {});

    bool any_pane_holds(DocumentHandle const&) const;

private:
    struct Marks {
        document::WeakDocumentHandle document;
        bool focused { false };
        bool shown { false };
    };
    Marks const* marks_of(DocumentHandle const&) const;
    Marks& marks_of(DocumentHandle const&);
    void set_focused(DocumentHandle const&, bool);
    void push_focus(DocumentHandle const&);
    void forget_focus(DocumentHandle const&);
    void open_in_focused_pane(DocumentHandle const&);
    void prune();

    std::vector<Marks> m_marks;
    // The last unique_documents answer and the documents and paths it was sorted from: the
    // sort by path is the costly part, and between frames the list rarely changes.
    struct SortedFrom {
        DocumentHandle handle;
        std::optional<std::string> path;
    };
    mutable std::vector<SortedFrom> m_sorted_from;
    mutable std::vector<DocumentHandle> m_unique;
};

}
