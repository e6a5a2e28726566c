/*
 * Builds a ZIP archive in memory through libzip, from new bytes or from entries of an open
 * Archive. Adding only registers a source with libzip; the data is read when `finish` closes the
 * archive, so the buffers and source handles in the state must last until then. Both ways of
 * adding end in `settle`, which fixes the entry's date, mode and method and records its name.
 * `finish` closes the archive, frees the sources and reads the result back, and after it nothing
 * more can be added.
 */
#include "docx/parts/ArchiveWriter.h"

#include "stdx/AtomicFile.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"
#include "stdx/Utf8.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quarvel::docx {

namespace {

// 1980-01-01 00:00:00, the earliest DOS date and time.
constexpr zip_uint16_t fixed_dos_time = 0;
// Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0, so 0, 1 and 1 give 33.
constexpr zip_uint16_t fixed_dos_date = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint32_t unix_file_attributes = static_cast<zip_uint32_t>(S_IFREG | 0644) << 16;
// Shared by the trial in `deflates_too_far` and by `settle`; if they differed, the trial would
// measure another size than the one written.
constexpr zip_uint32_t deflate_level = 6;
constexpr std::size_t max_name_length = 0xFFFF;

// The end-of-central-directory record of an archive without entries.
constexpr char empty_archive[22] = { 'P', 'K', 5, 6 };

// Whether `bytes`, deflated as libzip deflates them, would be written stored instead. Deflate
// stops as soon as its output is too large for that.
stdx::ErrorOr<bool> deflates_too_far(std::string_view bytes)
{
    // Zero is the best possible compression: if even that would not be stored, as for sizes up to
    // 1 MiB by default, no trial is needed.
    if (!ArchiveWriter::stores_instead(bytes.size(), 0))
        return false;
    z_stream stream {};
    if (deflateInit2(&stream, static_cast<int>(deflate_level), Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return stdx::Report("deflate could not start");
    std::string out(64 * 1024, '\0');
    std::uint64_t compressed = 0;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    int result = Z_OK;
    std::size_t left = bytes.size();
    // For 10000000 bytes the ratio of 1000 is met once 10000 bytes have come out, so ordinary data
    // ends the loop early. Whatever `compressed` would gain later could not turn the answer back.
    while (result != Z_STREAM_END && ArchiveWriter::stores_instead(bytes.size(), compressed)) {
        auto const piece = std::min<std::size_t>(left, 1u << 20);
        stream.avail_in = static_cast<uInt>(piece);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        // The last piece asks for the finish, and keeps asking on later rounds when the output
        // buffer filled up, since `left` then stays at or below one piece. zlib moves `next_in`
        // itself.
        result = deflate(&stream, piece == left ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            break;
        left -= piece - stream.avail_in;
        compressed += out.size() - stream.avail_out;
    }
    deflateEnd(&stream);
    if (result == Z_STREAM_ERROR)
        return stdx::Report("deflate failed");
    return ArchiveWriter::stores_instead(bytes.size(), compressed);
}

}

bool ArchiveWriter::stores_instead(std::uint64_t size, std::uint64_t compressed)
{
    // The default limits are used whatever limits a source archive has. 3000000 bytes deflated to
    // 2999 are stored, to 3000 they are not. Above `max_entry_size` storing would not help,
    // because the size alone is refused.
    Archive::Limits const defaults;
    return size <= defaults.max_entry_size && defaults.exceeds_ratio(size, compressed);
}

struct ArchiveWriter::State {
    zip_t* zip { nullptr };
    // Where the archive is written; kept alive across zip_close() so its bytes can be read.
    zip_source_t* target { nullptr };
    // Entry data stays put until the archive is closed: libzip reads it then.
    std::deque<std::string> buffers;
    // Handles over the bytes of source archives that copied entries read from at close.
    struct SourceHandle {
        std::shared_ptr<std::string const> bytes;
        zip_t* zip;
    };
    std::vector<SourceHandle> source_handles;
    // Names whose entries were fully added; they outlast `finish`, so `contains` and `entry_count`
    // still answer afterwards.
    std::unordered_set<std::string> names;

    ~State()
    {
        // The archive goes first: it reads from the source handles.
        if (zip)
            zip_discard(zip);
        // The writer's own reference, taken in `create`; discarding the archive released only the
        // other.
        if (target)
            zip_source_free(target);
        close_sources();
    }

    // Must run only once the archive is closed or discarded, since copied entries read through
    // these handles until then.
    void close_sources()
    {
        for (auto const& source : source_handles)
            zip_discard(source.zip);
        source_handles.clear();
    }

    // Reads libzip's last error from `zip`, so call it before another libzip call can replace the
    // error and before `zip` is cleared.
    stdx::Report error(std::string message) const
    {
        return stdx::Report(std::move(message), stdx::Report(zip_strerror(zip)));
    }

    // The handle copies from `source` read through, opened once per writer over its bytes (the
    // source archive keeps them alive).
    stdx::ErrorOr<::zip*> source_handle(Archive const& source)
    {
        auto const& bytes = source.bytes();
        for (auto const& handle : source_handles) {
            // Compares the pointers, not the contents: copies of one Archive share a handle, while
            // the same file loaded twice gets two.
            if (handle.bytes == bytes)
                return handle.zip;
        }
        zip_error_t failure;
        zip_error_init(&failure);
        zip_t* opened = nullptr;
        if (zip_source_t* data = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &failure)) {
            // On success the handle owns `data`; on failure it is still ours to free.
            opened = zip_open_from_source(data, ZIP_RDONLY, &failure);
            if (!opened)
                zip_source_free(data);
        }
        if (!opened) {
            stdx::Report report("could not read the source archive again", stdx::Report(zip_error_strerror(&failure)));
            zip_error_fini(&failure);
            return report;
        }
        zip_error_fini(&failure);
        source_handles.push_back({ bytes, opened });
        return opened;
    }

    // Gives the entry at `index` its fixed date, attributes and method; drops it on failure.
    stdx::ErrorOr<void> settle(zip_int64_t index, std::string_view name, zip_int32_t method)
    {
        auto const at = static_cast<zip_uint64_t>(index);
        zip_uint32_t level = method == ZIP_CM_DEFLATE ? deflate_level : 0;
        // By now libzip owns the entry's source, so a failure is undone with `zip_delete`. The
        // name is recorded last: a dropped entry leaves it free to use again.
        if (zip_set_file_compression(zip, at, method, level) != 0
            || zip_file_set_dostime(zip, at, fixed_dos_time, fixed_dos_date, 0) != 0
            || zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, unix_file_attributes) != 0) {
            auto report = error("could not add entry " + stdx::quoted(name));
            zip_delete(zip, at);
            return report;
        }
        names.emplace(name);
        return {};
    }
};

ArchiveWriter::ArchiveWriter(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

ArchiveWriter::ArchiveWriter(ArchiveWriter&&) noexcept = default;
ArchiveWriter& ArchiveWriter::operator=(ArchiveWriter&&) noexcept = default;
ArchiveWriter::~ArchiveWriter() = default;

stdx::ErrorOr<ArchiveWriter> ArchiveWriter::create()
{
    auto state = std::make_unique<State>();
    zip_error_t error;
    zip_error_init(&error);
    state->target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (state->target) {
        // Opening takes over one reference and the archive drops it on closing; this second one
        // lets `finish` read the written bytes.
        zip_source_keep(state->target);
        state->zip = zip_open_from_source(state->target, ZIP_TRUNCATE, &error);
        if (!state->zip)
            zip_source_free(state->target); // Drops the reference zip_open_from_source() did not take.
    }
    if (!state->zip) {
        stdx::Report report("could not start a ZIP archive", stdx::Report(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return report;
    }
    zip_error_fini(&error);
    return ArchiveWriter(std::move(state));
}

bool ArchiveWriter::contains(std::string_view name) const
{
    return m_state && m_state->names.contains(std::string(name));
}

std::size_t ArchiveWriter::entry_count() const
{
    return m_state ? m_state->names.size() : 0;
}

stdx::ErrorOr<void> ArchiveWriter::check_new_name(std::string_view name) const
{
    // `m_state` is null after a move and `zip` after `finish`.
    if (!m_state || !m_state->zip)
        return stdx::Report("could not add entry " + stdx::quoted(name) + ": the archive is finished");
    if (!Archive::is_safe_name(name) || name.size() > max_name_length || !stdx::is_valid_utf8(name))
        return stdx::Report(stdx::concat({ "refused entry name ", stdx::quoted(name), ": it is empty, absolute, too long or not UTF-8, or holds \"..\", a backslash or a NUL" }));
    if (m_state->names.contains(std::string(name)))
        return stdx::Report("could not add entry " + stdx::quoted(name) + ": an entry of that name was written already");
    return {};
}

stdx::ErrorOr<void> ArchiveWriter::add(std::string_view name, std::string bytes, Compression compression)
{
    TRY(check_new_name(name));
    if (compression == Compression::Deflate) {
        auto too_far = deflates_too_far(bytes);
        if (too_far.is_error())
            return stdx::Report("could not add entry " + stdx::quoted(name), too_far.release_error());
        if (*too_far)
            compression = Compression::Stored;
    }
    auto& state = *m_state;
    // A deque keeps its strings in place as it grows, and the 0 below tells libzip not to free the
    // memory: the source points straight into this string.
    auto& data = state.buffers.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(state.zip, data.data(), data.size(), 0);
    if (!source) {
        state.buffers.pop_back();
        return state.error("could not add entry " + stdx::quoted(name));
    }
    // The name may be a view without a final NUL, which libzip needs; `check_new_name` has ruled
    // out a NUL inside it.
    std::string const name_text(name);
    auto index = zip_file_add(state.zip, name_text.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        state.buffers.pop_back();
        return state.error("could not add entry " + stdx::quoted(name_text));
    }
    return state.settle(index, name, compression == Compression::Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE);
}

stdx::ErrorOr<void> ArchiveWriter::copy_from(Archive const& source, std::string_view name)
{
    TRY(check_new_name(name));
    auto const* entry = TRY(source.readable_entry(name));
    if (entry->method == Archive::Method::Deflate && Archive::Limits {}.exceeds_ratio(entry->size, entry->compressed_size)) {
        // Copied as it is, the entry would be refused on reading: it goes in as read.
        auto bytes = TRY(source.read(name));
        return add(name, std::move(bytes));
    }
    // A damaged or oversized entry is refused here rather than copied into the new archive.
    TRY(source.inflate(*entry, [](std::string_view) -> stdx::ErrorOr<void> { return {}; }));

    auto& state = *m_state;
    // libzip is asked by position, not by name, so with repeated names it copies the same entry
    // `find` chose. That holds only if both list the directory alike, which the name and count
    // check below looks at.
    auto const position = source.index_of(*entry);
    ::zip* source_zip = TRY(state.source_handle(source));
    // Where libzip reads the directory otherwise than the archive did, the entry as read goes in
    // deflated again.
    char const* libzip_name = zip_get_name(source_zip, position, ZIP_FL_ENC_RAW);
    if (!libzip_name || std::string_view(libzip_name) != entry->name || zip_get_num_entries(source_zip, 0) != static_cast<zip_int64_t>(source.entries().size())) {
        auto bytes = TRY(source.read(name));
        return add(name, std::move(bytes), Compression::Deflate);
    }
    // The whole entry with no flags: libzip hands over the compressed bytes as they are.
    zip_source_t* data = zip_source_zip(state.zip, source_zip, position, 0, 0, -1);
    if (!data)
        return state.error("could not copy entry " + stdx::quoted(entry->name));
    std::string const entry_name(entry->name);
    auto index = zip_file_add(state.zip, entry_name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        return state.error("could not copy entry " + stdx::quoted(entry->name));
    }
    return state.settle(index, name, entry->method == Archive::Method::Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE);
}

stdx::ErrorOr<std::string> ArchiveWriter::finish()
{
    if (!m_state || !m_state->zip)
        return stdx::Report("could not write the ZIP archive: it was finished already");
    auto& state = *m_state;
    // libzip writes no file for an archive without entries, so the fixed record is returned. Its
    // length is passed because it contains zero bytes.
    if (state.names.empty()) {
        zip_discard(std::exchange(state.zip, nullptr));
        return std::string(empty_archive, sizeof(empty_archive));
    }
    // A failed close leaves the handle open, so it must be discarded; a successful one frees it,
    // and `zip` is cleared so the destructor does not touch it again.
    if (zip_close(state.zip) != 0) {
        auto report = state.error("could not write the ZIP archive");
        zip_discard(std::exchange(state.zip, nullptr));
        return report;
    }
    state.zip = nullptr;
    state.close_sources();
    state.buffers.clear();

    if (zip_source_open(state.target) != 0)
        return stdx::Report("could not read the written ZIP archive", stdx::Report(zip_error_strerror(zip_source_error(state.target))));
    std::string out;
    char chunk[64 * 1024];
    stdx::ErrorOr<std::string> result = std::string();
    while (true) {
        auto count = zip_source_read(state.target, chunk, sizeof(chunk));
        if (count < 0) {
            result = stdx::Report("could not read the written ZIP archive", stdx::Report(zip_error_strerror(zip_source_error(state.target))));
            break;
        }
        if (count == 0) {
            result = std::move(out);
            break;
        }
        out.append(chunk, static_cast<std::size_t>(count));
    }
    zip_source_close(state.target);
    zip_source_free(std::exchange(state.target, nullptr));
    return result;
}

stdx::ErrorOr<void> ArchiveWriter::finish_into(int fd)
{
    // The archive is complete in memory before the first write, so a failure in `finish` leaves
    // `fd` untouched.
    auto bytes = TRY(finish());
    if (auto written = stdx::AtomicFile::write_all(fd, bytes); written.is_error())
        return stdx::Report("could not write the ZIP archive", written.release_error());
    return {};
}

}
