/*
 * Fetches a signed release on a worker thread, then has the main thread install it by starting a
 * separate updater program. The worker leaves its result in a mutex-guarded shared block; poll
 * takes it from there, goes through the questions when work is unsaved, and ends in a hand-over, a
 * deferral or giving up. The user's answers arrive through the same block, so the callbacks never
 * touch the object itself. The private directory passes from the worker to this object and, once
 * the updater has started, to the updater.
 */
#include "quarvel/application/SelfUpdate.h"

#include "platform/PrivateFiles.h"
#include "platform/UpdateSignature.h"
#include "stdx/Base64.h"
#include "stdx/Paths.h"

#include <cstdio>

namespace quarvel::app {

using platform::PrivateFiles;

std::optional<SelfUpdateSetup> default_self_update(std::function<void(bool)> write_clean_exit, std::function<void(std::function<void(RestartChoice)>)> ask_restart, std::function<void(std::function<void(bool)>)> confirm_close)
{
    std::string_view key_text = QUARVEL_UPDATE_PUBLIC_KEY;
    if (key_text.empty())
        return std::nullopt;
    // The error is tested first because a failed decode has no size to compare. A key of the wrong
    // length turns self-update off before anything is downloaded.
    auto key = stdx::base64_decode(key_text);
    if (key.is_error() || key->size() != platform::UpdateSignature::public_key_size)
        return std::nullopt;
    auto executable = platform::Process::current_executable();
    if (executable.is_error())
        return std::nullopt;
    auto directory = stdx::parent_path(*executable);
    if (!directory)
        return std::nullopt;

    SelfUpdateSetup setup;
    setup.options.origin = QUARVEL_SERVICE_ORIGIN;
    setup.options.public_key = key.release_value();
    setup.options.installation = std::string(*directory);
    // An empty TMPDIR counts as unset and leaves the default root in place.
    if (auto temporary = platform::Process::environment_variable("TMPDIR"); temporary && !temporary->empty())
        setup.options.temporary_root = *temporary;
    setup.hooks.ask_restart = std::move(ask_restart);
    setup.hooks.confirm_close = std::move(confirm_close);
    setup.hooks.write_clean_exit = std::move(write_clean_exit);
    setup.hooks.start = [](std::string const& program, std::vector<std::string> const& arguments, std::vector<platform::EnvironmentVariable> const& environment) {
        return platform::Process::spawn_detached(program, arguments, environment);
    };
    // _Exit runs no destructors or atexit handlers and may leave buffered output unwritten, hence
    // the flush before it.
    setup.hooks.exit = [] {
        std::fflush(stdout);
        std::_Exit(0);
    };
    return setup;
}

std::unique_ptr<SelfUpdate> SelfUpdate::start(SelfUpdateSetup setup)
{
    // The thread starts only once the object has its final heap address, because the worker keeps
    // a raw pointer to it until the destructor or poll joins.
    std::unique_ptr<SelfUpdate> update(new SelfUpdate(std::move(setup)));
    update->m_worker = std::thread([raw = update.get()] { raw->download(); });
    return update;
}

SelfUpdate::SelfUpdate(SelfUpdateSetup setup)
    : m_setup(std::move(setup))
{
}

SelfUpdate::~SelfUpdate()
{
    // The flag reaches the running request through get. The join must come before the members are
    // destroyed, since the worker still reads m_setup and m_shared.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
    // A result the main thread never took.
    if (!m_prepared) {
        std::lock_guard guard(m_shared->mutex);
        if (m_shared->result && !m_shared->result->is_error())
            PrivateFiles::remove_tree(m_shared->result->value().directory);
    }
    // A deferred update that install_at_exit never took, or one with a question still open, loses
    // its directory here; after a hand-over the stage is Finished and the directory stays.
    if (m_stage != Stage::Finished)
        give_up();
}

void SelfUpdate::download()
{
    // The slow work runs without the lock, so poll is never held up by the network. Result and
    // done are then set under one lock, so done implies a stored result.
    auto result = fetch_and_prepare();
    std::lock_guard guard(m_shared->mutex);
    m_shared->result.emplace(std::move(result));
    m_shared->done = true;
}

stdx::ErrorOr<SelfUpdate::Prepared> SelfUpdate::fetch_and_prepare()
{
    auto const& options = m_setup.options;
    // Each file gets its own client because the limits differ. Any status but 200 is an error, so
    // an error page is never taken for an archive.
    auto fetch = [&](char const* name, platform::HttpLimits const& limits) -> stdx::ErrorOr<std::string> {
        auto client = platform::HttpClient::create(limits);
        if (client.is_error())
            return client.release_error();
        auto answer = client->get(options.origin + "/static/" + name, {}, &m_cancel);
        if (answer.is_error())
            return answer.release_error();
        if (answer->status != 200)
            return stdx::Report("The download of " + std::string(name) + " answered " + std::to_string(answer->status));
        return std::move(answer->body);
    };
    auto archive = fetch(update_archive_name, options.archive_limits);
    if (archive.is_error())
        return archive.release_error();
    auto signature = fetch(update_signature_name, options.signature_limits);
    if (signature.is_error())
        return signature.release_error();
    // Nothing is written before the bytes are known to be the signer's.
    if (auto verified = platform::UpdateSignature::verify(options.public_key, *archive, *signature); verified.is_error())
        return verified.release_error();
    auto updater_source = PrivateFiles::read_file(stdx::join_path(options.installation, updater_program_name), size_t(256) << 20);
    if (updater_source.is_error())
        return updater_source.release_error();

    auto directory = PrivateFiles::make_directory(options.temporary_root, "quarvel-update-");
    if (directory.is_error())
        return directory.release_error();
    Prepared prepared { *directory, stdx::join_path(*directory, update_archive_name), stdx::join_path(*directory, updater_program_name) };
    // Each write runs only if the one before it succeeded, so written keeps the first error. Mode
    // 0700 lets the owner execute the updater copy; the other two files need only 0600.
    auto written = PrivateFiles::write_new_file(prepared.archive, *archive, 0600);
    if (!written.is_error())
        written = PrivateFiles::write_new_file(stdx::join_path(*directory, update_signature_name), *signature, 0600);
    if (!written.is_error())
        written = PrivateFiles::write_new_file(prepared.updater, *updater_source, 0700);
    // No one else knows the directory yet, so a failed write must remove it here.
    if (written.is_error()) {
        PrivateFiles::remove_tree(prepared.directory);
        return written.release_error();
    }
    return prepared;
}

SelfUpdate::Progress SelfUpdate::poll(std::function<bool()> const& has_unsaved_work)
{
    switch (m_stage) {
    case Stage::Downloading: {
        std::optional<stdx::ErrorOr<Prepared>> result;
        {
            std::lock_guard guard(m_shared->mutex);
            if (!m_shared->done)
                return Progress::Working;
            result = std::move(m_shared->result);
            m_shared->result.reset();
        }
        // The worker sets done as its last act under the lock, so this join is short.
        if (m_worker.joinable())
            m_worker.join();
        if (!result || result->is_error()) {
            m_stage = Stage::Finished;
            return Progress::Finished;
        }
        m_prepared = result->release_value();
        m_private_directory = m_prepared->directory;
        // The mutex is free while the hook runs: its callback may answer at once and locks the
        // same mutex, which would deadlock if poll still held it.
        if (has_unsaved_work && has_unsaved_work() && m_setup.hooks.ask_restart) {
            m_stage = Stage::Asking;
            m_setup.hooks.ask_restart([shared = m_shared](RestartChoice choice) {
                std::lock_guard guard(shared->mutex);
                shared->choice = choice;
            });
            // Polling again picks up an immediate answer in the same frame. If both questions are
            // answered at once, one call goes from Downloading through Asking and Closing to the
            // hand-over.
            return poll(has_unsaved_work);
        }
        hand_over();
        return Progress::Finished;
    }
    case Stage::Asking: {
        std::optional<RestartChoice> choice;
        {
            std::lock_guard guard(m_shared->mutex);
            choice = m_shared->choice;
        }
        if (!choice)
            return Progress::Working;
        // Without a closing question to ask, even Now is put off to the exit.
        if (*choice == RestartChoice::Later || !m_setup.hooks.confirm_close) {
            m_stage = Stage::Deferred;
            return Progress::Deferred;
        }
        m_stage = Stage::Closing;
        m_setup.hooks.confirm_close([shared = m_shared](bool proceed) {
            std::lock_guard guard(shared->mutex);
            shared->proceed = proceed;
        });
        return poll(has_unsaved_work);
    }
    case Stage::Closing: {
        std::optional<bool> proceed;
        {
            std::lock_guard guard(m_shared->mutex);
            proceed = m_shared->proceed;
        }
        if (!proceed)
            return Progress::Working;
        // Cancelling the closing question puts the update off to the exit.
        if (!*proceed) {
            m_stage = Stage::Deferred;
            return Progress::Deferred;
        }
        hand_over();
        return Progress::Finished;
    }
    case Stage::Deferred:
        return Progress::Deferred;
    case Stage::Finished:
        return Progress::Finished;
    }
    return Progress::Finished;
}

void SelfUpdate::hand_over()
{
    auto const& hooks = m_setup.hooks;
    // The next start must not take the hand-over for a crash; a failure puts the guard back.
    if (hooks.write_clean_exit)
        hooks.write_clean_exit(true);
    auto started = hooks.start(m_prepared->updater, { m_setup.options.installation, m_prepared->archive }, {});
    if (started.is_error()) {
        if (hooks.write_clean_exit)
            hooks.write_clean_exit(false);
        give_up();
        return;
    }
    // The updater owns the private directory from here on.
    m_prepared.reset();
    m_private_directory.clear();
    // The state is settled before exit is called, so a hook that returns, unlike the default one,
    // leaves an object whose destructor removes nothing.
    m_stage = Stage::Finished;
    hooks.exit();
}

// Does nothing unless the update was deferred, so a second call is harmless. It neither writes the
// clean-exit flag nor ends the process, as the caller is already exiting.
void SelfUpdate::install_at_exit()
{
    if (m_stage != Stage::Deferred || !m_prepared)
        return;
    auto started = m_setup.hooks.start(m_prepared->updater, { m_setup.options.installation, m_prepared->archive, updater_no_restart }, {});
    if (started.is_error()) {
        give_up();
        return;
    }
    m_prepared.reset();
    m_private_directory.clear();
    m_stage = Stage::Finished;
}

// Can be called with or without a prepared download; the directory is removed before the record of
// its path is dropped.
void SelfUpdate::give_up()
{
    if (m_prepared)
        PrivateFiles::remove_tree(m_prepared->directory);
    m_prepared.reset();
    m_private_directory.clear();
    m_stage = Stage::Finished;
}

}
