#include "document/Recovery.h"

#include "platform/PrivateFiles.h"
#include "stdx/AtomicFile.h"
#include "stdx/Concat.h"
#include "stdx/Hex.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"
#include "stdx/SipHash.h"
#include "stdx/StrictJson.h"
#include "translations/CurrentLocale.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::document {

namespace {

constexpr std::string_view index_name = "index.json";
constexpr std::string_view run_prefix = "run-";
constexpr std::string_view making_prefix = "making-run-";
// An index lists a few documents; a copy is a document's package.
constexpr size_t max_index_size = 1 << 20;
constexpr size_t max_copy_size = size_t(1) << 31;

// `key` names what could not be done to `path`.
stdx::Report failed_call(std::string_view key, std::string_view path, int error)
{
    return stdx::Report(translations::file_text(key, path, std::strerror(error)));
}

std::string hash_of(std::string_view bytes)
{
    return stdx::hex_u64(stdx::siphash13_length_prefixed(bytes));
}

bool is_hex16(std::string_view text)
{
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_run_name(std::string_view name)
{
    return name.starts_with(run_prefix) && is_hex16(name.substr(run_prefix.size()));
}

uint64_t random_number()
{
    static thread_local std::mt19937_64 engine { std::random_device {}() };
    return engine();
}

// Writes a file of the run's folder whole or not at all, as a private file.
stdx::ErrorOr<void> write_private(std::string const& path, stdx::AtomicFile::Writer const& write)
{
    stdx::AtomicFile::Options options;
    options.place = stdx::AtomicFile::TemporaryPlace::TargetFolder;
    options.mode = 0600;
    return stdx::AtomicFile::write(path, write, options);
}

stdx::ErrorOr<void> write_private(std::string const& path, std::string_view bytes)
{
    return write_private(path, [&](int fd) { return stdx::AtomicFile::write_all(fd, bytes); });
}

// The size and hash of a copy as its file holds it, read back in pieces: `hash_of` its bytes.
stdx::ErrorOr<void> measure_written(int fd, std::string const& path, RecoveryEntry& entry)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failed_call("errors.files.cannot_read", path, errno);
    uint64_t const size = static_cast<uint64_t>(info.st_size);
    stdx::SipHasher hasher;
    hasher.update_u64_le(size);
    std::string piece(64 * 1024, '\0');
    uint64_t at = 0;
    while (at < size) {
        auto count = ::pread(fd, piece.data(), std::min<uint64_t>(piece.size(), size - at), static_cast<off_t>(at));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failed_call("errors.files.cannot_read", path, errno);
        if (count == 0)
            return stdx::Report(translations::file_text("errors.files.ended_early", path));
        hasher.update(std::string_view(piece.data(), static_cast<size_t>(count)));
        at += static_cast<uint64_t>(count);
    }
    entry.size = size;
    entry.hash = stdx::hex_u64(hasher.finish());
    return {};
}

// A folder of ours the user may read: a real folder (no link) whose mode lets its owner in. A
// folder whose mode shuts everyone out counts as unreadable even for a user whom permissions
// do not bind.
std::optional<stdx::Report> unreadable_folder(std::string const& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return failed_call("errors.files.cannot_read", path, errno);
    if (!S_ISDIR(info.st_mode))
        return stdx::Report(translations::file_text("errors.files.not_a_folder", path));
    if ((info.st_mode & (S_IRUSR | S_IXUSR)) != (S_IRUSR | S_IXUSR))
        return stdx::Report(translations::file_text("errors.files.mode_shuts_owner_out", path));
    return std::nullopt;
}

// Opens and locks a run's folder without waiting; nothing (and no error) while a live run
// holds it.
stdx::ErrorOr<std::optional<int>> lock_folder(std::string const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return failed_call("errors.files.cannot_read", path, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int const error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return std::optional<int>();
        return failed_call("errors.files.cannot_lock", path, error);
    }
    return std::optional<int>(fd);
}

// Removes what a run puts in its folder besides its index (copies, among them one a killed
// write left unlisted, and the temporaries of its writes), then the folder; anything else put
// there keeps it.
void remove_run_files(std::string const& folder)
{
    std::vector<std::string> copies;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(listing)) {
            if (is_copy_name(entry->d_name))
                copies.emplace_back(entry->d_name);
        }
        ::closedir(listing);
    }
    for (auto const& name : copies) {
        std::string const path = stdx::join_path(folder, name);
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
    stdx::AtomicFile::remove_stale_temporaries(folder);
    ::rmdir(folder.c_str());
}

