#pragma once

#include "platform/Dialogs.h"
#include "platform/FileBrowser.h"
#include "platform/InputQueue.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace quarvel::platform {

// The dialogs drawn by the program itself, one at a time in the order asked: a modal window
// centred on the display. The file dialogs list the folder shown (folders first), take several
// files with Ctrl and Shift when opening, and have a path field; Enter takes the default
// button, Escape cancels.
class InAppDialogs final : public Dialogs {
public:
    void pick_folder(std::string folder, std::function<void(std::optional<std::string>)> done) override;
    void pick_files(std::string folder, std::vector<FileFilter> filters, std::function<void(std::vector<std::string>)> done) override;
    void save_file(std::string folder, std::string suggested_name, FileFilter filter, std::function<void(std::optional<std::string>)> done) override;
    void show_message(std::string title, std::string text) override;
    void confirm(std::string title, std::string text, std::function<void(bool)> done) override;
    void choose(std::string title, std::string text, std::vector<std::string> buttons, std::function<void(std::optional<size_t>)> done) override;
    bool is_open() const override { return !m_requests.empty(); }
    bool wants_frame() const override;
    void set_words(DialogWords words) override { m_words = std::move(words); }

    // Escape and Enter are taken from this queue; without one only the buttons answer.
    void use_input(InputQueue& input) { m_input = &input; }

    void draw() override;

    // The shown dialog's title and text; empty when none is shown.
    std::string shown_title() const;
    std::string shown_text() const;
    // Answers the shown dialog as its button `index` would (tests and scripted runs), with
    // `text` in its path field. A file dialog whose field names a folder shows that folder and
    // stays open.
    void answer(std::optional<size_t> index, std::optional<std::string> text = {});

private:
    struct Request {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
        // With a path field: its text.
        std::optional<std::string> field;
        // Called with the button (nothing when dismissed) and the field's text.
        std::function<void(std::optional<size_t>, std::string const&)> done;
        // A file dialog: called with the chosen paths, nothing when cancelled.
        std::shared_ptr<FileBrowser> browser;
        std::function<void(std::optional<std::vector<std::string>>)> chosen;
        // Its place in the order asked.
        uint64_t serial { 0 };
    };
    void push(Request);
    void draw_browser(FileBrowser&, std::optional<std::optional<size_t>>& chosen);

    std::deque<Request> m_requests;
    uint64_t m_next_serial { 1 };
    // The request drawn last and the frames it was drawn in.
    uint64_t m_drawn_serial { 0 };
    int m_frames_drawn { 0 };
    InputQueue* m_input { nullptr };
    DialogWords m_words;
};

}
