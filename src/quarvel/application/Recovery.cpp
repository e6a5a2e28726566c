#include "quarvel/Application.h"

#include "platform/Dialogs.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Version.h"
#include "stdx/Concat.h"
#include "stdx/Paths.h"
#include "stdx/Quoted.h"
#include "translations/CurrentLocale.h"

#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::app {

namespace {

// When a copy was kept, in the user's time zone.
std::string kept_at(int64_t seconds)
{
    std::time_t const time = static_cast<std::time_t>(seconds);
    std::tm local {};
    if (!::localtime_r(&time, &local))
        return "?";
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return "?";
    return text;
}

// The folder of a file that cannot be saved over: its own folder, or for an entry of a .zip
// archive, the archive's folder; nothing when that folder is gone too.
std::optional<std::string> folder_of(std::string_view original)
{
    auto folder = stdx::parent_path(original);
    struct stat info;
    // Below an archive the path runs through a file.
    while (folder && ::stat(std::string(*folder).c_str(), &info) != 0 && errno == ENOTDIR)
        folder = stdx::parent_path(*folder);
    if (!folder || ::stat(std::string(*folder).c_str(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return std::string(*folder);
    auto archive_folder = S_ISREG(info.st_mode) ? stdx::parent_path(*folder) : std::nullopt;
    if (archive_folder && ::stat(std::string(*archive_folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return std::string(*archive_folder);
    return std::nullopt;
}

}

// Problems with unsaved work are not left to the status bar alone, where the first key press
// takes them away: a message says them before anything is offered.
void Application::report_at_start(std::string_view what, std::vector<std::string> const& problems)
{
    if (problems.empty())
        return;
    std::string text;
    for (auto const& problem : problems) {
        messages.errors.push_back(stdx::concat({ what, ": ", problem }));
        text += text.empty() ? problem : stdx::concat({ "\n", problem });
    }
    dialogs.show_message(std::string(what), std::move(text));
}

std::vector<Application::RecoveryOffer> Application::start_recovery(StartupContext const& context, bool& settled_run_ended)
{
    std::vector<RecoveryOffer> offers;
    if (!context.recovery_folder)
        return offers;
    auto scan = document::RecoveryScan::of(*context.recovery_folder);
    settled_run_ended = scan.settled_run_ended;
    // What cannot be read is said and left where it is, for the user or a later version.
    report_at_start(tr("errors.recovery_copies_left_alone"), scan.problems);
    for (auto& run : scan.runs) {
        std::shared_ptr<document::EndedRun> shared(std::move(run));
        for (auto const& entry : shared->offered())
            offers.push_back({ shared, entry, false });
        m_ended_runs.push_back(std::move(shared));
    }

    auto made = document::RecoveryRun::create(*context.recovery_folder, std::string(program_version()), int64_t(::getpid()));
    if (made.is_error()) {
        report_at_start(tr("errors.recovery_copies_not_kept"), { made.error().chain() });
        return offers;
    }
    unsaved_work.recovery = std::make_unique<document::RecoveryWriter>(made.release_value(), document::RecoveryWriterOptions { context.recovery_interval, context.wake });
    return offers;
}

void Application::ask_about(RecoveryOffer offer)
{
    auto const& entry = offer.entry;
    std::string const which = entry.original ? stdx::quoted(*entry.original)
                                             : stdx::concat({ stdx::quoted(entry.name), " (", tr("dialogs.recovery.never_saved"), ")" });
    std::string text = stdx::concat({ tr("dialogs.recovery.description"), "\n\n", which, "\n", tr("dialogs.recovery.kept_at"), " ", kept_at(entry.copied_at) });
    dialogs.choose(std::string(tr("dialogs.recovery.title")), std::move(text), { std::string(tr("dialogs.recovery.recover")), std::string(tr("dialogs.recovery.discard")) },
        [this, offer = std::move(offer)](std::optional<size_t> button) {
            if (button == 0) {
                recover(offer);
                return;
            }
            if (button == 1)
                discard(offer);
            // Put off: the copy stays for the next start, and the file opens as it is.
            if (offer.reopen_original && offer.entry.original)
                queue_path(*offer.entry.original);
        });
}

void Application::discard(RecoveryOffer const& offer)
{
    if (auto discarded = offer.run->discard(offer.entry.copy); discarded.is_error())
        messages.errors.push_back(stdx::concat({ tr("errors.recovery_copies_left_alone"), ": ", discarded.error().chain() }));
}

void Application::recover(RecoveryOffer offer)
{
    std::string copy_path = offer.run->copy_path(offer.entry);
    // The copy is read and checked in the loader's thread: a large one never holds the window.
    auto read = [run = offer.run, entry = offer.entry] { return run->read_copy(entry); };
    // The loader gone, nothing opens at all.
    if (send_loader_request(loader.requests, document::request::Open { copy_path, nullptr, true, std::move(read) }))
        return;
    m_awaited.push_back(copy_path);
    m_recovering.push_back(std::move(offer));
}

bool Application::take_recovered(document::OpenDocument& record)
{
    if (!record.path)
        return false;
    auto pending = std::find_if(m_recovering.begin(), m_recovering.end(), [&](RecoveryOffer const& offer) { return stdx::paths_equal(offer.run->copy_path(offer.entry), *record.path); });
    if (pending == m_recovering.end())
        return false;
    RecoveryOffer offer = std::move(*pending);
    m_recovering.erase(pending);
    auto const& entry = offer.entry;

    // The copy holds unsaved edits of its original: it opens with the original's path, and
    // Save writes over the original only when the user asks, and asks first when that file
    // changed since the copy's document read it. An original that is gone (or an entry of an
    // archive, which is never written) leaves a new document that Save As offers to keep in
    // the original's folder.
    std::optional<document::FileStamp> on_disk;
    if (entry.original)
        on_disk = document::FileStamp::of_path(*entry.original);
    record.file_name = entry.name;
    record.only_in_memory = true;
    if (on_disk) {
        record.path = entry.original;
        record.file_stamp = entry.original_stamp && *entry.original_stamp == *on_disk ? on_disk : entry.original_stamp;
    } else {
        record.path.reset();
        record.file_stamp.reset();
    }

    document::DocumentHandle handle;
    auto open = document_manager.find_by_path(record.path);
    if (open && !open->read()->has_unsaved_changes()) {
        // Its file is open as it is on disk: the recovered edits take its place there.
        {
            auto document = open->write();
            document->restore({ std::move(record.docx), cursor::EditTarget::caret(record.cursor) });
            document->history.reset();
            document->spare_base.reset();
            document->only_in_memory = true;
            document->file_stamp = record.file_stamp;
            document->file_name = record.file_name;
        }
        commands.push(command::FocusDocument { *open });
        handle = *open;
    } else {
        // Edits of its own are never replaced: the recovered ones open beside them, unnamed.
        if (open) {
            record.path.reset();
            record.file_stamp.reset();
        }
        if (!record.path && entry.original)
            record.origin_folder = folder_of(*entry.original);
        handle = open_focused(std::move(record));
    }
    if (unsaved_work.recovery)
        unsaved_work.recovery->adopt(handle, offer.run, entry);
    return true;
}

bool Application::recovery_failed(document::response::LoadFailed const& failed)
{
    auto pending = std::find_if(m_recovering.begin(), m_recovering.end(), [&](RecoveryOffer const& offer) { return stdx::paths_equal(offer.run->copy_path(offer.entry), failed.path); });
    if (pending == m_recovering.end())
        return false;
    messages.errors.push_back(translations::file_text("errors.recovery_copies_left_alone", failed.path, failed.reason));
    if (pending->reopen_original && pending->entry.original)
        queue_path(*pending->entry.original);
    m_recovering.erase(pending);
    answered(failed.path);
    return true;
}

void Application::keep_recovery_copies()
{
    if (!unsaved_work.recovery)
        return;
    unsaved_work.recovery->track(document_manager.unique_documents());
    for (auto& failure : unsaved_work.recovery->take_failures())
        messages.errors.push_back(stdx::concat({ tr("errors.recovery_copies_not_kept"), ": ", failure }));
    // Start-up is over once the documents it opened are shown: a crash from here on was not
    // caused by reopening them, and the next start reopens them again.
    if (!m_settled && loader.files_to_open.empty() && m_awaited.empty()
        && (!document_manager.focused() || focused_document_laid_out())) {
        m_settled = true;
        unsaved_work.recovery->mark_settled();
    }
}

bool Application::keep_unsaved_work(std::chrono::steady_clock::time_point deadline)
{
    return !unsaved_work.recovery || unsaved_work.recovery->flush(deadline);
}

void Application::end_from_outside()
{
    if (unsaved_work.recovery) {
        unsaved_work.recovery->track(document_manager.unique_documents());
        (void)unsaved_work.recovery->flush(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    }
    // What the provider rows held back; the clean exit stays unrecorded, so nothing the next
    // start does depends on this run's end having been in order.
    if (tools.settings_unsaved) {
        tools.settings_unsaved = false;
        settings.write(storage);
    }
}

}
