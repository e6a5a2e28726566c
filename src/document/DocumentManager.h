#pragma once

#include "document/Library.h"
#include "document/OpenDocument.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::document {

// One column of the document area: its tabs, left to right.
struct Pane {
    std::vector<DocumentHandle> tabs;

    // Appends the handle as the shown tab.
    void push_active(DocumentHandle const&);
    // The first tab marked focused.
    std::optional<size_t> focused_index() const;
    bool holds(DocumentHandle const&) const;
};

// The open documents as the interface organises them: the panes side by side, the order in
// which documents were focused (the last is the focused one) and the library of the open
// folder. Main thread only; each record's marks change under its own write lock.
class DocumentManager {
public:
    DocumentManager();

    std::vector<DocumentHandle> focus_stack;
    std::vector<Pane> panes;
    Library library;

    // Files a loaded document: into the library when it lies in the open folder, else as the
    // shown tab of the last pane.
    DocumentHandle add_loaded(OpenDocument);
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

    std::optional<DocumentHandle> focused() const;
    // Every tab of every pane, pane by pane.
    std::vector<DocumentHandle> documents() const;
    // The documents of the panes and the library, each once: those with a path ordered by it,
    // then those without, in pane order.
    std::vector<DocumentHandle> unique_documents() const;
    std::optional<DocumentHandle> find_by_path(std::optional<std::string_view> path) const;

    // The library panel: whether the library keeps the document when its tab closes.
    bool library_holds(DocumentHandle const&) const;
    // After a library document's file moved: the record takes the new path and name and its
    // entry moves to the new folder.
    void move_library_document(DocumentHandle const&, std::string new_path);
    // Files an open record under its path in the library tree, when the path lies in the
    // library folder, in place of any other entry of that path (its file is back on disk).
    void refile_in_library(DocumentHandle const&);
    // After Save As gave a document a new path: the library lists the file it was read from
    // where it listed the document, as a file to open (an archive's entry keeps its place in
    // the archive), and files the document under its new path when that lies in the library
    // folder. The file listed again, for the loader to describe; nothing when the library did
    // not hold the document.
    std::optional<PendingFile> relist_after_save_as(DocumentHandle const&, std::string const& old_path);

    // Zoom levels stay within these, by keys, wheel and pinch alike.
    static constexpr float min_zoom = 0.1f;
    static constexpr float max_zoom = 4.0f;

    // On the focused document, when the point (screen coordinates) lies over its pages (edges
    // included): by 0.1, back to 1, or by a factor (a pinch; one that is no positive number
    // changes nothing). The new zoom over the one its pages were drawn at, by which the view
    // scales its scroll; nothing when the zoom stayed.
    std::optional<float> zoom_in(float x, float y);
    std::optional<float> zoom_out(float x, float y);
    std::optional<float> reset_zoom(float x, float y);
    std::optional<float> zoom_by(float x, float y, float factor);
    void reset_all_layouts();
    // No pane, no focus, an empty library root.
    void close_folder();

    // Saves the focused document over its file (OpenDocument::save); nothing when none is
    // focused.
    stdx::ErrorOr<std::optional<SaveOutcome>> save_focused(SaveOptions const& = {});

private:
    void push_focus(DocumentHandle const&);
    void forget_focus(DocumentHandle const&);
    void open_in_focused_pane(DocumentHandle const&);
    void prune();
    bool any_pane_holds(DocumentHandle const&) const;
    template<typename NewZoom>
    std::optional<float> change_zoom(float x, float y, NewZoom const&);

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
