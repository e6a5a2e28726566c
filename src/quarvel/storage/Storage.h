#pragma once

#include "quarvel/storage/Identity.h"
#include "quarvel/storage/Provider.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

// The user's settings and what survives from one run to the next, kept whole in "data.json"
// (SettingsFile). Its members are listed in SettingsFields.def.
struct Storage {
    static constexpr size_t max_recent = 15;

#define QUARVEL_STORAGE_FIELD(member, Type, written, initial) Type member initial;
#include "quarvel/storage/SettingsFields.def"

    // visit(name, member, Written) for each member, in the file's order.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
#define QUARVEL_STORAGE_FIELD(member, Type, written, initial) visit(std::string_view(#member), self.member, Written::written);
#include "quarvel/storage/SettingsFields.def"
    }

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
    // Makes the relative paths of the folders, documents, library folder and panes absolute
    // after `base` (stdx::absolute_path); earlier versions stored paths as they were typed.
    void resolve_relative_paths(std::string_view base);
};

}
