#pragma once

#include "dms/MatterDownload.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quarvel::app {

// The open-matter downloads: one run at a time on a worker thread (no network on the
// interface thread); a run asked for meanwhile waits for the one going on to end.
class MatterDownloads {
public:
    // Deployment settings and the credentials' loader; tests put a stub service's.
    dms::MatterAccount account { dms::MatterAccount::built_in() };
    dms::CredentialsLoader* loader { &dms::CredentialsLoader::process() };
    platform::HttpLimits limits { dms::DmsClient::http_limits() };
    // Called on the worker as a run goes on and when it ends (the window's wake-up).
    std::function<void()> wake;

    MatterDownloads() = default;
    MatterDownloads(MatterDownloads const&) = delete;
    MatterDownloads& operator=(MatterDownloads const&) = delete;
    // Exit abandons the transfer in progress and waits for the worker.
    ~MatterDownloads();

    // Starts the run, or queues it behind the one going on.
    void start(dms::MatterJob);
    // Once a frame: a finished run's errors go to `errors`, and the next waiting run starts.
    void poll(std::vector<std::string>& errors);
    bool busy() const { return m_running != nullptr; }
    // What the status bar shows while a run goes on.
    std::optional<std::string> status_text() const;
    // Waits for every run, taking their errors (tests, and nothing per frame).
    void finish_all(std::vector<std::string>& errors);
    // The reports of the finished runs, oldest first.
    std::vector<dms::MatterReport> const& reports() const { return m_reports; }
    // The matter folders of finished runs that have something to show (documents in the
    // folder, or a matter the search found empty), oldest first; a failed run gives none.
    std::vector<std::string> take_folders_to_show() { return std::exchange(m_to_show, {}); }

private:
    struct Run;
    void start_next();
    void take_finished(std::vector<std::string>& errors);

    std::shared_ptr<Run> m_running;
    std::thread m_worker;
    std::deque<dms::MatterJob> m_waiting;
    std::vector<dms::MatterReport> m_reports;
    std::vector<std::string> m_to_show;
};

struct ModalTargets;
// The application's downloads, made on first use.
MatterDownloads& matter_downloads(ModalTargets const&);

}
