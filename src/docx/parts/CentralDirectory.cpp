/*
 * Finds a ZIP's end record by scanning backwards from the end of the file, checks the directory it
 * describes, and turns each central header into an Archive::Entry. A candidate that fails at
 * either step is passed over for an earlier one. Names that need decoding are stored in the
 * caller's `converted`, which therefore has to outlive the entries, as do the archive's bytes.
 * entry_data later uses an entry's offset and size to find its data.
 */
#include "docx/parts/CentralDirectory.h"

#include "docx/parts/ZipRecords.h"

#include "stdx/ByteReader.h"
#include "stdx/SingleByteCode.h"
#include "stdx/Utf8.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace quarvel::docx {

namespace {

// The fixed part only; a comment of up to max_comment_size bytes may follow it.
constexpr std::size_t end_record_size = 22;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t zip64_end_record_size = 56;
constexpr std::size_t max_comment_size = 0xFFFF;
// End records tried from the back: a comment full of false signatures costs no more.
constexpr int max_end_records_tried = 8;
constexpr std::uint16_t zip64_field = 0x0001;
constexpr std::uint16_t unicode_path_field = 0x7075;
constexpr unsigned unix_system = 3;

// Unicode values for the upper half of code page 437, in code order, so the position of each value
// matters.
constexpr char32_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Little-endian values at `at`; a read past the end gives 0 (callers check the bounds first).
std::uint16_t read16(std::string_view bytes, std::uint64_t at)
{
    return stdx::ByteReader(bytes).u16le_at(at);
}

std::uint32_t read32(std::string_view bytes, std::uint64_t at)
{
    return stdx::ByteReader(bytes).u32le_at(at);
}

std::uint64_t read64(std::string_view bytes, std::uint64_t at)
{
    return stdx::ByteReader(bytes).u64le_at(at);
}

// `length` bytes at `at` lie within the bytes, in 64-bit arithmetic.
bool lies_within(std::string_view bytes, std::uint64_t at, std::uint64_t length)
{
    return stdx::lies_within(bytes.size(), at, length);
}

bool has_signature(std::string_view bytes, std::uint64_t at, char const (&signature)[5])
{
    // The array type admits four-character literals, whose terminating null isn't compared. The
    // bounds check comes first so that memcmp can't read past the end.
    return lies_within(bytes, at, 4) && std::memcmp(bytes.data() + at, signature, 4) == 0;
}

std::string from_cp437(std::string_view name)
{
    return stdx::decode_single_byte(name, cp437_high);
}

struct Directory {
    std::uint64_t count { 0 };
    std::uint64_t offset { 0 };
    std::uint64_t size { 0 };
    // Where the records that end the directory begin: the directory lies before.
    std::uint64_t end { 0 };
};

// Reads the end record at `at`, which the caller keeps at least 22 bytes before the end of the
// file, and checks that the directory fits in front of it.
stdx::ErrorOr<Directory> directory_at(std::string_view bytes, std::uint64_t at)
{
    // Only a comment that is too long is refused; bytes left over after the comment are accepted.
    if (at + end_record_size + read16(bytes, at + 20) > bytes.size())
        return stdx::Report("the end of the central directory claims a comment past the end of the file");
    // Offsets 4 and 6 hold disk numbers, 8 and 10 the entries on this disk and in total. On a
    // single disk the first two are 0 and the counts agree.
    if (read16(bytes, at + 4) != 0 || read16(bytes, at + 6) != 0 || read16(bytes, at + 8) != read16(bytes, at + 10))
        return stdx::Report("archives split over several disks are not supported");
    // The members are count, offset, size, end, but the record stores the size (at 12) before the
    // offset (at 16).
    Directory directory { read16(bytes, at + 10), read32(bytes, at + 16), read32(bytes, at + 12), at };
    // A ZIP64 locator sits directly before the end record. If there is one, the ZIP64 record
    // replaces all four values read above. The comparison with the locator's size keeps the
    // subtraction from wrapping.
    if (at >= zip64_locator_size && has_signature(bytes, at - zip64_locator_size, "PK\x06\x07")) {
        auto const locator = at - zip64_locator_size;
        if (read32(bytes, locator + 4) != 0 || read32(bytes, locator + 16) > 1)
            return stdx::Report("archives split over several disks are not supported");
        auto const record = read64(bytes, locator + 8);
        // `record > locator` is tested first so that the subtraction can't wrap. With the locator
        // at 1000, the record may start at 944 at the latest; a larger gap is allowed.
        if (record > locator || locator - record < zip64_end_record_size || !has_signature(bytes, record, "PK\x06\x06"))
            return stdx::Report("the ZIP64 end of the central directory is not where its locator says");
        if (read32(bytes, record + 16) != 0 || read32(bytes, record + 20) != 0 || read64(bytes, record + 24) != read64(bytes, record + 32))
            return stdx::Report("archives split over several disks are not supported");
        // The directory now has to end before the ZIP64 record instead of the ordinary end record.
        directory = { read64(bytes, record + 32), read64(bytes, record + 48), read64(bytes, record + 40), record };
    }
    // Written as a subtraction because offset + size, both taken from the file, could overflow 64
    // bits. With end 200 and size 50, offset 100 passes, while 160 leaves only 40 bytes and fails.
    if (directory.offset > directory.end || directory.end - directory.offset < directory.size)
        return stdx::Report("the central directory claims to lie past its end");
    // Each entry needs at least one fixed central header, so a larger count can't be true. This
    // also bounds the memory read_directory reserves before it has read a single entry.
    if (directory.count > directory.size / zip::central_header_size || directory.count > Archive::max_entries)
        return stdx::Report("the central directory claims " + std::to_string(directory.count) + " entries in " + std::to_string(directory.size) + " bytes");
    return directory;
}

// The fields of the ZIP64 extra field that stand for the record's escaped sizes and offset, in
// their order.
stdx::ErrorOr<void> read_zip64_field(std::string_view field, Archive::Entry& entry, bool size_escaped, bool compressed_escaped, bool offset_escaped)
{
    std::size_t at = 0;
    auto take = [&](std::uint64_t& value) -> bool {
        if (field.size() - at < 8)
            return false;
        value = read64(field, at);
        at += 8;
        return true;
    };
    // Only escaped values are present in the field, packed in this order. If just the offset is
    // escaped, it is the first eight bytes. `at` never passes the field's end, so the subtraction
    // in `take` can't wrap.
    if ((size_escaped && !take(entry.size)) || (compressed_escaped && !take(entry.compressed_size)) || (offset_escaped && !take(entry.local_offset)))
        return stdx::Report("its ZIP64 field is too short for the sizes it stands for");
    return {};
}

stdx::ErrorOr<std::vector<Archive::Entry>> read_directory(std::string_view bytes, Directory const& directory, std::deque<std::string>& converted)
{
    std::vector<Archive::Entry> entries;
    entries.reserve(static_cast<std::size_t>(directory.count));
    std::uint64_t position = directory.offset;
    // This can't overflow: directory_at has checked that the directory ends within the file.
    std::uint64_t const end = directory.offset + directory.size;
    auto const entry_error = [&](std::uint64_t i, char const* what) { return stdx::Report("entry " + std::to_string(i) + " of the central directory: " + what); };
    for (std::uint64_t i = 0; i < directory.count; ++i) {
        // `position` never passes `end`, since record_end is checked before it is taken over, so
        // the difference can't wrap.
        if (end - position < zip::central_header_size || !has_signature(bytes, position, "PK\x01\x02"))
            return entry_error(i, "no central header where one is due");
        std::uint64_t const name_length = read16(bytes, position + 28);
        std::uint64_t const extra_length = read16(bytes, position + 30);
        std::uint64_t const comment_length = read16(bytes, position + 32);
        std::uint64_t const record_end = position + zip::central_header_size + name_length + extra_length + comment_length;
        if (record_end > end)
            return entry_error(i, "its name, extra fields or comment run past the directory");
        std::uint16_t const flags = read16(bytes, position + 8);
        Archive::Entry entry;
        entry.method_code = read16(bytes, position + 10);
        // An unknown method isn't an error here: the entry is listed as Other and keeps its code.
        entry.method = entry.method_code == zip::method_stored ? Archive::Method::Stored : entry.method_code == zip::method_deflated ? Archive::Method::Deflate : Archive::Method::Other;
        entry.encryption = (flags & 1) ? Archive::Encryption::Encrypted : Archive::Encryption::None;
        entry.crc = read32(bytes, position + 16);
        entry.compressed_size = read32(bytes, position + 20);
        entry.size = read32(bytes, position + 24);
        entry.local_offset = read32(bytes, position + 42);
        // The upper byte of the "version made by" field names the system that wrote the entry.
        // Only for Unix do the top 16 bits of the external attributes (at 38) count as a file
        // mode.
        unsigned const system = static_cast<unsigned char>(bytes[position + 5]);
        if (system == unix_system)
            entry.symbolic_link = ((read32(bytes, position + 38) >> 16) & S_IFMT) == S_IFLNK;
        std::string_view const raw_name = bytes.substr(position + zip::central_header_size, name_length);
        std::string_view const extra = bytes.substr(position + zip::central_header_size + name_length, extra_length);
        // Noted before the extra fields are read, because read_zip64_field overwrites the values
        // these tests look at.
        bool const size_escaped = entry.size == 0xFFFFFFFFu;
        bool const compressed_escaped = entry.compressed_size == 0xFFFFFFFFu;
        bool const offset_escaped = entry.local_offset == 0xFFFFFFFFu;
        std::optional<std::string_view> unicode_name;
        bool zip64_read = false;
        // Each extra field is a two-byte id, a two-byte length and its data. Fewer than four bytes
        // left at the end are ignored.
        for (std::size_t at = 0; extra.size() - at >= 4;) {
            std::uint16_t const id = read16(extra, at);
            std::size_t const length = read16(extra, at + 2);
            if (extra.size() - at - 4 < length)
                return entry_error(i, "an extra field runs past the record");
            auto const field = extra.substr(at + 4, length);
            // The first ZIP64 field counts; later ones are skipped.
            if (id == zip64_field && !zip64_read) {
                zip64_read = true;
                if (auto read = read_zip64_field(field, entry, size_escaped, compressed_escaped, offset_escaped); read.is_error())
                    return stdx::Report("entry " + std::to_string(i) + " of the central directory", read.release_error());
            } else if (id == unicode_path_field && field.size() >= 5 && field[0] == 1) {
                // Taken only when it names the same name as the record does.
                auto const crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<Bytef const*>(raw_name.data()), raw_name.size()));
                // Byte 0 is the version, bytes 1 to 4 the CRC-32 of the record's name, and the
                // rest the UTF-8 name. If a tool renames the entry but leaves this field alone,
                // the CRC no longer fits and the field is ignored.
                if (read32(field, 1) == crc && stdx::is_valid_utf8(field.substr(5)))
                    unicode_name = field.substr(5);
            }
            at += 4 + length;
        }
        if ((size_escaped || compressed_escaped || offset_escaped) && !zip64_read)
            return entry_error(i, "it claims sizes in a ZIP64 field it does not have");
        // The Unicode path comes first, then the raw name if it is flagged or valid UTF-8, then
        // code page 437.
        if (unicode_name && *unicode_name != raw_name) {
            entry.name = converted.emplace_back(*unicode_name);
        } else if ((flags & zip::utf8_name_flag) || stdx::is_valid_utf8(raw_name)) {
            entry.name = raw_name;
        } else {
            // Appending to a deque leaves references to its elements valid, so names that view
            // earlier strings survive; a vector could move them.
            entry.name = converted.emplace_back(from_cp437(raw_name));
        }
        entries.push_back(entry);
        position = record_end;
    }
    // The entries have to use up the directory exactly, so a count that is too low is refused too.
    if (position != end)
        return stdx::Report("the central directory holds " + std::to_string(end - position) + " bytes more than its " + std::to_string(directory.count) + " entries");
    return entries;
}

}

