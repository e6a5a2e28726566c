#pragma once

#include "document/OpenDocument.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

// What the menus, the tab strip, the tool panels and the dialogs ask the application to do, at
// once and on the window's thread. The application carries each out (application/); the rooms
// below it see only this.
class WindowActions {
public:
    virtual ~WindowActions() = default;

    // File > New: a blank document with the focus, in the folder when one is given.
    virtual void new_document(std::optional<std::string> folder) = 0;
    // Another process of the program.
    virtual void open_new_window() = 0;
    // The open dialog, the folder picker and Save As for the focused document.
    virtual void show_open_dialog() = 0;
    virtual void show_folder_dialog() = 0;
    virtual void show_save_as_dialog() = 0;
    // Save could not write over the focused document's file: says why, then Save As.
    virtual void save_as_after_refused_save() = 0;
    // A folder as the library (asked first when documents have unsaved changes).
    virtual void open_folder(std::string path) = 0;
    // Open recent's document entry: the library closes (asked first), then the file opens.
    virtual void open_recent_file(std::string path) = 0;
    // A file the library lists.
    virtual void open_library_file(std::string path) = 0;
    // File > Close Folder; callers ask first (after_unsaved_question).
    virtual void close_folder() = 0;
    // Runs `then` once no document (of those given) has unsaved changes, the user asked first.
    virtual void after_unsaved_question(std::string title, std::function<void()> then) = 0;
    virtual void after_unsaved_question(std::string title, std::vector<document::DocumentHandle> unsaved, std::function<void()> then) = 0;
    // The panes' paths into the settings file.
    virtual void store_panes() = 0;
    // The document takes the focus and the keyboard.
    virtual void focus_document(document::DocumentHandle const&) = 0;
    // The redline of the comparison's two sides, built on a worker.
    virtual void start_redline() = 0;
    // A note in the status bar that is no failure.
    virtual void notify(std::string) = 0;
    // An action of the user's succeeded where keys went to a field, not through the frame's
    // input: what the status bar said becomes old news.
    virtual void action_succeeded() = 0;
    // A click in a side panel takes the keyboard from the document's canvas.
    virtual void release_canvas_on_click() = 0;

    virtual bool has_open_documents() const = 0;
    // A folder or archive is open as the library.
    virtual bool has_library_location() const = 0;
};

}
