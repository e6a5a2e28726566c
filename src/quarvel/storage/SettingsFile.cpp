#include "quarvel/storage/SettingsFile.h"

#include "stdx/AtomicFile.h"
#include "platform/CredentialStore.h"
#include "platform/Process.h"
#include "stdx/Concat.h"
#include "quarvel/storage/StorageReader.h"
#include "quarvel/storage/StorageWriter.h"
#include "stdx/AppDirectories.h"
#include "stdx/Paths.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quarvel::app {

using stdx::concat;

namespace {

// What reading "data.json" found.
struct Loaded {
    enum class Outcome : uint8_t {
        Missing,
        Read,
        // There, but not usable as it stands; `text` holds what could be read of it.
        Damaged,
    };
    Outcome outcome { Outcome::Missing };
    std::string text;
    std::string reason;
};

char const* kind_of_special_file(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}

// Opens only a regular file, and never waits: a named pipe in its place would block the start.
Loaded load_file(std::string const& path)
{
    Loaded loaded;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return loaded;
        loaded.outcome = Loaded::Outcome::Damaged;
        loaded.reason = concat({ SettingsFile::file_name, " cannot be opened: ", std::generic_category().message(error) });
        return loaded;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        loaded.outcome = Loaded::Outcome::Damaged;
        loaded.reason = concat({ SettingsFile::file_name, " cannot be read: ", std::generic_category().message(errno) });
        ::close(fd);
        return loaded;
    }
    if (!S_ISREG(info.st_mode)) {
        loaded.outcome = Loaded::Outcome::Damaged;
        loaded.reason = concat({ SettingsFile::file_name, " is ", kind_of_special_file(info.st_mode), ", not a file" });
        ::close(fd);
        return loaded;
    }
    // One byte past the limit tells a file that is too large; what fits is still read.
    std::string text;
    text.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(info.st_size), SettingsFile::max_file_size)) + 1);
    char chunk[64 * 1024];
    while (text.size() <= SettingsFile::max_file_size) {
        auto count = ::read(fd, chunk, sizeof(chunk));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            loaded.outcome = Loaded::Outcome::Damaged;
            loaded.reason = concat({ SettingsFile::file_name, " cannot be read: ", std::generic_category().message(errno) });
            break;
        }
        if (count == 0)
            break;
        text.append(chunk, std::min(static_cast<size_t>(count), SettingsFile::max_file_size + 1 - text.size()));
    }
    ::close(fd);
    if (loaded.outcome == Loaded::Outcome::Damaged) {
        // What was read before the failure may still hold members.
    } else if (text.size() > SettingsFile::max_file_size) {
        text.resize(SettingsFile::max_file_size);
        loaded.outcome = Loaded::Outcome::Damaged;
        loaded.reason = concat({ "the file is larger than ", std::to_string(SettingsFile::max_file_size), " bytes" });
    } else {
        loaded.outcome = Loaded::Outcome::Read;
    }
    loaded.text = std::move(text);
    return loaded;
}

// "20250102T030405Z": the time in UTC, as a file name takes it.
std::string utc_stamp(std::chrono::system_clock::time_point now)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts {};
    ::gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// Renames without replacing anything; false when `to` exists or the rename fails.
bool rename_new(std::string const& from, std::string const& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE.
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0 || errno != ENOENT)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// mkdir -p with 0777 before the umask.
bool ensure_directory(std::string const& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    struct stat info;
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The kept text with the secrets read from it written as null, as the settings file has them;
// nothing when it holds none of them.
std::optional<std::string> without_secrets(std::string text, Storage const& salvaged)
{
    bool changed = false;
    for (auto const* secret : { &salvaged.provider.configuration.token, &salvaged.openai_api_key }) {
        if (!*secret || (*secret)->empty())
            continue;
        std::string literal;
        StorageWriter::append_string(literal, **secret);
        for (size_t at = text.find(literal); at != std::string::npos; at = text.find(literal, at + 4)) {
            text.replace(at, literal.size(), "null");
            changed = true;
        }
    }
    if (!changed)
        return std::nullopt;
    return text;
}

std::optional<std::string>* known_slot(std::optional<std::optional<std::string>>& known)
{
    return known ? &*known : nullptr;
}

}

SettingsFile::Instances SettingsFile::Instances::of_this_process()
{
    Instances instances;
    instances.self = platform::Process::identity_of(::getpid());
    instances.running = [](platform::ProcessIdentity const& other) { return platform::Process::identity_of(pid_t(other.pid)) == other; };
    return instances;
}

