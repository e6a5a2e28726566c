#pragma once

#include "rendering/fonts/SystemFont.h"
#include "stdx/AppDirectories.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quarvel::rendering {

using SystemFontIndex = std::unordered_map<std::string, SystemFont>;

// Paths of the regular files below `directory` (symbolic links followed), depth first in
// listing order. Unreadable directories and paths that are not UTF-8 list nothing; a directory
// reached again through a link, or deeper than 256 levels, is not entered.
std::vector<std::string> list_files_recursive(std::string const& directory);

// Builds the index of loadable fonts by lower-case full name.
class SystemFontScan {
public:
    // "/usr/share/fonts", then "$XDG_DATA_HOME/fonts" (else "~/.local/share/fonts").
    static std::vector<std::string> default_directories(stdx::DirectorySources const& sources);

    // Every face of every file below the directories, by the full names in its name table
    // (later finds replace earlier ones), then the built-in table's names that are still free.
    static SystemFontIndex build(std::vector<std::string> const& directories);

    // Adds the full names of every face of one file. Files that are not fonts add nothing.
    static void add_file(SystemFontIndex& index, std::string const& path);

    static void add_builtin_fonts(SystemFontIndex& index);

    // The families of the index's faces that name one, each face in the slot of its style;
    // two faces of one style: the one whose full name is the family's (for the regular face),
    // else the first by full name.
    static SystemFamilyIndex families(SystemFontIndex const& index);
};

}
