#pragma once

#include "platform/HttpClient.h"
#include "platform/Process.h"
#include "stdx/ErrorOr.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quarvel::app {

enum class RestartChoice : uint8_t {
    Now,
    Later,
};

// What the update takes from the rest of the program; tests give their own.
struct SelfUpdateHooks {
    // Asks whether to restart now or later while work is unsaved; the answer comes back
    // through the callback, on the main thread, in this frame or a later one.
    std::function<void(std::function<void(RestartChoice)> answer)> ask_restart;
    // The document view's question before closing unsaved documents; true to go on.
    std::function<void(std::function<void(bool proceed)> answer)> confirm_close;
    // Writes the clean-exit flag into the settings file.
    std::function<void(bool clean_exit)> write_clean_exit;
    // Starts a program without waiting for it.
    std::function<stdx::ErrorOr<void>(std::string const& program, std::vector<std::string> const& arguments, std::vector<platform::EnvironmentVariable> const& environment)> start;
    // Ends the process with exit status 0.
    std::function<void()> exit;
};

struct SelfUpdateOptions {
    // Scheme and host of the maker's services; the archive lies under "/static".
    std::string origin;
    // The raw Ed25519 key releases are signed with.
    std::string public_key;
    // The directory holding "quarvel" and "updater".
    std::string installation;
    // Where the private directory of the download is made.
    std::string temporary_root { "/tmp" };
    platform::HttpLimits archive_limits { .max_body = size_t(512) << 20 };
    platform::HttpLimits signature_limits { .max_body = 64 * 1024 };
};

struct SelfUpdateSetup {
    SelfUpdateOptions options;
    SelfUpdateHooks hooks;
};

// The release archive, its signature and the program that installs it.
inline constexpr char update_archive_name[] = "quarvel-linux-x86_64.zip";
inline constexpr char update_signature_name[] = "quarvel-linux-x86_64.zip.sig";
inline constexpr char updater_program_name[] = "updater";
// The updater's third argument when it is not to start the program again.
inline constexpr char updater_no_restart[] = "--no-restart";

// The build's key (empty when the build does not update itself), the executable's
// directory, TMPDIR (else "/tmp"), the process's own start and exit, and the settings hook
// given. Nothing when self-update is off or the executable cannot be found.
std::optional<SelfUpdateSetup> default_self_update(std::function<void(bool clean_exit)> write_clean_exit, std::function<void(std::function<void(RestartChoice)>)> ask_restart, std::function<void(std::function<void(bool)>)> confirm_close);

// One installation of a newer version. A worker thread downloads the archive and its
// signature (within the limits), checks the signature on the bytes in memory and only then
// writes them, with a copy of the updater, into a new private directory. The main thread
// polls it each frame: without unsaved work it hands over to the updater and ends the
// process; with unsaved work it asks first. Every failure gives up quietly and removes the
// private directory.
class SelfUpdate {
public:
    enum class Progress : uint8_t {
        // Downloading, or waiting for the user's answer.
        Working,
        // Put off until the orderly exit.
        Deferred,
        // Handed over, or given up.
        Finished,
    };

    static std::unique_ptr<SelfUpdate> start(SelfUpdateSetup);
    SelfUpdate(SelfUpdate const&) = delete;
    SelfUpdate& operator=(SelfUpdate const&) = delete;
    // Stops the download and removes what was not handed over.
    ~SelfUpdate();

    // Main thread, once per frame. `has_unsaved_work` is asked only once the archive is ready.
    Progress poll(std::function<bool()> const& has_unsaved_work);
    // The orderly exit after "later": hands over without a restart.
    void install_at_exit();

    // Where the archive was put; empty before that and after giving up.
    std::string const& private_directory() const { return m_private_directory; }

private:
    explicit SelfUpdate(SelfUpdateSetup);

    enum class Stage : uint8_t {
        Downloading,
        Asking,
        Closing,
        Deferred,
        Finished,
    };

    struct Prepared {
        std::string directory;
        std::string archive;
        std::string updater;
    };

    void download();
    stdx::ErrorOr<Prepared> fetch_and_prepare();
    void hand_over();
    void give_up();

    SelfUpdateSetup m_setup;
    Stage m_stage { Stage::Downloading };
    std::string m_private_directory;
    std::optional<Prepared> m_prepared;

    // The worker's result, and the user's answers, shared with callbacks that may outlive us.
    struct Shared {
        std::mutex mutex;
        bool done { false };
        std::optional<stdx::ErrorOr<Prepared>> result;
        std::optional<RestartChoice> choice;
        std::optional<bool> proceed;
    };
    std::shared_ptr<Shared> m_shared { std::make_shared<Shared>() };
    std::atomic<bool> m_cancel { false };
    std::thread m_worker;
};

}
