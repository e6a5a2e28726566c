#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel::assistant {

// How far a listing goes: deeper folders are not entered, and the walk stops once it has listed
// this many files or read this many entries (files and folders alike), so no tree of links can
// make it walk for ever.
struct FolderWalkLimits {
    size_t max_depth { 256 };
    size_t max_files { 100'000 };
    size_t max_entries { 200'000 };
};

// Appends every regular file below `root` as its path relative to `root`, "/" between the
// names (a backslash in a name shows as "/", bytes that are no UTF-8 as U+FFFD). Depth first,
// in the order the file system gives the entries. Names beginning with "." (".env", ".git") are
// neither listed nor entered: their contents would go to an outside provider. A symbolic link is
// followed, to a file or a folder, only when what it leads to lies inside `root` under no hidden
// name (where the file tool may read it), and to a folder only when that is not one of the
// walk's own ancestors (told by device and inode, so link loops end); unreadable folders and
// entries are passed over without a word.
void list_folder_files(std::string const& root, std::vector<std::string>& out, FolderWalkLimits = {});

// Byte-wise ascending: a text that is a prefix of another comes first.
void sort_folder_files(std::vector<std::string>&);

}
