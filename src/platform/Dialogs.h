#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {

struct FileFilter {
    std::string name;
    // Extensions without the dot ("docx").
    std::vector<std::string> extensions;
};

// The words of the dialogs' own titles and buttons, in the interface's language; English until
// the application gives others.
struct DialogWords {
    std::string open_folder { "Open Folder" };
    std::string open { "Open" };
    std::string save_as { "Save As" };
    std::string save { "Save" };
    std::string ok { "OK" };
    std::string cancel { "Cancel" };
    std::string up { "Up" };
};

// File and message dialogs. The program draws them itself in the toolkit, so an answer comes
// in a later frame: each request takes a function that the main thread calls with it.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The words of the dialogs asked from now on.
    virtual void set_words(DialogWords) { }

    // The file dialogs start in `folder` (the working folder when it is empty or gone).
    // Nothing when cancelled.
    virtual void pick_folder(std::string folder, std::function<void(std::optional<std::string>)> done) = 0;
    // Empty when cancelled.
    virtual void pick_files(std::string folder, std::vector<FileFilter> filters, std::function<void(std::vector<std::string>)> done) = 0;
    virtual void save_file(std::string folder, std::string suggested_name, FileFilter filter, std::function<void(std::optional<std::string>)> done) = 0;
    virtual void show_message(std::string title, std::string text) = 0;
    virtual void confirm(std::string title, std::string text, std::function<void(bool)> done) = 0;
    // One of the buttons, by index (the last is the cancelling one); nothing when dismissed.
    virtual void choose(std::string title, std::string text, std::vector<std::string> buttons, std::function<void(std::optional<size_t>)> done) = 0;
    // Whether a dialog is shown; the window's own keys wait while one is.
    virtual bool is_open() const = 0;
    // Whether the dialog in front still needs frames to come on screen (one just asked, or
    // one that waited behind another just answered): the window draws them unasked.
    virtual bool needs_frame() const { return false; }

    // Draws the open dialog, if any; called once per frame.
    virtual void draw() = 0;
};

}
