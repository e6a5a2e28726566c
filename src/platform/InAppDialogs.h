#pragma once

#include "platform/Dialogs.h"
#include "platform/FileBrowser.h"
#include "platform/InputQueue.h"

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
    // A dialog the toolkit keeps from showing (behind another modal window) stops asking.
    bool needs_frame() const override { return is_open() && m_front_frames < frames_to_show && m_front_tries < tries_to_show; }
    // Whether the dialog in front is on screen: drawn in the frames the toolkit takes to show
    // a new window (it lays one out unseen first).
    bool on_screen() const { return is_open() && m_front_frames >= frames_to_show; }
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
    };
    void push(Request);
    void draw_browser(FileBrowser&, std::optional<std::optional<size_t>>& chosen);

    static constexpr int frames_to_show = 2;
    static constexpr int tries_to_show = 8;

    std::deque<Request> m_requests;
    // The frames the dialog in front has been drawn in.
    int m_front_frames { 0 };
    // The frames that drew while it was in front, shown or not.
    int m_front_tries { 0 };
    InputQueue* m_input { nullptr };
    DialogWords m_words;
};

}
