#include "quarvel/application/FileDialogs.h"

#include "document/DocumentKind.h"
#include "document/ReaderPool.h"
#include "platform/Dialogs.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Application.h"
#include "stdx/AtomicFile.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"

#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <thread>

namespace quarvel::app {

namespace {

using Clock = std::chrono::steady_clock;

void trace(Clock::time_point since, char const* step)
{
    std::cerr << format_trace_duration(Clock::now() - since) << ": " << step << '\n';
}

}

void start_short_lived(std::function<void()> job)
{
    try {
        std::thread(job).detach();
    } catch (std::system_error const&) {
        job();
    }
}

std::string format_trace_duration(std::chrono::nanoseconds duration)
{
    int64_t const count = duration.count() < 0 ? 0 : duration.count();
    struct Unit {
        int64_t size;
        char const* name;
    };
    static constexpr Unit units[] = { { 1'000'000'000, "s" }, { 1'000'000, "ms" }, { 1'000, "\xC2\xB5s" } };
    for (auto const& unit : units) {
        if (count < unit.size)
            continue;
        // Three decimals, rounded down, trailing zeros dropped.
        int64_t const whole = count / unit.size;
        int64_t const thousandths = (count % unit.size) / (unit.size / 1000);
        std::string text = std::to_string(whole);
        if (thousandths) {
            char decimals[8];
            std::snprintf(decimals, sizeof decimals, ".%03" PRId64, thousandths);
            std::string_view digits(decimals);
            while (digits.ends_with('0'))
                digits.remove_suffix(1);
            text += digits;
        }
        return text + unit.name;
    }
    return std::to_string(count) + "ns";
}

platform::FileFilter save_filter(bool is_pdf)
{
    std::string const word(tr("document"));
    if (is_pdf)
        return { "PDF " + word, { "pdf" } };
    return { "Word " + word, { "docx" } };
}

std::string proposed_save_name(std::string const& file_name, bool is_pdf)
{
    if (is_pdf)
        return file_name;
    std::string name = file_name;
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + ".docx";
}

std::string with_extension(std::string path, std::string_view extension)
{
    // "x/.docx" is a hidden name, no extension.
    auto const kind = document::named_kind(extension);
    if (auto const present = document::file_extension(path); present && kind && document::named_kind(*present) == kind)
        return path;
    path.append(".").append(extension);
    return path;
}

std::string dialog_folder(app::DocumentManager const& documents, std::optional<document::DocumentHandle> const& document)
{
    auto is_folder = [](std::string_view path) {
        struct stat info;
        return ::stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    if (document) {
        std::optional<std::string> path;
        std::optional<std::string> origin;
        {
            auto record = document->read();
            path = record->path;
            origin = record->origin_folder;
        }
        if (path && documents.library.lies_in_archive(*path))
            path.reset();
        if (auto parent = path ? stdx::parent_path(*path) : std::nullopt; parent && is_folder(*parent))
            return std::string(*parent);
        if (origin && is_folder(*origin))
            return *origin;
    }
    auto const& library = documents.library.root.path;
    // A .zip library has no folder to save into: the archive's own folder serves.
    if (library && documents.library.is_archive()) {
        if (auto parent = stdx::parent_path(*library); parent && is_folder(*parent))
            return std::string(*parent);
        return {};
    }
    if (library && is_folder(*library))
        return *library;
    return {};
}

std::vector<document::PendingFile> read_picked_files(std::vector<std::string> const& paths, uint64_t max_size)
{
    std::vector<document::PendingFile> files;
    for (auto const& path : paths) {
        std::optional<document::FileStamp> stamp;
        auto content = document::read_regular_file(path, max_size, &stamp);
        // The loader tries again, and says why it cannot be opened.
        if (content.is_error()) {
            files.push_back({ path, std::nullopt, true });
            continue;
        }
        files.push_back({ path, content.release_value(), true, stamp });
    }
    return files;
}

void Application::show_open_dialog()
{
    auto shown_at = Clock::now();
    dialogs.pick_files(dialog_folder(document_manager, document_manager.focused()), {}, [files = loader.pending_files, shown_at, start = loader.start_worker, wake = wake_window](std::vector<std::string> paths) {
        trace(shown_at, "open dialog answered");
        if (paths.empty())
            return;
        {
            std::lock_guard lock(files->mutex);
            ++files->reading;
        }
        auto job = [files, paths = std::move(paths), wake] {
            auto read_at = Clock::now();
            // Read before the lock is taken: the frame that takes a file never waits on a read.
            auto picked = read_picked_files(paths, max_open_file_size);
            {
                std::lock_guard lock(files->mutex);
                for (auto& file : picked)
                    files->files.push_back(std::move(file));
                --files->reading;
            }
            // The next frame opens them.
            if (wake)
                wake();
            trace(read_at, "picked files read");
        };
        start(std::move(job));
    });
}

void Application::show_folder_dialog()
{
    dialogs.pick_folder(dialog_folder(document_manager, std::nullopt), [this](std::optional<std::string> folder) {
        if (folder)
            open_folder(std::move(*folder));
    });
}

void Application::show_save_as_dialog()
{
    if (auto focused = document_manager.focused())
        ask_save_as(*focused);
}

void Application::save_as_after_refused_save()
{
    auto focused = document_manager.focused();
    if (!focused)
        return;
    std::optional<std::string> reason;
    std::string name;
    {
        auto document = focused->read();
        name = document->file_name;
        // New documents have no file to speak of: they simply go to Save As.
        if (document->read_only || document->file_stamp)
            reason = document->save_refusal();
    }
    if (reason)
        dialogs.show_message(std::string(tr("menus.file.save")), stdx::quoted(name) + ": " + *reason + "\n" + std::string(tr("dialogs.save.cannot_save_over")));
    ask_save_as(*focused);
}

void Application::ask_save_as(document::DocumentHandle const& handle)
{
    std::string name;
    bool is_pdf = false;
    {
        auto document = handle.read();
        name = document->file_name;
        is_pdf = document->is_pdf;
    }
    auto filter = save_filter(is_pdf);
    std::string const extension = filter.extensions.front();
    dialogs.save_file(dialog_folder(document_manager, handle), proposed_save_name(name, is_pdf), std::move(filter), [this, handle, extension](std::optional<std::string> chosen) {
        if (!chosen) {
            // Cancelled: a close waiting for this save stays open.
            unsaved_work.closing.after_saving(true, false);
            return;
        }
        auto target = with_extension(std::move(*chosen), extension);
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0) {
            write_save_as(handle, target);
            return;
        }
        auto shown = std::string(stdx::file_name_of(target).value_or(target));
        dialogs.confirm(std::string(tr("menus.file.save_as")), stdx::quoted(shown) + "\n" + std::string(tr("dialogs.save.replace")), [this, handle, target](bool replace) {
            if (replace)
                write_save_as(handle, target);
            else
                unsaved_work.closing.after_saving(true, false);
        });
    });
}

void Application::write_save_as(document::DocumentHandle const& handle, std::string const& target)
{
    stdx::ErrorOr<void> written;
    std::optional<std::string> old_path;
    {
        auto document = handle.write();
        old_path = document->path;
        if (document->is_pdf) {
            // A PDF is copied byte for byte from what was opened; only a copy that was written
            // moves the document to its new path.
            written = copy_pdf(*document, target);
            if (!written.is_error()) {
                document->path = target;
                document->file_name = std::string(stdx::file_name_of(target).value_or(""));
            }
        } else {
            written = document->save_as(target);
        }
    }
    if (written.is_error()) {
        report_save_error(target, written.error().chain());
        return;
    }
    std::optional<std::string> path = handle.read()->path;
    // The file the document was read from is still there: the library keeps listing it.
    if (old_path && !(path && stdx::paths_equal(*old_path, *path))) {
        if (auto relisted = document_manager.relist_after_save_as(handle, *old_path))
            (void)send_loader_request(loader.requests, document::request::Describe { std::move(relisted->path), nullptr, std::move(relisted->entry) });
    } else if (!document_manager.library_holds(handle)) {
        document_manager.refile_in_library(handle);
    }
    if (path)
        settings.add_recent_file(storage, *path);
    store_panes();
    unsaved_work.closing.after_saving(has_unsaved_changes(), dialogs.is_open());
}

stdx::ErrorOr<void> Application::copy_pdf(document::OpenDocument const& document, std::string const& target)
{
    std::shared_ptr<std::string const> bytes;
    if (document.locked)
        bytes = document.locked->content;
    if (!bytes) {
        if (!document.path)
            return stdx::Report("the PDF has no file to copy");
        auto read = document::read_regular_file(*document.path, max_open_file_size);
        if (read.is_error())
            return read.release_error();
        bytes = std::make_shared<std::string const>(read.release_value());
    }
    return stdx::AtomicFile::write(target, *bytes, { .place = stdx::AtomicFile::TemporaryPlace::TargetFolder });
}

}
