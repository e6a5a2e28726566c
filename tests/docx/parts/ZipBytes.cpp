/*
 * Turns entries into ZIP bytes and reads the central directory back from such bytes. The entry
 * makers fill a RawEntry with a payload and its matching size and CRC; build writes the local
 * records first, gathers the central directory in a second string and appends it with the end
 * record. central_directory starts from that end record, and set_claimed_size uses the offsets it
 * finds to patch an archive in place. build takes each entry's fields as they are and compares
 * none of them, so a caller may alter them beforehand.
 */
#include "ZipBytes.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace quarvel::docx::test {

namespace {

// Low byte first, the byte order of ZIP and of deflate's block lengths. Bits above the sixteenth
// are dropped: 0x12345 is written as 45 23.
void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Goes through unsigned char because a plain char may be signed, and a byte such as 0xFF would
// then spread ones over the upper bits. The index is not checked, so callers make sure that at + 1
// lies inside the data.
std::uint16_t get16(std::string_view data, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8));
}

// The upper half is widened before the shift; as a 16-bit value it would be promoted to int, and a
// set top bit would be shifted into the sign.
std::uint32_t get32(std::string_view data, std::size_t at)
{
    return get16(data, at) | (static_cast<std::uint32_t>(get16(data, at + 2)) << 16);
}

void set32(std::string& data, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}

