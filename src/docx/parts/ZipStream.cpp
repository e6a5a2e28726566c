/*
 * Writes a ZIP archive as a stream: an entry's data goes out while its bytes arrive, and its
 * header is patched once sizes and checksum are known. An entry is opened, written and ended, or
 * its compressed bytes are copied from a source archive; `finish` then writes the central
 * directory from the list of entries kept meanwhile. The output behind the stream is a string or a
 * buffered file, and has to allow both appending and overwriting. `m_offset` counts the bytes
 * appended, so it is where the next header starts.
 */
#include "docx/parts/ZipStream.h"

#include "docx/parts/ArchiveWriter.h"
#include "docx/parts/ZipRecords.h"

#include "stdx/AtomicFile.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"
#include "stdx/Utf8.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::docx {

namespace {

// Time and date are fixed, so the clock does not enter the archive's bytes.
constexpr std::uint16_t entry_dos_time = 0;
// 1980-01-01, the earliest DOS date.
constexpr std::uint16_t entry_dos_date = (0 << 9) | (1 << 5) | 1;
constexpr std::uint32_t entry_unix_attributes = static_cast<std::uint32_t>(S_IFREG | 0644) << 16;
// Made by version 6.3 on Unix.
constexpr std::uint16_t version_made_by = (3 << 8) | 63;
constexpr int entry_deflate_level = 6;
using zip::central_header_size;
using zip::local_header_size;
using zip::method_deflated;
using zip::method_stored;
using zip::utf8_name_flag;
// The flags a copied entry keeps from its source: the deflate options and the patch bits.
constexpr std::uint16_t kept_source_flags = 0x0036;
// In a 32-bit field of a ZIP record this value means that the real one is in a ZIP64 record. Only
// plain records are written here, so sizes and offsets must stay below it.
constexpr std::uint64_t max_plain_size = 0xFFFFFFFFu;
// The 16-bit entry count has the same mark, so an archive gets one entry fewer than this, 65534 at
// most.
constexpr std::size_t max_entries = 0xFFFF;
// Deflate takes its input in pieces of this size and gives its output in pieces of this size.
constexpr std::size_t deflate_input_piece = 8192;
constexpr std::size_t deflate_output_piece = 64 * 1024;
constexpr std::size_t file_buffer_size = 256 * 1024;

void put16(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The casts to unsigned char matter where char is signed: 0x80 would otherwise widen to a negative
// number and set the high byte. The caller makes sure that `at` + 1 lies within `bytes`.
std::uint16_t get16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t get32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(get16(bytes, at)) | static_cast<std::uint32_t>(get16(bytes, at + 2)) << 16;
}

std::uint64_t get64(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint64_t>(get32(bytes, at)) | static_cast<std::uint64_t>(get32(bytes, at + 4)) << 32;
}

bool is_ascii(std::string_view name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Control characters other than tab and line ends make a name no reader agrees on.
bool has_control_character(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n'; });
}

stdx::Report failed_write(int error)
{
    return stdx::Report("could not write the ZIP archive", stdx::Report(std::strerror(error)));
}

}

stdx::ErrorOr<void> StringZipOutput::write(std::string_view bytes)
{
    m_bytes.append(bytes);
    return {};
}

// Replaces bytes in place, with as many as it takes out, so the length and all later offsets stay
// as they are.
stdx::ErrorOr<void> StringZipOutput::write_at(std::uint64_t offset, std::string_view bytes)
{
    if (offset + bytes.size() > m_bytes.size())
        return stdx::Report("could not write the ZIP archive: a header lies past its end");
    m_bytes.replace(offset, bytes.size(), bytes);
    return {};
}

FileZipOutput::FileZipOutput(int fd)
    : m_fd(fd)
{
    m_buffer.reserve(file_buffer_size);
}

// `m_base` is the descriptor's position where the archive begins, asked for on the first flush, so
// an archive can start in the middle of a file. A descriptor that cannot seek fails here, before a
// byte is written.
stdx::ErrorOr<void> FileZipOutput::flush()
{
    if (m_buffer.empty())
        return {};
    if (m_base < 0) {
        m_base = ::lseek(m_fd, 0, SEEK_CUR);
        if (m_base < 0)
            return failed_write(errno);
    }
    if (auto written = stdx::AtomicFile::write_all(m_fd, m_buffer); written.is_error())
        return stdx::Report("could not write the ZIP archive", written.release_error());
    m_flushed += m_buffer.size();
    m_buffer.clear();
    return {};
}

stdx::ErrorOr<void> FileZipOutput::write(std::string_view bytes)
{
    if (m_buffer.size() + bytes.size() > file_buffer_size)
        TRY(flush());
    // The buffer is empty by now: anything held plus a piece this large exceeds the limit and was
    // flushed above.
    if (bytes.size() >= file_buffer_size) {
        m_buffer.assign(bytes);
        return flush();
    }
    m_buffer.append(bytes);
    return {};
}

// Offsets count from the archive's start. Bytes still in the buffer are changed there; bytes
// already flushed are changed in the file. With 1000 bytes flushed, 30 bytes at 990 straddle the
// two, so the buffer is flushed and the whole piece goes to the file.
stdx::ErrorOr<void> FileZipOutput::write_at(std::uint64_t offset, std::string_view bytes)
{
    if (offset + bytes.size() > m_flushed + m_buffer.size())
        return stdx::Report("could not write the ZIP archive: a header lies past its end");
    // Headers are small; one that straddles the buffer's start goes out with the buffer.
    if (offset < m_flushed && offset + bytes.size() > m_flushed)
        TRY(flush());
    if (offset >= m_flushed) {
        m_buffer.replace(offset - m_flushed, bytes.size(), bytes);
        return {};
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite leaves the descriptor's position alone, so the next flush still appends at the
        // end. It may write less than asked, hence the loop.
        auto count = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(static_cast<std::uint64_t>(m_base) + offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return failed_write(count < 0 ? errno : EIO);
        done += static_cast<std::size_t>(count);
    }
    return {};
}

stdx::ErrorOr<void> FileZipOutput::finish()
{
    return flush();
}

// The deflate state and its output buffer, kept for the stream's whole life so that entries after
// the first need only a reset. `rewrite_stored` borrows `out` while no deflating is under way.
struct ZipStream::Deflater {
    z_stream stream {};
    bool ready { false };
    std::string out = std::string(deflate_output_piece, '\0');

    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
};

// What a copy needs of a source archive's central directory that the archive does not keep:
// each entry's flags, internal attributes and local header, in central-directory order.
struct ZipStream::SourceIndex {
    struct Record {
        std::string_view name;
        std::uint16_t flags { 0 };
        std::uint16_t internal_attributes { 0 };
        std::uint64_t local_offset { 0 };
    };
    std::shared_ptr<std::string const> bytes;
    std::vector<Record> records;
    // False when the directory could not be read the way it was opened: copies of it are
    // inflated and deflated again.
    bool usable { false };

    // Finds the end record, then walks the central directory. Each early return leaves `usable`
    // false, perhaps with some records filled, so `usable` has to be looked at before `records`.
    void read()
    {
        std::string_view const data = *bytes;
        if (data.size() < 22)
            return;
        // The end record takes 22 bytes and may be followed by a comment of up to 65535, so the
        // search goes back from the end that far: in 100000 bytes from 99978 down to 34443.
        std::size_t const lowest = data.size() > 22 + 0xFFFF ? data.size() - 22 - 0xFFFF : 0;
        std::size_t at = data.size() - 22;
        while (data.compare(at, 4, "PK\x05\x06", 4) != 0) {
            if (at == lowest)
                return;
            --at;
        }
        std::uint64_t count = get16(data, at + 10);
        std::uint64_t directory = get32(data, at + 16);
        // A full count or offset field points to ZIP64: a 20-byte locator just before the end
        // record gives the position of the ZIP64 end record, which holds both as 64-bit values.
        if ((count == 0xFFFF || directory == 0xFFFFFFFFu) && at >= 20 && data.compare(at - 20, 4, "PK\x06\x07", 4) == 0) {
            std::uint64_t const record = get64(data, at - 20 + 8);
            if (record > data.size() || data.size() - record < 56 || data.compare(record, 4, "PK\x06\x06", 4) != 0)
                return;
            count = get64(data, record + 32);
            directory = get64(data, record + 48);
        }
        // Each record takes at least 46 bytes, so a larger count cannot be true and would make
        // `reserve` ask for far too much memory.
        if (count > data.size() / central_header_size)
            return;
        records.reserve(count);
        std::uint64_t position = directory;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (position > data.size() || data.size() - position < central_header_size || data.compare(position, 4, "PK\x01\x02", 4) != 0)
                return;
            std::size_t const name_length = get16(data, position + 28);
            std::size_t const extra_length = get16(data, position + 30);
            std::size_t const comment_length = get16(data, position + 32);
            std::uint64_t const end = position + central_header_size + name_length + extra_length + comment_length;
            if (end > data.size())
                return;
            Record entry;
            entry.flags = get16(data, position + 8);
            entry.internal_attributes = get16(data, position + 36);
            entry.local_offset = get32(data, position + 42);
            entry.name = data.substr(position + central_header_size, name_length);
            if (entry.local_offset == 0xFFFFFFFFu) {
                // The offset comes after whichever sizes are marked as in the extra field.
                std::size_t field = position + central_header_size + name_length;
                std::size_t const fields_end = field + extra_length;
                bool found = false;
                while (!found && field + 4 <= fields_end) {
                    std::uint16_t const id = get16(data, field);
                    std::size_t const length = get16(data, field + 2);
                    if (field + 4 + length > fields_end)
                        return;
                    if (id == 1) {
                        // Only fields whose 32-bit value is full are present, in the order size,
                        // compressed size, offset. With both sizes marked the offset is 16 bytes
                        // in, with one 8, with none at the start.
                        std::size_t skip = (get32(data, position + 24) == 0xFFFFFFFFu ? 8 : 0) + (get32(data, position + 20) == 0xFFFFFFFFu ? 8 : 0);
                        if (skip + 8 > length)
                            return;
                        entry.local_offset = get64(data, field + 4 + skip);
                        found = true;
                    }
                    field += 4 + length;
                }
                if (!found)
                    return;
            }
            records.push_back(entry);
            position = end;
        }
        usable = true;
    }
};

ZipStream::ZipStream(ZipOutput& output)
    : m_output(output)
    , m_deflater(std::make_unique<Deflater>())
{
}

ZipStream::~ZipStream() = default;

bool ZipStream::contains(std::string_view name) const
{
    return m_names.contains(std::string(name));
}

stdx::ErrorOr<void> ZipStream::check_new_name(std::string_view name) const
{
    if (m_finished || m_in_entry)
        return stdx::Report("could not add entry " + stdx::quoted(name) + (m_finished ? ": the archive is finished" : ": another entry is being written"));
    if (!Archive::is_safe_name(name) || name.size() > 0xFFFF || !stdx::is_valid_utf8(name) || has_control_character(name))
        return stdx::Report(stdx::concat({ "refused entry name ", stdx::quoted(name), ": it is empty, absolute, too long or not UTF-8, or holds \"..\", a backslash, a NUL or a control character" }));
    if (m_names.contains(std::string(name)))
        return stdx::Report("could not add entry " + stdx::quoted(name) + ": an entry of that name was written already");
    if (m_entries.size() >= max_entries - 1)
        return stdx::Report("could not add entry " + stdx::quoted(name) + ": the archive holds too many entries");
    return {};
}

// Every appended byte has to pass here, or `m_offset` and with it the offsets in the directory
// would be wrong. Patches go to `write_at` and leave the count alone.
stdx::ErrorOr<void> ZipStream::emit(std::string_view bytes)
{
    TRY(m_output.write(bytes));
    m_offset += bytes.size();
    return {};
}

// The 24 bytes that local and central records have in common. The local header adds 4 of signature
// and 2 of extra length to make its 30.
void ZipStream::put_entry_fields(std::string& out, Central const& entry)
{
    put16(out, entry.version_needed);
    put16(out, entry.flags);
    put16(out, entry.method);
    put16(out, entry_dos_time);
    put16(out, entry_dos_date);
    put32(out, entry.crc);
    put32(out, static_cast<std::uint32_t>(entry.compressed_size));
    put32(out, static_cast<std::uint32_t>(entry.size));
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
}

// Used twice for an entry opened by `begin_entry`. At the opening the offset equals `m_offset`,
// and header and name are appended; at the end `m_offset` has moved on and the header alone is
// overwritten, its length being unchanged.
stdx::ErrorOr<void> ZipStream::write_local_header(Central const& entry)
{
    std::string header;
    header.reserve(local_header_size);
    put32(header, 0x04034b50);
    put_entry_fields(header, entry);
    put16(header, 0);
    if (entry.offset == m_offset) {
        TRY(emit(header));
        return emit(entry.name);
    }
    return m_output.write_at(entry.offset, header);
}

stdx::ErrorOr<void> ZipStream::begin_entry(std::string_view name)
{
    TRY(check_new_name(name));
    if (m_offset >= max_plain_size)
        return stdx::Report("could not add entry " + stdx::quoted(name) + ": the archive is too large");
    auto& deflater = *m_deflater;
    // The negative window size asks zlib for raw deflate data, without its own header and
    // checksum, as ZIP entries hold it.
    int const started = deflater.ready ? deflateReset(&deflater.stream) : deflateInit2(&deflater.stream, entry_deflate_level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
    if (started != Z_OK)
        return stdx::Report("could not add entry " + stdx::quoted(name) + ": deflate could not start");
    deflater.ready = true;
    Central entry;
    entry.name = std::string(name);
    entry.flags = is_ascii(name) ? 0 : utf8_name_flag;
    entry.offset = m_offset;
    entry.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    // Sizes and checksum are not final yet; `end_entry` writes the header again with the real
    // ones. The entry joins the list only once this header is out.
    TRY(write_local_header(entry));
    m_entries.push_back(std::move(entry));
    m_names.emplace(name);
    m_in_entry = true;
    m_deflated.clear();
    m_keeping_deflated = true;
    return {};
}

// Feeds the deflater and emits what it yields. While `m_keeping_deflated` is set, a copy of the
// output is held in `m_deflated`, which `rewrite_stored` needs to turn the entry into a stored one
// without asking the caller for the bytes again.
stdx::ErrorOr<void> ZipStream::deflate_into(std::string_view bytes, bool finish)
{
    auto& deflater = *m_deflater;
    auto& stream = deflater.stream;
    auto run = [&](int flush) -> stdx::ErrorOr<int> {
        stream.next_out = reinterpret_cast<Bytef*>(deflater.out.data());
        stream.avail_out = static_cast<uInt>(deflater.out.size());
        int const result = deflate(&stream, flush);
        // Only a stream error counts as failure. zlib also gives Z_BUF_ERROR when a call could
        // make no progress, which the loops below can bring about when output filled the buffer
        // exactly.
        if (result == Z_STREAM_ERROR)
            return stdx::Report("could not deflate entry " + stdx::quoted(m_entries.back().name));
        std::size_t const produced = deflater.out.size() - stream.avail_out;
        if (produced > 0) {
            TRY(emit(std::string_view(deflater.out.data(), produced)));
            auto& entry = m_entries.back();
            entry.compressed_size += produced;
            if (m_keeping_deflated) {
                // Past this many deflated bytes the entry is stored deflated whatever its size.
                Archive::Limits const defaults;
                auto const most = defaults.max_ratio == 0 ? 0 : defaults.max_entry_size / defaults.max_ratio;
                if (defaults.max_ratio != 0 && entry.compressed_size <= most) {
                    // Grown to the most it can hold at the most, never past it by doubling.
                    if (m_deflated.size() + produced > m_deflated.capacity())
                        m_deflated.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(most, std::max(2 * m_deflated.capacity(), m_deflated.size() + produced))));
                    m_deflated.append(deflater.out.data(), produced);
                } else {
                    // Once dropped, the copy stays dropped for this entry, since a copy with a gap
                    // could not be inflated.
                    m_keeping_deflated = false;
                    std::string().swap(m_deflated);
                }
            }
        }
        return result;
    };
    while (!bytes.empty()) {
        auto const piece = bytes.substr(0, deflate_input_piece);
        bytes.remove_prefix(piece.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = static_cast<uInt>(piece.size());
        // A full output buffer may mean that more is pending inside zlib, so the loop goes on even
        // after the input is used up.
        do {
            TRY(run(Z_NO_FLUSH));
        } while (stream.avail_in > 0 || stream.avail_out == 0);
    }
    if (finish) {
        stream.next_in = nullptr;
        stream.avail_in = 0;
        while (TRY(run(Z_FINISH)) != Z_STREAM_END) { }
    }
    return {};
}

stdx::ErrorOr<void> ZipStream::write(std::string_view bytes)
{
    if (!m_in_entry)
        return stdx::Report("could not write to the ZIP archive: no entry is open");
    auto& entry = m_entries.back();
    // Checksum and size cover the plain bytes, so they are taken before deflating;
    // `compressed_size` grows in `deflate_into`.
    entry.crc = static_cast<std::uint32_t>(crc32_z(entry.crc, reinterpret_cast<Bytef const*>(bytes.data()), bytes.size()));
    entry.size += bytes.size();
    if (entry.size >= max_plain_size)
        return stdx::Report("could not add entry " + stdx::quoted(entry.name) + ": it is too large for the archive");
    return deflate_into(bytes, false);
}

stdx::ErrorOr<void> ZipStream::end_entry()
{
    if (!m_in_entry)
        return stdx::Report("could not write to the ZIP archive: no entry is open");
    // The deflater has to be drained first: until then `compressed_size` and the kept copy lack
    // the tail.
    TRY(deflate_into({}, true));
    m_in_entry = false;
    auto const& entry = m_entries.back();
    if (entry.compressed_size >= max_plain_size)
        return stdx::Report("could not add entry " + stdx::quoted(entry.name) + ": it is too large for the archive");
    if (m_keeping_deflated && ArchiveWriter::stores_instead(entry.size, entry.compressed_size))
        TRY(rewrite_stored());
    m_keeping_deflated = false;
    std::string().swap(m_deflated);
    // `entry` refers to the element that `rewrite_stored` may have changed, so the header shows
    // the final method and sizes.
    return write_local_header(entry);
}

// Turns the deflated entry just ended into a stored one, in place. With 100 deflated bytes that
// inflate to 300, the first 100 go over the old ones by `write_at` and the other 200 are appended
// by `emit`, which moves `m_offset` on. The input comes from the copy in memory, as the output is
// being overwritten.
stdx::ErrorOr<void> ZipStream::rewrite_stored()
{
    auto& entry = m_entries.back();
    std::uint64_t const start = entry.offset + local_header_size + entry.name.size();
    std::uint64_t const deflated_end = start + entry.compressed_size;
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return stdx::Report("could not store entry " + stdx::quoted(entry.name) + ": inflate could not start");
    auto& out = m_deflater->out;
    stream.next_in = reinterpret_cast<Bytef*>(m_deflated.data());
    stream.avail_in = static_cast<uInt>(m_deflated.size());
    std::uint64_t at = start;
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    // Errors are collected rather than returned, so that inflateEnd runs on each way out of the
    // loop.
    stdx::ErrorOr<void> written;
    int result = Z_OK;
    while (result != Z_STREAM_END && !written.is_error()) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        std::string_view piece(out.data(), out.size() - stream.avail_out);
        if (result != Z_OK && result != Z_STREAM_END) {
            written = stdx::Report("could not store entry " + stdx::quoted(entry.name) + ": its deflated bytes do not inflate");
            break;
        }
        crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<Bytef const*>(piece.data()), piece.size()));
        // The stored bytes go over the deflated ones first, then past them.
        if (at < deflated_end) {
            auto const over = piece.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), deflated_end - at)));
            written = m_output.write_at(at, over);
            at += over.size();
            piece.remove_prefix(over.size());
        }
        if (!written.is_error() && !piece.empty()) {
            written = emit(piece);
            at += piece.size();
        }
    }
    inflateEnd(&stream);
    TRY(std::move(written));
    if (at - start != entry.size || crc != entry.crc)
        return stdx::Report("could not store entry " + stdx::quoted(entry.name) + ": its deflated bytes inflate to others");
    entry.method = method_stored;
    entry.version_needed = 10;
    entry.compressed_size = entry.size;
    return {};
}

