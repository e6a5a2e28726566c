#pragma once

#include "doc/DocModel.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quarvel::doc::test {

// The shared corpus (tests of a named file use it whatever QUARVEL_CORPUS says).
std::filesystem::path shared_corpus();

std::vector<uint8_t> read_bytes(std::filesystem::path const&);

// Every .doc below a folder (the extension in any case), sorted.
std::vector<std::filesystem::path> doc_files(std::filesystem::path const& root);

// The folder of this test program's data files (tests/doc/data).
std::filesystem::path data_dir();

// Paragraphs each holding one run with one text ("" for an empty paragraph).
std::vector<docx::P> paragraphs_of(std::vector<std::string> const& texts);
// The same as the blocks of a story.
DocStory story_of(std::vector<std::string> const& texts);

}
