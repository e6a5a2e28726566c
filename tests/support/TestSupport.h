#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::test {

// Folder of the documents that corpus-wide tests walk: $QUARVEL_CORPUS when set, else the
// shared corpus.
std::filesystem::path corpus_dir();
// Whether corpus-wide tests walk the shared corpus, whose counts they may hold.
bool corpus_is_shared();

// A given file of the shared corpus (../shared/corpus beside the repository), by its path
// below it ("docx/poi/bug65649.docx"), whatever $QUARVEL_CORPUS says.
std::filesystem::path shared_corpus_file(std::filesystem::path const& relative);

// Folder of the schema data files.
std::filesystem::path schemas_dir();

// Whole file as bytes; empty when it cannot be read.
std::string read_file(std::filesystem::path const& path);

// Every file below `root` whose extension is `extension` (".docx"), sorted.
std::vector<std::filesystem::path> files_with_extension(std::filesystem::path const& root, std::string const& extension);

// A text as a test case's name: every character but letters and digits an underscore.
std::string as_test_name(std::string_view text);

// Bytes the heap holds now, as the C library counts them.
size_t heap_in_use();

// The first line where two dumps differ, with the three lines before it, each side under its
// name; nothing when they are equal.
std::string first_difference(std::string const& a, std::string const& b, std::string_view a_name = "patched", std::string_view b_name = "rebuilt");

// What a shell command wrote to its standard output, and its exit status (-1 when it could not
// be started).
struct CommandOutput {
    int status { -1 };
    std::string output;
};
CommandOutput run_command(std::string const& command);

}
