#pragma once

#include "quarvel/storage/Identity.h"
#include "quarvel/storage/Provider.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

// The user's settings and what survives from one run to the next, kept whole in "data.json"
// (SettingsFile). Members in the order the file writes them.
struct Storage {
    static constexpr size_t max_recent = 15;

    std::string install_id;
    // Library folders opened, most recent first.
    std::vector<std::string> folders;
    // Recent documents, most recent first, at most max_recent.
    std::vector<std::string> files;
    std::optional<std::string> language;
    Identity identity;
    std::optional<std::string> organization;
    bool dark_mode { false };
    bool formatting_marks { true };
    bool blackline_mode { false };
    std::optional<std::string> active_folder;
    // Each pane's document paths in tab order.
    std::vector<std::vector<std::string>> panels;
    Provider provider;
    bool clean_exit { false };
    // A secret: kept in the credential store, never written to the settings file.
    std::optional<std::string> openai_api_key;

    bool operator==(Storage const&) const = default;

    // Moves the path to the front of `files` (an entry equal by components is replaced) and
    // keeps at most max_recent entries.
    void add_recent_path(std::string path);
    // Removes the first entry of `files` equal to the path by components.
    void remove_recent_path(std::string_view path);
    // Replaces `panels` with the paths of the panes' documents; documents without a path
    // (never saved) are left out, and every path also goes to the front of `files`, pane by
    // pane and tab by tab.
    void set_panels(std::vector<std::vector<std::optional<std::string>>> const& panes);
};

}