SettingsFile::SettingsFile(std::optional<std::string> directory, platform::CredentialStore& credentials, Printer print, Clock clock, Instances instances)
    : m_directory(std::move(directory))
    , m_credentials(credentials)
    , m_print(std::move(print))
    , m_clock(std::move(clock))
    , m_instances(std::move(instances))
{
    if (!m_instances.running)
        m_instances = Instances::of_this_process();
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
    if (!m_print) {
        m_print = [](std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    }
}

std::optional<std::string> SettingsFile::storage_dir()
{
    auto directories = stdx::app_directories();
    if (!directories || !stdx::is_valid_utf8(directories->data_dir))
        return std::nullopt;
    return directories->data_dir;
}

std::optional<std::string> SettingsFile::path() const
{
    if (!m_directory)
        return std::nullopt;
    return stdx::join_path(*m_directory, file_name);
}

Storage SettingsFile::read()
{
    auto file = path();
    if (!file)
        return {};
    auto loaded = load_file(*file);
    if (loaded.outcome == Loaded::Outcome::Missing)
        return {};

    Storage storage;
    PaneOwners owners;
    bool salvaged = false;
    if (loaded.outcome == Loaded::Outcome::Read) {
        auto parsed = StorageReader::from_json(loaded.text, owners);
        if (parsed.is_error())
            loaded.reason = parsed.error().chain();
        else
            storage = parsed.release_value();
    }
    if (!loaded.reason.empty()) {
        m_print(concat({ "Error reading storage: ", loaded.reason, ", refreshing." }));
        // What still reads is kept; the file itself is kept aside before anything is written.
        storage = StorageReader::salvage(loaded.text).storage;
        owners.clear();
        auto kept = keep_damaged_file(*file);
        salvaged = kept.has_value();
        // The secrets go to the credential store below; the kept copy holds none in clear.
        if (kept) {
            if (auto cleared = without_secrets(loaded.text, storage)) {
                stdx::AtomicFile::Options options;
                options.place = stdx::AtomicFile::TemporaryPlace::TargetFolder;
                (void)stdx::AtomicFile::write(*kept, *cleared, options);
            }
        }
    }
    owners.resize(storage.panels.size());

    // The panes of instances that ended (and of none named) are this one's to reopen; another
    // instance's that still runs stay its own.
    m_taken_over.clear();
    std::vector<std::vector<std::string>> taken;
    for (size_t pane = 0; pane < storage.panels.size(); ++pane) {
        auto const& owner = owners[pane];
        bool const own = owner && m_instances.self && *owner == *m_instances.self;
        if (owner && !own && m_instances.running(*owner))
            continue;
        if (owner && std::find(m_taken_over.begin(), m_taken_over.end(), *owner) == m_taken_over.end())
            m_taken_over.push_back(*owner);
        taken.push_back(std::move(storage.panels[pane]));
    }
    storage.panels = std::move(taken);

    if (storage.provider.configuration.token)
        keep_secret(token_entry, storage.provider.configuration.token);
    else if (!storage.provider.is_relay())
        storage.provider.configuration.token = load_secret(token_entry);
    if (storage.openai_api_key)
        keep_secret(openai_key_entry, storage.openai_api_key);
    else
        storage.openai_api_key = load_secret(openai_key_entry);
    // The recent files read are this instance's own from here on; the panes are only once it
    // stores its own.
    m_own_files = storage.files;
    // What was saved from the damaged file is a settings file again at once.
    if (salvaged)
        write(storage);
    return storage;
}

namespace {

bool listed(std::vector<std::string> const& paths, std::string_view path)
{
    return std::any_of(paths.begin(), paths.end(), [&](std::string const& entry) { return stdx::paths_equal(entry, path); });
}

}

bool SettingsFile::is_other_instance(std::optional<platform::ProcessIdentity> const& owner) const
{
    if (!owner || (m_instances.self && *owner == *m_instances.self))
        return false;
    return std::find(m_taken_over.begin(), m_taken_over.end(), *owner) == m_taken_over.end();
}

SettingsFile::Merged SettingsFile::merged_with_others(Storage const& storage)
{
    // This instance's own panes, once it stored them.
    Merged merged { storage, PaneOwners(storage.panels.size(), m_panes_stored ? m_instances.self : std::nullopt) };
    auto file = path();
    if (!file)
        return merged;
    auto loaded = load_file(*file);
    if (loaded.outcome != Loaded::Outcome::Read)
        return merged;
    PaneOwners owners;
    auto parsed = StorageReader::from_json(loaded.text, owners);
    if (parsed.is_error())
        return merged;
    Storage const& on_disk = parsed.value();
    // Recent files another instance added since this one last wrote: after this one's own.
    for (auto const& path : on_disk.files) {
        if (merged.storage.files.size() >= Storage::max_recent)
            break;
        if (!listed(merged.storage.files, path) && !listed(m_own_files, path))
            merged.storage.files.push_back(path);
    }
    if (!m_panes_stored) {
        // No panes of its own stored yet: those in the file stay as they are.
        merged.storage.panels = on_disk.panels;
        merged.owners = std::move(owners);
        return merged;
    }
    // The panes another instance has open: those in the file stored by one that is not this
    // one, nor one whose panes this one took over, unless this one has the same pane open.
    auto& panels = merged.storage.panels;
    for (size_t pane = 0; pane < on_disk.panels.size(); ++pane) {
        if (!is_other_instance(owners[pane]))
            continue;
        if (std::find(panels.begin(), panels.end(), on_disk.panels[pane]) != panels.end())
            continue;
        panels.push_back(on_disk.panels[pane]);
        merged.owners.push_back(owners[pane]);
    }
    return merged;
}

std::optional<std::string> SettingsFile::keep_damaged_file(std::string const& file)
{
    std::string kept = concat({ file, ".damaged-", utc_stamp(m_clock()) });
    for (int attempt = 1; attempt <= max_damaged_names; ++attempt) {
        std::string name = attempt == 1 ? kept : concat({ kept, "-", std::to_string(attempt) });
        if (rename_new(file, name)) {
            m_print(concat({ "The damaged settings file is kept as ", name, "." }));
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    // Better no settings written in this run than the damaged file lost.
    m_write_blocked = true;
    m_print(concat({ "The damaged settings file could not be kept aside (", std::generic_category().message(errno), "); settings are not saved in this run." }));
    return std::nullopt;
}

void SettingsFile::write(Storage const& storage)
{
    if (m_write_blocked || !m_directory || !ensure_directory(*m_directory))
        return;
    keep_secret(token_entry, storage.provider.configuration.token);
    keep_secret(openai_key_entry, storage.openai_api_key);
    stdx::AtomicFile::Options options;
    options.place = stdx::AtomicFile::TemporaryPlace::TargetFolder;
    // Another instance on the same home may have written since: what it changed is kept.
    Merged const merged = merged_with_others(storage);
    auto written = stdx::AtomicFile::write(*path(), StorageWriter::to_json(merged.storage, merged.owners), options);
    (void)written;
    m_own_files = storage.files;
}

void SettingsFile::add_recent_file(Storage& storage, std::string path)
{
    storage.add_recent_path(std::move(path));
    write(storage);
}

void SettingsFile::remove_recent_file(Storage& storage, std::string_view path)
{
    storage.remove_recent_path(path);
    write(storage);
}

void SettingsFile::save_panels(Storage& storage, std::vector<std::vector<std::optional<std::string>>> const& panes)
{
    // Showing another tab of the same panes changes nothing to store: no write, no sync on
    // the window's thread.
    auto panels = storage.panels;
    auto files = storage.files;
    storage.set_panels(panes);
    bool const first = !m_panes_stored;
    m_panes_stored = true;
    if (first || storage.panels != panels || storage.files != files)
        write(storage);
}

void SettingsFile::keep_secret(std::string_view entry, std::optional<std::string> const& value)
{
    auto& known = entry == token_entry ? m_known_token : m_known_openai_key;
    if (auto* current = known_slot(known); current && *current == value)
        return;
    auto result = value ? m_credentials.store(entry, *value) : m_credentials.remove(entry);
    if (result.is_error()) {
        known.reset();
        return;
    }
    known = value;
}

std::optional<std::string> SettingsFile::load_secret(std::string_view entry)
{
    auto& known = entry == token_entry ? m_known_token : m_known_openai_key;
    auto loaded = m_credentials.load(entry);
    if (loaded.is_error()) {
        known.reset();
        return std::nullopt;
    }
    known = loaded.value();
    return loaded.release_value();
}

}