stdx::ErrorOr<void> ZipStream::add(std::string_view name, std::string_view bytes)
{
    TRY(begin_entry(name));
    TRY(write(bytes));
    return end_entry();
}

// One index per source, found again by the identity of its shared bytes, not by their content.
// Holding the pointer keeps that address from being used for another archive meanwhile.
stdx::ErrorOr<ZipStream::SourceIndex const*> ZipStream::index_of(Archive const& source)
{
    for (auto const& index : m_sources) {
        if (index->bytes == source.bytes())
            return index.get();
    }
    auto index = std::make_unique<SourceIndex>();
    index->bytes = source.bytes();
    index->read();
    m_sources.push_back(std::move(index));
    return m_sources.back().get();
}

// Copies an entry's compressed bytes as they are, or falls back to inflating and deflating where
// they cannot be located or would be refused. The entry is read through once before anything is
// written, so an error found in it leaves the output untouched.
stdx::ErrorOr<void> ZipStream::copy_from(Archive const& source, std::string_view name)
{
    TRY(check_new_name(name));
    auto const* entry = source.find(name);
    if (!entry)
        return stdx::Report("could not copy entry " + stdx::quoted(name) + ": the source archive has none");
    TRY(source.check_inflatable(*entry));
    // A damaged or oversized entry is refused here rather than copied into the new archive.
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    TRY(source.read_into(name, [&](std::string_view bytes) -> stdx::ErrorOr<void> {
        crc = static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<Bytef const*>(bytes.data()), bytes.size()));
        return {};
    }));

    auto const* index = TRY(index_of(source));
    std::string_view const data = *index->bytes;
    SourceIndex::Record const* record = nullptr;
    std::uint64_t data_offset = 0;
    auto const position = source.index_of(*entry);
    if (index->usable && position < index->records.size() && index->records[position].name == entry->name) {
        record = &index->records[position];
        auto const at = record->local_offset;
        if (at <= data.size() && data.size() - at >= local_header_size && data.compare(at, 4, "PK\x03\x04", 4) == 0) {
            // The name and extra lengths come from the local header, since its extra field may
            // differ from the directory's. With the header at 1000, a name of 8 and an extra of 4,
            // the data starts at 1042.
            data_offset = at + local_header_size + get16(data, at + 26) + get16(data, at + 28);
            if (data_offset > data.size() || data.size() - data_offset < entry->compressed_size)
                record = nullptr;
        } else {
            record = nullptr;
        }
    }
    bool const raw = record && (entry->method == Archive::Method::Deflate || entry->method == Archive::Method::Stored);
    bool const refused = entry->method == Archive::Method::Deflate && Archive::Limits {}.exceeds_ratio(entry->size, entry->compressed_size);
    if (!raw || refused) {
        // Its stored bytes cannot be found as its directory claims, or copied they would be
        // refused on reading: the entry as read goes in deflated again.
        TRY(begin_entry(name));
        TRY(source.read_into(name, [&](std::string_view bytes) { return write(bytes); }));
        return end_entry();
    }
    if (entry->size >= max_plain_size || entry->compressed_size >= max_plain_size || m_offset >= max_plain_size)
        return stdx::Report("could not copy entry " + stdx::quoted(entry->name) + ": it is too large for the archive");

    Central copy;
    copy.name = entry->name;
    bool const stored = entry->method == Archive::Method::Stored;
    copy.method = stored ? method_stored : method_deflated;
    // Bit 3, which announces sizes after the data, is dropped because the new local header holds
    // them. The UTF-8 flag is worked out from the name as for new entries.
    copy.flags = static_cast<std::uint16_t>((record->flags & kept_source_flags) | (is_ascii(name) ? 0 : utf8_name_flag));
    // Plain stored data needs version 1.0 of the format; deflate and folder names, which end in a
    // slash, need 2.0.
    copy.version_needed = stored && (name.empty() || name.back() != '/') ? 10 : 20;
    copy.internal_attributes = record->internal_attributes & 1;
    // A stored entry's checksum is of its bytes as read; a deflated one keeps the directory's.
    copy.crc = stored ? crc : entry->crc;
    copy.size = entry->size;
    copy.compressed_size = entry->compressed_size;
    copy.offset = m_offset;
    // The fields are all known already, so this header is final and is not patched later.
    TRY(write_local_header(copy));
    std::string_view payload = data.substr(data_offset, entry->compressed_size);
    while (!payload.empty()) {
        auto const piece = payload.substr(0, deflate_output_piece);
        TRY(emit(piece));
        payload.remove_prefix(piece.size());
    }
    m_entries.push_back(std::move(copy));
    m_names.emplace(name);
    return {};
}

