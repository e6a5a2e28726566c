#pragma once

// Archives built to stress the program as hostile or careless producers would: entries whose
// names repeat or lie thousands of folders deep, and bombs that inflate hundreds of times
// their size. Written entry by entry with ZipBytes, as given, where libzip would refuse to.

#include <cstddef>
#include <cstdint>
#include "docx/parts/ZipBytes.h"
#include <string>
#include <string_view>

namespace quarvel::test {

// A raw-deflated entry (method 8) of `bytes`.
docx::test::ZipBytes::RawEntry deflated_entry(std::string name, std::string_view bytes);

// "a/a/…/a/" `levels` times, then the file name.
std::string deep_entry_name(size_t levels, std::string_view file_name);

// `entries` entries "bomb/bomb-01.docx" and on, each inflating to `entry_size` bytes at about
// 350 times its compressed size (within the usual ratio limit of 1000, so no reader refuses it
// by its claims). The one deflated stream is made once, in slices, and written for every entry.
std::string zip_bomb(size_t entries, uint64_t entry_size);

// A small package that holds `part` twice: first as the package has it, then a second copy
// (for an XML part, one whose text says "SECOND COPY"). `part` is one of "word/document.xml",
// "word/styles.xml", "word/header1.xml", "word/media/image1.png", "[Content_Types].xml"; an
// empty `part` gives the package with each part once.
std::string package_with_part_twice(std::string_view part);

}
