#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx::test {

// Hand-made ZIP archives and a view of their central directory, for archives
// that no well-behaved writer produces.
class ZipBytes {
public:
    struct RawEntry {
        std::string name;
        std::uint16_t method { 0 };
        // The bytes as stored in the archive, compressed or not.
        std::string payload;
        std::uint32_t size { 0 };
        std::uint32_t crc { 0 };
        std::uint16_t flags { 0 };
        // The central record's sizes escaped and given in a ZIP64 extra field.
        bool zip64_sizes { false };
        // Further extra fields of the central record.
        std::string central_extra {};
    };

    struct CentralRecord {
        std::uint16_t version_made_by { 0 };
        std::uint16_t flags { 0 };
        std::uint16_t method { 0 };
        std::uint16_t time { 0 };
        std::uint16_t date { 0 };
        std::uint32_t crc { 0 };
        std::uint32_t compressed_size { 0 };
        std::uint32_t size { 0 };
        std::uint32_t external_attributes { 0 };
        std::uint32_t local_offset { 0 };
        std::string name;
        std::size_t offset { 0 };
    };

    static std::uint32_t crc32(std::string_view data);

    static RawEntry stored(std::string name, std::string_view data);
    // Deflate method, the data in uncompressed deflate blocks.
    static RawEntry deflated_uncompressed(std::string name, std::string_view data);
    // Deflate method, the data deflated at level 6 as zlib does.
    static RawEntry deflated(std::string name, std::string_view data);

    static std::string build(std::vector<RawEntry> const& entries);

    static std::vector<CentralRecord> central_directory(std::string_view archive);

    // Rewrites the uncompressed size an entry claims, in the central directory and the local header.
    static void set_claimed_size(std::string& archive, std::size_t index, std::uint32_t size);
};

}