nlohmann::json stamp_json(std::optional<FileStamp> const& stamp)
{
    if (!stamp)
        return nullptr;
    return nlohmann::json { { "size", stamp->size }, { "modified_ns", stamp->modified_ns }, { "inode", stamp->inode }, { "device", stamp->device } };
}

// The readers below never throw: each member is looked at for its type before it is taken.
struct IndexFields {
    nlohmann::json const& object;
    std::string problem;

    nlohmann::json const* member(char const* name)
    {
        auto found = object.find(name);
        if (found == object.end()) {
            problem = stdx::concat({ "\"", name, "\" is missing" });
            return nullptr;
        }
        return &*found;
    }
    std::optional<std::string> text(char const* name)
    {
        auto const* value = member(name);
        if (!value)
            return std::nullopt;
        if (!value->is_string()) {
            problem = stdx::concat({ "\"", name, "\" is no text" });
            return std::nullopt;
        }
        return value->get<std::string>();
    }
    std::optional<std::optional<std::string>> text_or_null(char const* name)
    {
        auto const* value = member(name);
        if (!value)
            return std::nullopt;
        if (value->is_null())
            return std::optional<std::string>();
        if (!value->is_string()) {
            problem = stdx::concat({ "\"", name, "\" is no text" });
            return std::nullopt;
        }
        return std::optional<std::string>(value->get<std::string>());
    }
    template<typename Number>
    std::optional<Number> number(nlohmann::json const& from, char const* name)
    {
        auto found = from.find(name);
        if (found == from.end()) {
            problem = stdx::concat({ "\"", name, "\" is missing" });
            return std::nullopt;
        }
        bool const fits = std::is_signed_v<Number> ? found->is_number_integer() : found->is_number_unsigned() || (found->is_number_integer() && found->get<int64_t>() >= 0);
        if (!fits) {
            problem = stdx::concat({ "\"", name, "\" is no whole number" });
            return std::nullopt;
        }
        return found->get<Number>();
    }
    template<typename Number>
    std::optional<Number> number(char const* name)
    {
        return number<Number>(object, name);
    }
};

stdx::ErrorOr<RecoveryEntry> parse_entry(nlohmann::json const& value)
{
    if (!value.is_object())
        return stdx::Report("a document's entry is no object");
    IndexFields fields { value, {} };
    RecoveryEntry entry;
    auto copy = fields.text("copy");
    auto name = fields.text("name");
    auto original = fields.text_or_null("original");
    auto copied_at = fields.number<int64_t>("copied_at");
    auto size = fields.number<uint64_t>("size");
    auto hash = fields.text("hash");
    auto const* stamp = fields.member("original_stamp");
    if (!copy || !name || !original || !copied_at || !size || !hash || !stamp)
        return stdx::Report(fields.problem);
    if (!is_copy_name(*copy))
        return stdx::Report(stdx::concat({ stdx::quoted(*copy), " names no copy" }));
    if (!is_hex16(*hash))
        return stdx::Report("a copy's hash is damaged");
    entry.copy = std::move(*copy);
    entry.name = std::move(*name);
    entry.original = std::move(*original);
    entry.copied_at = *copied_at;
    entry.size = *size;
    entry.hash = std::move(*hash);
    if (!stamp->is_null()) {
        if (!stamp->is_object())
            return stdx::Report("\"original_stamp\" is no object");
        auto file_size = fields.number<uint64_t>(*stamp, "size");
        auto modified = fields.number<int64_t>(*stamp, "modified_ns");
        auto inode = fields.number<uint64_t>(*stamp, "inode");
        auto device = fields.number<uint64_t>(*stamp, "device");
        if (!file_size || !modified || !inode || !device)
            return stdx::Report(fields.problem);
        entry.original_stamp = FileStamp { *file_size, *modified, *inode, *device };
    }
    return entry;
}

}