stdx::ErrorOr<std::vector<Archive::Entry>> read_central_directory(std::string_view bytes, std::deque<std::string>& converted)
{
    if (bytes.size() < end_record_size)
        return stdx::Report("the file is too short for a ZIP archive (" + std::to_string(bytes.size()) + " bytes)");
    // The end record can't start earlier than its own size plus the longest comment before the
    // end. For a 100000-byte file that is 34443.
    std::uint64_t const lowest = bytes.size() > end_record_size + max_comment_size ? bytes.size() - end_record_size - max_comment_size : 0;
    std::optional<stdx::Report> first_failure;
    int tried = 0;
    // The comparison precedes the decrement, hence the start one too high: the body sees size - 22
    // first and `lowest` last, even when that is 0.
    for (std::uint64_t at = bytes.size() - end_record_size + 1; at-- > lowest && tried < max_end_records_tried;) {
        if (!has_signature(bytes, at, "PK\x05\x06"))
            continue;
        ++tried;
        // Drops names a failed candidate has left behind.
        converted.clear();
        auto directory = directory_at(bytes, at);
        auto entries = directory.is_error() ? stdx::ErrorOr<std::vector<Archive::Entry>>(directory.release_error()) : read_directory(bytes, directory.value(), converted);
        if (!entries.is_error())
            return entries;
        // The failure kept is that of the candidate nearest the end of the file.
        if (!first_failure)
            first_failure = entries.release_error();
    }
    converted.clear();
    if (first_failure)
        return std::move(*first_failure);
    return stdx::Report("no end of central directory record was found");
}

stdx::ErrorOr<std::string_view> entry_data(std::string_view bytes, Archive::Entry const& entry)
{
    if (!lies_within(bytes, entry.local_offset, zip::local_header_size) || !has_signature(bytes, entry.local_offset, "PK\x03\x04"))
        return stdx::Report("no local header where the central directory says");
    // The name and extra lengths come from the local header, since its extra fields may differ
    // from the central ones. The data's length comes from the central directory, because a local
    // header may leave it at zero when the entry was streamed.
    std::uint64_t const start = entry.local_offset + zip::local_header_size + read16(bytes, entry.local_offset + 26) + read16(bytes, entry.local_offset + 28);
    if (!lies_within(bytes, start, entry.compressed_size))
        return stdx::Report("its data runs past the end of the file");
    return bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(entry.compressed_size));
}

}
