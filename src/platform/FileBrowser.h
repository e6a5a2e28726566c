#pragma once

#include "platform/Dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {

// The state of the program's own file dialog: the folder shown with its entries (folders first,
// then files, each by name regardless of case; hidden names left out), the selection and the
// path field. Opening picks one or more files, a folder picker one folder, saving one path; a
// save filter shows only the folders and the files of its extension.
class FileBrowser {
public:
    enum class Mode : uint8_t {
        OpenFiles,
        PickFolder,
        SaveFile,
    };
    enum class Click : uint8_t {
        // Selects this entry alone.
        Replace,
        // Adds it to the selection or takes it out (Ctrl; opening only).
        Toggle,
        // Selects from the last clicked entry to this one (Shift; opening only).
        Range,
    };
    struct Entry {
        std::string name;
        bool is_folder { false };

        bool operator==(Entry const&) const = default;
    };

    FileBrowser(Mode, std::string folder, std::optional<FileFilter> filter = {}, std::string name = {});

    Mode mode() const { return m_mode; }
    std::string const& folder() const { return m_folder; }
    std::vector<Entry> const& entries() const { return m_entries; }
    std::optional<FileFilter> const& filter() const { return m_filter; }
    bool is_selected(size_t index) const;

    // Shows another folder (nothing changes when it cannot be read as one).
    void enter(std::string const& folder);
    void enter_entry(size_t index);
    void go_up();
    void click(size_t index, Click);

    // The path field: a name or path (relative to the folder shown), filled with the selected
    // file's name as entries are clicked.
    std::string field;

    // The default button: the chosen paths, or nothing when it entered a folder instead (a
    // folder typed or selected while opening or saving) or nothing is chosen yet.
    std::optional<std::vector<std::string>> accept();

private:
    void list();
    std::string resolved(std::string const& text) const;

    Mode m_mode;
    std::string m_folder;
    std::optional<FileFilter> m_filter;
    std::vector<Entry> m_entries;
    std::vector<bool> m_selected;
    std::optional<size_t> m_anchor;
};

}