stdx::ErrorOr<void> ZipStream::finish()
{
    if (m_finished)
        return stdx::Report("could not write the ZIP archive: it was finished already");
    if (m_in_entry)
        return stdx::Report("could not write the ZIP archive: an entry is still being written");
    // Set before the first write, so after an error neither a second `finish` nor a new entry is
    // accepted.
    m_finished = true;
    std::uint64_t const directory = m_offset;
    std::string record;
    for (auto const& entry : m_entries) {
        record.clear();
        put32(record, 0x02014b50);
        put16(record, version_made_by);
        put_entry_fields(record, entry);
        put16(record, 0);
        put16(record, 0);
        put16(record, 0);
        put16(record, entry.internal_attributes);
        put32(record, entry_unix_attributes);
        put32(record, static_cast<std::uint32_t>(entry.offset));
        record += entry.name;
        TRY(emit(record));
    }
    std::uint64_t const size = m_offset - directory;
    if (directory >= max_plain_size || size >= max_plain_size)
        return stdx::Report("could not write the ZIP archive: it is too large");
    record.clear();
    put32(record, 0x06054b50);
    // Two 16-bit disk numbers in one, both zero for an archive in one piece.
    put32(record, 0);
    put16(record, static_cast<std::uint16_t>(m_entries.size()));
    put16(record, static_cast<std::uint16_t>(m_entries.size()));
    put32(record, static_cast<std::uint32_t>(size));
    put32(record, static_cast<std::uint32_t>(directory));
    put16(record, 0);
    TRY(emit(record));
    return m_output.finish();
}

}