std::string RecoveryIndex::to_json() const
{
    nlohmann::json listed = nlohmann::json::array();
    for (auto const& entry : documents) {
        listed.push_back({
            { "copy", entry.copy },
            { "name", entry.name },
            { "original", entry.original ? nlohmann::json(*entry.original) : nlohmann::json(nullptr) },
            { "original_stamp", stamp_json(entry.original_stamp) },
            { "copied_at", entry.copied_at },
            { "size", entry.size },
            { "hash", entry.hash },
        });
    }
    nlohmann::json object {
        { "format", format },
        { "version", version },
        { "program", program },
        { "process", process },
        { "settled", settled },
        { "documents", std::move(listed) },
    };
    // Names and paths that are no UTF-8 are written with replacement characters, never
    // refused: the copy matters more than its label.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

stdx::ErrorOr<RecoveryIndex> RecoveryIndex::parse(std::string_view text)
{
    auto parsed = stdx::StrictJson::parse(text, 8);
    if (parsed.is_error())
        return stdx::Report("the index is damaged", parsed.release_error());
    auto const& object = parsed.value();
    if (!object.is_object())
        return stdx::Report("the index is damaged: it is no object");
    IndexFields fields { object, {} };
    auto written_format = fields.text("format");
    if (!written_format || *written_format != format)
        return stdx::Report("the index is of another kind");
    auto written_version = fields.number<int64_t>("version");
    if (!written_version)
        return stdx::Report("the index is damaged: " + fields.problem);
    auto program = fields.text("program");
    if (*written_version != version)
        return stdx::Report(stdx::concat({ "the copies were kept by another version of Quarvel (", program.value_or("unknown"), ", index version ", std::to_string(*written_version), ")" }));
    RecoveryIndex index;
    auto process = fields.number<int64_t>("process");
    auto const* settled = fields.member("settled");
    auto const* listed = fields.member("documents");
    if (!program || !process || !settled || !listed)
        return stdx::Report("the index is damaged: " + fields.problem);
    if (!settled->is_boolean() || !listed->is_array())
        return stdx::Report("the index is damaged: a member has the wrong type");
    index.program = std::move(*program);
    index.process = *process;
    index.settled = settled->get<bool>();
    for (auto const& value : *listed) {
        auto entry = parse_entry(value);
        if (entry.is_error())
            return stdx::Report("the index is damaged", entry.release_error());
        bool const twice = std::any_of(index.documents.begin(), index.documents.end(), [&](RecoveryEntry const& other) { return other.copy == entry->copy; });
        if (twice)
            return stdx::Report("the index is damaged: it lists a copy twice");
        index.documents.push_back(entry.release_value());
    }
    return index;
}

std::optional<std::string> recovery_folder(std::optional<stdx::AppDirectories> const& directories)
{
    if (!directories || directories->data_dir.empty())
        return std::nullopt;
    return stdx::join_path(directories->data_dir, "recovery");
}

bool is_copy_name(std::string_view name)
{
    if (!name.ends_with(".docx"))
        return false;
    auto digits = name.substr(0, name.size() - 5);
    return !digits.empty() && digits.size() <= 20 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string copy_name(uint64_t number)
{
    return std::to_string(number) + ".docx";
}

stdx::ErrorOr<std::unique_ptr<RecoveryRun>> RecoveryRun::create(std::string const& recovery_folder, std::string program, int64_t process)
{
    // The recovery folder holds the user's text: private, and never through a link.
    if (auto parent = stdx::parent_path(recovery_folder)) {
        std::error_code error;
        std::filesystem::create_directories(std::string(*parent), error);
        if (error)
            return stdx::Report(translations::file_text("errors.files.cannot_create", *parent, error.message()));
    }
    if (::mkdir(recovery_folder.c_str(), 0700) != 0 && errno != EEXIST)
        return failed_call("errors.files.cannot_create", recovery_folder, errno);
    if (auto problem = unreadable_folder(recovery_folder))
        return std::move(*problem);
    if (::chmod(recovery_folder.c_str(), 0700) != 0)
        return failed_call("errors.files.cannot_make_private", recovery_folder, errno);

    auto making = platform::PrivateFiles::make_directory(recovery_folder, making_prefix);
    if (making.is_error())
        return making.release_error();
    std::unique_ptr<RecoveryRun> run(new RecoveryRun);
    auto fail = [&](stdx::Report report) -> stdx::ErrorOr<std::unique_ptr<RecoveryRun>> {
        platform::PrivateFiles::remove_tree(making.value());
        return report;
    };
    auto locked = lock_folder(making.value());
    if (locked.is_error())
        return fail(locked.release_error());
    if (!*locked)
        return fail(stdx::Report(translations::file_text("errors.files.cannot_lock", making.value())));
    run->m_lock = **locked;
    run->m_folder = making.value();
    run->m_index.program = std::move(program);
    run->m_index.process = process;
    if (auto written = run->write_index(); written.is_error())
        return fail(written.release_error());
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string named = stdx::join_path(recovery_folder, stdx::concat({ run_prefix, stdx::hex_u64(random_number()) }));
        // A name another run has is never replaced (renameat2 without replacing).
        if (::renameat2(AT_FDCWD, making.value().c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) == 0) {
            run->m_folder = std::move(named);
            return run;
        }
        if (errno != EEXIST)
            return fail(failed_call("errors.files.cannot_move", making.value(), errno));
    }
    return fail(stdx::Report(translations::file_text("errors.recovery.no_free_name", recovery_folder)));
}

RecoveryRun::~RecoveryRun()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

stdx::ErrorOr<void> RecoveryRun::write_index()
{
    return write_private(stdx::join_path(m_folder, index_name), m_index.to_json());
}

stdx::ErrorOr<void> RecoveryRun::keep(uint64_t number, RecoveryEntry entry, std::string_view bytes)
{
    return keep_written(number, std::move(entry), [&](int fd) { return stdx::AtomicFile::write_all(fd, bytes); });
}

stdx::ErrorOr<void> RecoveryRun::keep_written(uint64_t number, RecoveryEntry entry, std::function<stdx::ErrorOr<void>(int fd)> const& write)
{
    // A copy is written under a name of its own, then listed, and only then does the copy it
    // replaces go: at every moment the index lists whole copies.
    std::string const name = copy_name(m_next_copy++);
    std::string const path = stdx::join_path(m_folder, name);
    entry.copy = name;
    TRY(write_private(path, [&](int fd) -> stdx::ErrorOr<void> {
        TRY(write(fd));
        return measure_written(fd, path, entry);
    }));
    auto const before = m_index.documents;
    auto previous = m_copies.find(number);
    auto listed = previous == m_copies.end() ? m_index.documents.end()
                                             : std::find_if(m_index.documents.begin(), m_index.documents.end(), [&](RecoveryEntry const& other) { return other.copy == previous->second; });
    if (listed != m_index.documents.end())
        *listed = std::move(entry);
    else
        m_index.documents.push_back(std::move(entry));
    if (auto written = write_index(); written.is_error()) {
        m_index.documents = before;
        ::unlink(path.c_str());
        return written.release_error();
    }
    if (previous != m_copies.end())
        ::unlink(stdx::join_path(m_folder, previous->second).c_str());
    m_copies[number] = name;
    return {};
}

stdx::ErrorOr<void> RecoveryRun::adopt(uint64_t number, RecoveryEntry entry, std::string const& copy_path)
{
    std::string const name = copy_name(m_next_copy++);
    std::string const target = stdx::join_path(m_folder, name);
    if (::rename(copy_path.c_str(), target.c_str()) != 0)
        return failed_call("errors.files.cannot_move", copy_path, errno);
    entry.copy = name;
    m_index.documents.push_back(std::move(entry));
    m_copies[number] = name;
    return write_index();
}

stdx::ErrorOr<void> RecoveryRun::drop(uint64_t number)
{
    auto copy = m_copies.find(number);
    if (copy == m_copies.end())
        return {};
    std::string const name = copy->second;
    // The entry first: an index never lists a copy that is gone.
    auto const before = m_index.documents;
    std::erase_if(m_index.documents, [&](RecoveryEntry const& entry) { return entry.copy == name; });
    if (auto written = write_index(); written.is_error()) {
        m_index.documents = before;
        return written.release_error();
    }
    m_copies.erase(copy);
    std::string const path = stdx::join_path(m_folder, name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return failed_call("errors.files.cannot_remove", path, errno);
    return {};
}

stdx::ErrorOr<void> RecoveryRun::mark_settled()
{
    if (m_index.settled)
        return {};
    m_index.settled = true;
    return write_index();
}

void RecoveryRun::remove()
{
    m_index.documents.clear();
    m_copies.clear();
    ::unlink(stdx::join_path(m_folder, index_name).c_str());
    remove_run_files(m_folder);
}

EndedRun::~EndedRun()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

std::string EndedRun::copy_path(RecoveryEntry const& entry) const
{
    return stdx::join_path(m_folder, entry.copy);
}

stdx::ErrorOr<std::string> EndedRun::read_copy(RecoveryEntry const& entry) const
{
    auto const path = copy_path(entry);
    auto damaged = [&] { return stdx::Report(translations::file_text("errors.recovery.copy_damaged", path)); };
    // Its size and hash are checked in pieces first: a copy that is not what was kept is
    // never held in memory whole.
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return stdx::Report(translations::file_text("errors.recovery.copy_unreadable", path), stdx::Report(std::strerror(errno)));
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer { fd };
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            return stdx::Report(translations::file_text("errors.recovery.copy_unreadable", path));
        if (static_cast<uint64_t>(info.st_size) != entry.size || entry.size > max_copy_size)
            return damaged();
        RecoveryEntry measured;
        TRY(measure_written(fd, path, measured));
        if (measured.size != entry.size || measured.hash != entry.hash)
            return damaged();
    }
    auto bytes = platform::PrivateFiles::read_file(path, entry.size);
    if (bytes.is_error())
        return stdx::Report(translations::file_text("errors.recovery.copy_unreadable", path), bytes.release_error());
    // Changed since it was measured.
    if (bytes->size() != entry.size || hash_of(*bytes) != entry.hash)
        return damaged();
    return bytes.release_value();
}

stdx::ErrorOr<void> EndedRun::write_index_or_remove()
{
    if (!m_index.documents.empty())
        return write_private(stdx::join_path(m_folder, index_name), m_index.to_json());
    std::string const index = stdx::join_path(m_folder, index_name);
    if (::unlink(index.c_str()) != 0 && errno != ENOENT)
        return failed_call("errors.files.cannot_remove", index, errno);
    remove_run_files(m_folder);
    return {};
}

stdx::ErrorOr<void> EndedRun::forget(std::string const& copy)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_index.documents, [&](RecoveryEntry const& entry) { return entry.copy == copy; });
    std::erase_if(m_offered, [&](RecoveryEntry const& entry) { return entry.copy == copy; });
    return write_index_or_remove();
}

