#include "document/Backup.h"

#include "document/DocumentKind.h"
#include "document/ReaderPool.h"
#include "stdx/AtomicFile.h"
#include "stdx/Concat.h"
#include "stdx/Hex.h"
#include "stdx/Paths.h"
#include "stdx/SipHash.h"
#include "stdx/Utf8.h"
#include "translations/CurrentLocale.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace quarvel::document {

namespace {

// Backups are read whole; no document is larger.
constexpr uint64_t max_backup_size = 1ull << 31;

stdx::ErrorOr<std::string> backups_folder(std::optional<stdx::AppDirectories> const& directories)
{
    if (!directories)
        return stdx::Report("failed to find a backup directory");
    std::string folder = stdx::join_path(directories->data_dir, "backups");
    if (!stdx::is_valid_utf8(folder))
        return stdx::Report("failed to find a backup directory");
    return folder;
}

}

std::string backup_name(std::string_view content, std::string_view extension)
{
    return stdx::concat({ stdx::hex_u64(stdx::siphash13_length_prefixed(content)), ".", extension, ".bak" });
}

stdx::ErrorOr<void> backup_document(std::string const& path)
{
    return backup_document(path, stdx::app_directories());
}

stdx::ErrorOr<void> backup_document(std::string const& path, std::optional<stdx::AppDirectories> const& directories)
{
    std::string const folder = TRY(backups_folder(directories));

    // The extension first: nothing is read or made for a name that cannot be backed up.
    auto extension = file_extension(path);
    if (!extension)
        return stdx::Report(translations::file_text("errors.backup.no_extension", path));

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return stdx::Report(translations::file_text("errors.files.cannot_create", folder, error.message()));
    // Backups hold the user's documents: the folder is private.
    if (::chmod(folder.c_str(), 0700) != 0)
        return stdx::Report(translations::file_text("errors.files.cannot_make_private", folder, std::strerror(errno)));

    auto content = read_regular_file(path, max_backup_size);
    if (content.is_error())
        return stdx::Report(translations::file_text("errors.backup.cannot_back_up", path), content.release_error());

    std::string const target = stdx::join_path(folder, backup_name(*content, *extension));
    stdx::AtomicFile::Options options;
    options.place = stdx::AtomicFile::TemporaryPlace::TargetFolder;
    options.mode = 0600;
    auto written = stdx::AtomicFile::write(target, *content, options);
    if (written.is_error())
        return stdx::Report(translations::file_text("errors.backup.cannot_write", target), written.release_error());
    return {};
}

std::optional<std::string> backup_location(std::string const& path, std::optional<stdx::AppDirectories> const& directories)
{
    auto folder = backups_folder(directories);
    auto extension = file_extension(path);
    if (folder.is_error() || !extension)
        return std::nullopt;
    auto content = read_regular_file(path, max_backup_size);
    if (content.is_error())
        return std::nullopt;
    return stdx::join_path(folder.value(), backup_name(*content, *extension));
}

}
