#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx {

// A read-only ZIP archive over bytes held in memory. Its central directory is read once into a
// compact table of entries whose names view the bytes; an entry is read through its local
// header and inflated with zlib. Copies share the bytes, the table and the decompression
// budget; reads from several threads at once are safe and never wait for one another.
class Archive {
public:
    // Bounds on what reading may inflate. A read stops as soon as one is passed,
    // whatever sizes the archive claims.
    struct Limits {
        std::uint64_t max_entry_size { 512ull << 20 };
        // Sum over entries of the most bytes ever inflated from each.
        std::uint64_t max_total_size { 2ull << 30 };
        // Entries above `ratio_threshold` bytes may not inflate more than this many times their compressed size.
        std::uint64_t max_ratio { 1000 };
        std::uint64_t ratio_threshold { 1ull << 20 };

        // Whether an entry of `size` bytes held in `compressed` bytes inflates past the ratio
        // allowed. A `max_ratio` of 0 allows any.
        bool exceeds_ratio(std::uint64_t size, std::uint64_t compressed) const;
    };

    enum class Method : std::uint8_t {
        Stored,
        Deflate,
        Other,
    };

    enum class Encryption : std::uint8_t {
        None,
        Encrypted,
    };

    // One entry of the central directory, as the archive claims it. The name views the
    // archive's bytes (or, for a name that had to be converted to UTF-8, the archive's own
    // copy): it lives as long as the archive.
    struct Entry {
        std::string_view name;
        std::uint64_t size { 0 };
        std::uint64_t compressed_size { 0 };
        // Where its local header starts.
        std::uint64_t local_offset { 0 };
        std::uint32_t crc { 0 };
        std::uint16_t method_code { 0 };
        Method method { Method::Stored };
        Encryption encryption { Encryption::None };
        // Stored with a Unix mode that marks a symbolic link.
        bool symbolic_link { false };
    };

    // Entries beyond this many are refused: the central directory cannot hold more in a
    // file the program reads.
    static constexpr std::uint64_t max_entries = 0xFFFFFFFFu;

    static stdx::ErrorOr<Archive> open(std::shared_ptr<std::string const> bytes);
    static stdx::ErrorOr<Archive> open(std::shared_ptr<std::string const> bytes, Limits limits);

    // True when the bytes begin with the signature of an OLE compound file,
    // which is what an encrypted Word document is.
    static bool is_ole_compound_file(std::string_view bytes);

    // False for names that are empty, absolute, hold a backslash, a NUL or a ".." segment.
    static bool is_safe_name(std::string_view name);

    // Entries in central-directory order.
    std::span<Entry const> entries() const;
    std::vector<std::string_view> names() const;

    // Exact byte comparison; with duplicate names, the first entry.
    bool contains(std::string_view name) const;
    Entry const* find(std::string_view name) const;
    // The entry's place in the central directory.
    std::size_t index_of(Entry const&) const;

    // Names the central directory holds more than once, each once, in the order their second
    // entry comes. Other readers take another of the entries than `find` does (the last, as
    // LibreOffice and Python's zipfile do), so a package holding one reads differently there.
    std::span<std::string const> duplicated_names() const;

    // Whether an entry may be inflated: safe name, known method, not encrypted, claimed sizes
    // within the limits. Its data is not looked at.
    stdx::ErrorOr<void> check_inflatable(Entry const&) const;

    // The inflated bytes of an entry, within the limits.
    stdx::ErrorOr<std::string> read(std::string_view name) const;

    // Inflates an entry chunk by chunk into `sink`, within the limits.
    stdx::ErrorOr<void> read_into(std::string_view name, std::function<stdx::ErrorOr<void>(std::string_view)> const& sink) const;

    std::shared_ptr<std::string const> const& bytes() const;
    Limits const& limits() const;

private:
    friend class ArchiveWriter;
    struct State;

    explicit Archive(std::shared_ptr<State const> state);

    // The entry of that name when it may be inflated: safe name, known method, not encrypted, claimed sizes within limits.
    stdx::ErrorOr<Entry const*> readable_entry(std::string_view name) const;
    stdx::ErrorOr<void> inflate(Entry const& entry, std::function<stdx::ErrorOr<void>(std::string_view)> const& sink) const;

    std::shared_ptr<State const> m_state;
};

}
