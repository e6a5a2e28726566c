/*
 * Runs matter downloads one after another on a worker thread and hands their results back to the
 * interface thread. Submitting the dialog makes the folder, fills a job and passes it to start,
 * which runs it or queues it. The worker and the owner share one Run, whose done flag marks the
 * report as complete. A poll or finish_all then joins the worker, collects errors, folder and
 * report, and starts the next waiting job.
 */
#include "quarvel/uis/modals/MatterDownload.h"

#include "quarvel/AppTranslate.h"
#include "quarvel/storage/SettingsFile.h"
#include "quarvel/uis/modals/Modal.h"
#include "stdx/Concat.h"

#include <atomic>

namespace quarvel::app {

// Held by both the owner and the worker through a shared pointer. The worker writes the report
// without a lock, so the owner may read it only after seeing done or joining the thread; progress
// is what may be read meanwhile.
struct MatterDownloads::Run {
    dms::MatterJob job;
    dms::MatterProgress progress;
    dms::MatterReport report;
    std::atomic<bool> done { false };
};

// The cancel flags are set before the join, so that the wait is for a run told to stop and not for
// a whole download. The join itself is required: destroying a joinable std::thread ends the
// process.
MatterDownloads::~MatterDownloads()
{
    for (auto& job : m_waiting)
        job.cancel->store(true);
    if (m_running)
        m_running->job.cancel->store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void MatterDownloads::start(dms::MatterJob job)
{
    m_waiting.push_back(std::move(job));
    if (!m_running)
        start_next();
}

// Call it only with no worker left to join, since assigning over a joinable std::thread ends the
// process. With an empty queue m_running stays null, which is what busy and the loop in finish_all
// rely on.
void MatterDownloads::start_next()
{
    if (m_waiting.empty())
        return;
    auto run = std::make_shared<Run>();
    run->job = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_running = run;
    run->progress.changed = wake;
    // The lambda copies the run pointer and the callback, so the worker touches no member of this
    // object.
    m_worker = std::thread([run, wake = wake] {
        // An exception leaving a thread function would end the process, so each one becomes an
        // error line in the report.
        try {
            run->report = dms::download_matter(run->job, run->progress);
        } catch (std::exception const& error) {
            run->report.errors.push_back(stdx::concat({ tr("errors.matter_download_failed"), ": ", error.what() }));
        } catch (...) {
            run->report.errors.push_back(std::string(tr("errors.matter_download_failed")));
        }
        // Set after the last write to the report and before the wake-up, so the frame that the
        // wake-up causes can already find the run finished.
        run->done.store(true, std::memory_order_release);
        if (wake)
            wake();
    });
}

// Needs a run in m_running. The join returns almost at once when poll has seen done, but from
// finish_all it is the actual wait for the download.
void MatterDownloads::take_finished(std::vector<std::string>& errors)
{
    m_worker.join();
    auto run = std::exchange(m_running, {});
    for (auto& error : run->report.errors)
        errors.push_back(error);
    auto const& report = run->report;
    // A run with 0 written and 3 unchanged still has documents to show. With both at 0, the folder
    // is shown only if the search listed exactly zero documents.
    if (report.written + report.unchanged > 0 || report.listed == size_t { 0 })
        m_to_show.push_back(run->job.folder.path);
    // Moved last, because the reference above still reads this report.
    m_reports.push_back(std::move(run->report));
}

void MatterDownloads::poll(std::vector<std::string>& errors)
{
    // The acquire load pairs with the worker's release store, making the finished report visible
    // on this thread.
    if (!m_running || !m_running->done.load(std::memory_order_acquire))
        return;
    take_finished(errors);
    start_next();
}

void MatterDownloads::finish_all(std::vector<std::string>& errors)
{
    // With one run going on and two waiting, this passes three times; the last start_next finds
    // the queue empty and leaves m_running null.
    while (m_running) {
        take_finished(errors);
        start_next();
    }
}

std::optional<std::string> MatterDownloads::status_text() const
{
    if (!m_running)
        return std::nullopt;
    auto const& run = *m_running;
    std::string const matter = stdx::concat({ run.job.client_id, "/", run.job.matter_id });
    switch (run.progress.phase.load()) {
    case dms::MatterProgress::Phase::SigningIn:
        return stdx::concat({ tr("modals.dms.matter"), " ", matter, ": ", tr("modals.dms.signing_in") });
    case dms::MatterProgress::Phase::Searching:
        return stdx::concat({ tr("modals.dms.matter"), " ", matter, ": ", tr("modals.dms.searching") });
    case dms::MatterProgress::Phase::Downloading:
    case dms::MatterProgress::Phase::Finished:
        break;
    }
    // The two counts are loaded separately while the worker goes on, so they can come from
    // slightly different moments.
    return stdx::concat({ tr("modals.dms.matter"), " ", matter, ": ", std::to_string(run.progress.done.load()), " ", tr("elements.search.results.of"), " ",
        std::to_string(run.progress.total.load()), " ", tr("modals.dms.documents") });
}

MatterDownloads& matter_downloads(ModalTargets const& targets)
{
    // The slot is a reference inside the const targets, so it can be filled here. The wake-up is
    // set only at creation; later calls keep the first one.
    if (!targets.matter_downloads) {
        targets.matter_downloads = std::make_shared<MatterDownloads>();
        targets.matter_downloads->wake = targets.wake_window;
    }
    return *targets.matter_downloads;
}

// Steps on this thread: the folder, made; the sign-in, search, downloads and writes then run
// on the worker, one run after another. The library and its tabs stay as they are until a
// run has something to show: then the matter folder opens as the library.
void Modal::submit_matter(Matter& matter, ModalTargets const& targets)
{
    // Set before the steps that can fail, so the dialog closes on the error returns too and the
    // message goes to the error list instead.
    matter.close = true;
    auto folder = dms::matter_folder(targets.settings.directory(), matter.client_id, matter.matter_id);
    if (folder.is_error()) {
        targets.errors.push_back(folder.error().message());
        return;
    }
    auto made = dms::make_matter_folder(*folder);
    if (made.is_error()) {
        targets.errors.push_back(made.error().chain());
        return;
    }

    auto& downloads = matter_downloads(targets);
    dms::MatterJob job;
    job.client_id = matter.client_id;
    job.matter_id = matter.matter_id;
    job.folder = *folder;
    job.made_folders = made.release_value();
    job.account = downloads.account;
    // The job keeps a plain pointer to the store, so the settings must outlive the run and any
    // wait in the queue.
    job.store = &targets.settings.credential_store();
    job.loader = downloads.loader;
    if (auto const& data = targets.settings.directory()) {
        stdx::AppDirectories directories;
        directories.data_dir = *data;
        job.directories = std::move(directories);
    }
    job.limits = downloads.limits;
    downloads.start(std::move(job));
}

}
