#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::doc::test {

using Bytes = std::vector<uint8_t>;

void put16(Bytes&, size_t offset, uint16_t);
void put32(Bytes&, size_t offset, uint32_t);
void append16(Bytes&, uint16_t);
void append32(Bytes&, uint32_t);
// A grpprl from (opcode, operand bytes) pairs.
Bytes sprms(std::vector<std::pair<uint16_t, Bytes>> const&);
Bytes utf16(std::u16string const&);

// Builds version-3 compound files: streams of the root storage, small ones in the mini stream.
// Sectors in order: FAT, directory, mini FAT, mini stream, then each large stream.
class CompoundFileBuilder {
public:
    void add_stream(std::string name, Bytes bytes) { m_streams.push_back({ std::u16string(name.begin(), name.end()), std::move(bytes) }); }
    void add_stream(std::u16string name, Bytes bytes) { m_streams.push_back({ std::move(name), std::move(bytes) }); }
    Bytes build();

    // Where build() put things, in sector numbers.
    struct Layout {
        uint32_t fat_start { 0 };
        uint32_t fat_count { 0 };
        uint32_t directory_start { 0 };
        uint32_t directory_count { 0 };
        uint32_t mini_fat_start { 0 };
        uint32_t mini_stream_start { 0 };
        std::vector<uint32_t> stream_starts;
    };
    Layout const& layout() const { return m_layout; }

    // The file offset of regular sector `n`.
    static size_t sector_offset(uint32_t n) { return 512 * (static_cast<size_t>(n) + 1); }

private:
    struct Stream {
        std::u16string name;
        Bytes bytes;
    };
    std::vector<Stream> m_streams;
    Layout m_layout;
};

// Builds Word 97 documents: a FIB, the main text in one piece at 0x400 of the WordDocument
// stream, one character and one paragraph property page, a stylesheet, a font table and the
// revision authors, each edge case a few lines.
struct DocBuilder {
    struct Chpx {
        uint32_t cp_start;
        uint32_t cp_end;
        Bytes grpprl;
    };
    struct Papx {
        uint32_t cp_start;
        uint32_t cp_end;
        uint16_t style { 0 };
        Bytes grpprl;
    };
    struct Style {
        std::u16string name;
        uint16_t kind { 1 };
        uint16_t base { 0x0FFF };
        // Blocks as stored: a paragraph style's first block starts with its style index.
        std::vector<Bytes> blocks;
    };

    std::u16string text;
    bool compressed { false };
    uint16_t identifier { 0xA5EC };
    uint16_t nfib { 0xC1 };
    uint16_t flags { 0 };
    // Stories after the main text (ccpFtn ... ccpHdrTxbx); their text follows the main text.
    uint32_t ccp_other[7] {};
    std::vector<Chpx> chpx;
    std::vector<Papx> papx;
    std::vector<Style> styles;
    std::vector<std::u16string> fonts;
    std::vector<std::u16string> authors;
    std::optional<Bytes> dop;
    // Replaces the Clx that build() makes.
    std::optional<Bytes> clx;
    // Extra tables: (pair index of the FIB, bytes).
    std::vector<std::pair<size_t, Bytes>> tables;
    // More streams in the compound file.
    std::vector<std::pair<std::string, Bytes>> streams;
    bool write_table_stream { true };

    // The FC of main-text character `cp`.
    uint32_t fc(uint32_t cp) const { return compressed ? 0x400 + cp : 0x400 + 2 * cp; }
    // The Clx of one piece covering the whole text.
    Bytes one_piece_clx() const;
    Bytes word_document() const;
    Bytes table_stream() const;
    Bytes build() const;

private:
    std::pair<Bytes, Bytes> build_streams() const;
};

}
