#pragma once

// Documents built to stress the program as hostile or careless input would, generated where
// they are large.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::test {

// A package whose `sections` sections all show one header of `header_paragraphs` paragraphs
// (about 70 bytes of XML each); it compresses to a few kilobytes. The sections share one page
// size, or each has its own width.
enum class PageSizes : uint8_t {
    Shared,
    OnePerSection,
};
std::string shared_header_package(size_t sections, size_t header_paragraphs, PageSizes = PageSizes::Shared);

// A document whose body is `body`, the XML of its blocks.
std::string body_package(std::string_view body);
// A small document whose one paragraph says `text`.
std::string small_package(std::string_view text);
// The same stored without compression: a text of one letter repeated compresses past the
// ratio any reader allows a package.
std::string stored_package(std::string_view text);

// A small document whose numbering, tab stops and fonts are broken every way a careless or
// hostile producer could break them; each of its `paragraph_count` paragraphs ends with its
// own word, "P0", "P1" and on.
std::string broken_layout_data_package(size_t& paragraph_count);

// Writes `count` small documents, "contract-00001.docx" and on, into `folder`.
void write_small_packages(std::filesystem::path const& folder, size_t count);

// A document of drawings as careless or hostile writers make them, between two paragraphs of
// text: extents and offsets far past any page, negative ones, distances of the largest number,
// a wrap outline of 20,000 points, pictures whose bytes are garbage, a metafile cut short, a PNG
// that claims ten billion pixels, a chart and a picture whose parts are missing.
std::string hostile_drawings_package();

// A document whose font table embeds `files` distinct font files, each `font` (a real font
// file) followed by sparse noise up to `file_size` bytes (each file its own noise, so that their
// hashes differ; they compress about 150 to 1) and obfuscated with one GUID. The files are named
// by `references` face references in all, four to a font entry ("Embedded Face 1", ...), each
// through a relationship of its own, taking the files in turn; the paragraphs use the entries,
// each saying `text` when it is given (else which entry it is set in).
std::string embedded_fonts_package(std::string_view font, size_t file_size, size_t files, size_t references, std::string_view text = {});

// A font file (a single TrueType or OpenType font) with its `head` table's units per em set to
// `units_per_em`, its outlines and metrics left as they were; the bytes unchanged when they have
// no `head` table.
std::string with_units_per_em(std::string_view font, uint16_t units_per_em);

// A document whose first paragraph says `text`, then the pictures, `per_paragraph` to a
// paragraph (one by default), each at its size in EMU; a picture's name ends with its kind
// ("media/seal.svg").
struct PackagePicture {
    std::string name;
    std::string bytes;
    uint64_t cx { 914400 };
    uint64_t cy { 914400 };
};
std::string pictures_package(std::string_view text, std::vector<PackagePicture> const& pictures, size_t per_paragraph = 1);

}