stdx::ErrorOr<void> EndedRun::discard(std::string const& copy)
{
    std::string const path = stdx::join_path(m_folder, copy);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return failed_call("errors.files.cannot_remove", path, errno);
    return forget(copy);
}

RecoveryScan RecoveryScan::of(std::string const& recovery_folder)
{
    RecoveryScan scan;
    auto left = [&](std::string_view where, stdx::Report const& why) { scan.problems.push_back(stdx::concat({ stdx::quoted(where), ": ", why.chain() })); };
    struct stat info;
    if (::lstat(recovery_folder.c_str(), &info) != 0) {
        if (errno != ENOENT)
            left(recovery_folder, failed_call("errors.files.cannot_read", recovery_folder, errno));
        return scan;
    }
    // Something else in its place leaves nothing to read; making this run's folder says why.
    if (!S_ISDIR(info.st_mode))
        return scan;
    if (auto problem = unreadable_folder(recovery_folder)) {
        left(recovery_folder, *problem);
        return scan;
    }
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(recovery_folder.c_str())) {
        while (dirent* entry = ::readdir(listing)) {
            if (is_run_name(entry->d_name))
                names.emplace_back(entry->d_name);
        }
        ::closedir(listing);
    } else {
        left(recovery_folder, failed_call("errors.files.cannot_list_folder", recovery_folder, errno));
        return scan;
    }
    std::sort(names.begin(), names.end());

    for (auto const& name : names) {
        std::string const folder = stdx::join_path(recovery_folder, name);
        if (auto problem = unreadable_folder(folder)) {
            left(folder, *problem);
            continue;
        }
        auto locked = lock_folder(folder);
        if (locked.is_error()) {
            left(folder, locked.error());
            continue;
        }
        // A live run's.
        if (!*locked)
            continue;
        std::unique_ptr<EndedRun> run(new EndedRun);
        run->m_lock = **locked;
        run->m_folder = folder;
        std::string const index_path = stdx::join_path(folder, index_name);
        struct stat index_info;
        if (::lstat(index_path.c_str(), &index_info) == 0 && S_ISREG(index_info.st_mode) && (index_info.st_mode & S_IRUSR) == 0) {
            left(index_path, stdx::Report(translations::file_text("errors.files.mode_shuts_owner_out", index_path)));
            continue;
        }
        auto text = platform::PrivateFiles::read_file(index_path, max_index_size);
        if (text.is_error()) {
            left(index_path, text.error());
            continue;
        }
        auto index = RecoveryIndex::parse(text.value());
        if (index.is_error()) {
            left(index_path, index.error());
            continue;
        }
        run->m_index = index.release_value();
        scan.settled_run_ended |= run->m_index.settled;
        for (auto const& entry : run->m_index.documents) {
            std::string const path = run->copy_path(entry);
            struct stat copy_info;
            if (::lstat(path.c_str(), &copy_info) != 0) {
                left(path, failed_call("errors.recovery.copy_missing", entry.name, errno));
                continue;
            }
            if (!S_ISREG(copy_info.st_mode) || (copy_info.st_mode & S_IRUSR) == 0) {
                left(path, stdx::Report(translations::file_text("errors.recovery.copy_unreadable", entry.name)));
                continue;
            }
            if (uint64_t(copy_info.st_size) != entry.size) {
                left(path, stdx::Report(translations::file_text("errors.recovery.copy_damaged", entry.name, stdx::concat({ std::to_string(copy_info.st_size), " / ", std::to_string(entry.size) }))));
                continue;
            }
            run->m_offered.push_back(entry);
        }
        // A run that ended with nothing unsaved leaves nothing to offer.
        if (run->m_index.documents.empty()) {
            (void)run->write_index_or_remove();
            continue;
        }
        scan.runs.push_back(std::move(run));
    }
    return scan;
}

}
