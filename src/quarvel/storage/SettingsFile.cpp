#include "quarvel/storage/SettingsFile.h"

#include "stdx/AtomicFile.h"
#include "platform/CredentialStore.h"
#include "stdx/Concat.h"
#include "quarvel/storage/StorageReader.h"
#include "quarvel/storage/StorageWriter.h"
#include "stdx/AppDirectories.h"
#include "stdx/Paths.h"
#include "stdx/Utf8.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace quarvel::app {

using stdx::concat;

namespace {

enum class ReadOutcome {
    Read,
    Missing,
    TooLarge,
};

ReadOutcome read_whole_file(std::string const& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return ReadOutcome::Missing;
    file.seekg(0, std::ios::end);
    auto size = file.tellg();
    if (size < 0)
        return ReadOutcome::Missing;
    if (static_cast<uint64_t>(size) > SettingsFile::max_file_size)
        return ReadOutcome::TooLarge;
    file.seekg(0);
    text.resize(static_cast<size_t>(size));
    if (!file.read(text.data(), size))
        return ReadOutcome::Missing;
    return ReadOutcome::Read;
}

// mkdir -p with 0777 before the umask.
bool ensure_directory(std::string const& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    struct stat info;
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string>* known_slot(std::optional<std::optional<std::string>>& known)
{
    return known ? &*known : nullptr;
}

}

SettingsFile::SettingsFile(std::optional<std::string> directory, platform::CredentialStore& credentials, Printer print)
    : m_directory(std::move(directory))
    , m_credentials(credentials)
    , m_print(std::move(print))
{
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
    std::string text;
    auto outcome = read_whole_file(*file, text);
    if (outcome == ReadOutcome::Missing)
        return {};

    auto parsed = outcome == ReadOutcome::TooLarge
        ? stdx::ErrorOr<Storage>(stdx::Report(concat({ "the file is larger than ", std::to_string(max_file_size), " bytes" })))
        : StorageReader::from_json(text);
    if (parsed.is_error()) {
        std::string line = "Error reading storage: ";
        line.append(parsed.error().chain()).append(", refreshing.");
        m_print(line);
        return {};
    }

    Storage storage = parsed.release_value();
    if (storage.provider.configuration.token)
        keep_secret(token_entry, storage.provider.configuration.token);
    else if (!storage.provider.is_relay())
        storage.provider.configuration.token = load_secret(token_entry);
    if (storage.openai_api_key)
        keep_secret(openai_key_entry, storage.openai_api_key);
    else
        storage.openai_api_key = load_secret(openai_key_entry);
    return storage;
}

void SettingsFile::write(Storage const& storage)
{
    if (!m_directory || !ensure_directory(*m_directory))
        return;
    keep_secret(token_entry, storage.provider.configuration.token);
    keep_secret(openai_key_entry, storage.openai_api_key);
    auto written = stdx::AtomicFile::write(*path(), *m_directory, StorageWriter::to_json(storage));
    (void)written;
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
    storage.set_panels(panes);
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