// The CRC-32 that ZIP uses, bits reflected, a byte at a time through a table built on the first
// call. Empty data gives 0, as the initial value and the final XOR cancel out.
std::uint32_t ZipBytes::crc32(std::string_view data)
{
    static auto const table = [] {
        std::array<std::uint32_t, 256> table {};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            table[i] = value;
        }
        return table;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

ZipBytes::RawEntry ZipBytes::stored(std::string name, std::string_view data)
{
    return RawEntry { std::move(name), 0, std::string(data), static_cast<std::uint32_t>(data.size()), crc32(data), 0 };
}

ZipBytes::RawEntry ZipBytes::deflated_uncompressed(std::string name, std::string_view data)
{
    std::string stream;
    std::size_t at = 0;
    // The body runs before the test so that empty data still yields one block, 01 00 00 FF FF,
    // without which the deflate stream would have no end.
    do {
        // An uncompressed block gives its length in 16 bits, so 70000 bytes become blocks of 65535
        // and 4465. Data of exactly 65535 bytes is one final block, with no empty block after it.
        auto length = std::min<std::size_t>(data.size() - at, 0xFFFF);
        bool last = at + length == data.size();
        // The lowest bit marks the final block and the two zero bits above it mean uncompressed;
        // the rest of the byte pads to the byte boundary at which the length and its complement
        // must start.
        stream += static_cast<char>(last ? 1 : 0);
        put16(stream, static_cast<std::uint32_t>(length));
        put16(stream, static_cast<std::uint32_t>(~length & 0xFFFF));
        stream.append(data.substr(at, length));
        at += length;
    } while (at < data.size());
    return RawEntry { std::move(name), 8, std::move(stream), static_cast<std::uint32_t>(data.size()), crc32(data), 0 };
}

ZipBytes::RawEntry ZipBytes::deflated(std::string name, std::string_view data)
{
    z_stream stream {};
    // Negative window bits give raw deflate data without zlib's header and checksum, which is the
    // form a ZIP entry holds.
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
    // With room for the worst case at these settings, a single deflate call with Z_FINISH can
    // complete the stream; the unused tail is cut off afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return RawEntry { std::move(name), 8, std::move(out), static_cast<std::uint32_t>(data.size()), crc32(data), 0 };
}

std::string ZipBytes::build(std::vector<RawEntry> const& entries)
{
    std::string out;
    std::string central;
    for (auto const& entry : entries) {
        // Taken before the local header is written, because the central record must point at the
        // header's first byte.
        auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, entry.flags);
        put16(out, entry.method);
        put16(out, 0);
        // A DOS date packs the year since 1980, month and day: 0x21 is month 1, day 1, so 1
        // January 1980. With the zero time it makes the output depend on the entries alone.
        put16(out, 0x21);
        put32(out, entry.crc);
        put32(out, static_cast<std::uint32_t>(entry.payload.size()));
        put32(out, entry.size);
        put16(out, static_cast<std::uint32_t>(entry.name.size()));
        put16(out, 0);
        out += entry.name;
        out += entry.payload;

        put32(central, 0x02014b50);
        put16(central, (3 << 8) | 20);
        put16(central, 20);
        put16(central, entry.flags);
        put16(central, entry.method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, entry.crc);
        std::string extra = entry.central_extra;
        if (entry.zip64_sizes) {
            // Sizes of all ones send a reader to the ZIP64 field, which has id 1 and 16 bytes: the
            // uncompressed size, then the compressed one, each a low half followed by a zero high
            // half. The local header keeps the plain sizes.
            put32(central, 0xFFFFFFFFu);
            put32(central, 0xFFFFFFFFu);
            std::string field;
            put16(field, 1);
            put16(field, 16);
            put32(field, entry.size);
            put32(field, 0);
            put32(field, static_cast<std::uint32_t>(entry.payload.size()));
            put32(field, 0);
            extra = field + extra;
        } else {
            put32(central, static_cast<std::uint32_t>(entry.payload.size()));
            put32(central, entry.size);
        }
        put16(central, static_cast<std::uint32_t>(entry.name.size()));
        put16(central, static_cast<std::uint32_t>(extra.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The upper 16 bits hold the Unix mode, here a regular file with rw-r--r--; readers take
        // them so because the record names Unix, 3, as its host system.
        put32(central, 0100644u << 16);
        put32(central, offset);
        central += entry.name;
        central += extra;
    }
    auto central_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

std::vector<ZipBytes::CentralRecord> ZipBytes::central_directory(std::string_view archive)
{
    std::vector<CentralRecord> records;
    if (archive.size() < 22)
        return records;
    // Searches from the back, since the end record comes last and the same four bytes may occur
    // earlier in a payload.
    auto end = archive.rfind(std::string_view("PK\x05\x06", 4));
    if (end == std::string_view::npos || end + 22 > archive.size())
        return records;
    auto count = get16(archive, end + 10);
    std::size_t at = get32(archive, end + 16);
    // Stops at the first record that does not fit or lacks its signature and returns those read so
    // far. ZIP64 fields are not followed, so escaped sizes appear as 0xFFFFFFFF.
    for (std::size_t i = 0; i < count && at + 46 <= archive.size() && get32(archive, at) == 0x02014b50; ++i) {
        CentralRecord record;
        record.offset = at;
        record.version_made_by = get16(archive, at + 4);
        record.flags = get16(archive, at + 8);
        record.method = get16(archive, at + 10);
        record.time = get16(archive, at + 12);
        record.date = get16(archive, at + 14);
        record.crc = get32(archive, at + 16);
        record.compressed_size = get32(archive, at + 20);
        record.size = get32(archive, at + 24);
        auto name_length = get16(archive, at + 28);
        auto extra_length = get16(archive, at + 30);
        auto comment_length = get16(archive, at + 32);
        record.external_attributes = get32(archive, at + 38);
        record.local_offset = get32(archive, at + 42);
        record.name = std::string(archive.substr(at + 46, name_length));
        records.push_back(std::move(record));
        at += 46u + name_length + extra_length + comment_length;
    }
    return records;
}

void ZipBytes::set_claimed_size(std::string& archive, std::size_t index, std::uint32_t size)
{
    auto records = central_directory(archive);
    // An index past the last record throws std::out_of_range before a byte is changed.
    auto const& record = records.at(index);
    set32(archive, record.offset + 24, size);
    set32(archive, record.local_offset + 22, size);
}

}
