#include "quarvel/Application.h"

#include "comparison/Redliner.h"
#include "platform/Dialogs.h"
#include "platform/EmbeddedFonts.h"
#include "platform/Process.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/InstallId.h"
#include "quarvel/InterfaceLanguage.h"
#include "quarvel/panels/StartScreen.h"
#include "quarvel/panels/ToolTabs.h"
#include "quarvel/uis/bars/MenuBar.h"
#include "rendering/fonts/FontData.h"
#include "rendering/text/CoverageCurve.h"
#include "stdx/Paths.h"
#include "translations/CurrentLocale.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quarvel::app {

namespace {

// The last component of a path; empty when it has none ("/", "..").
std::string last_component(std::string_view path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name == ".." || name == "/")
        return {};
    return std::string(name);
}

}

Application::Application(Services const& services, std::optional<std::string> settings_directory, SettingsFile::Printer print)
    : settings(std::move(settings_directory), services.credentials, std::move(print))
    , open_url(services.open_url)
    , dialogs(services.dialogs)
    , pasteboard(services.pasteboard)
{
    loader.start_worker = services.start_worker;
    // Through the member: tests give another worker after the start.
    background.redline_work.set_worker([this](std::function<void()> job) { loader.start_worker(std::move(job)); }, {});
}

std::unique_ptr<Application> Application::create(StartupContext context, std::vector<std::string> paths)
{
    // Every service is the caller's; none is made up here. A missing one is a fault of the
    // caller's code, never of the user's input.
    if (char const* missing = context.services.missing()) {
        std::fprintf(stderr, "Start-up was given no %s service.\n", missing);
        std::abort();
    }
    std::unique_ptr<Application> application(new Application(context.services, context.settings_directory, context.print));
    bool previous_run_ended_cleanly = application->build_state(context);
    bool settled_run_ended = false;
    auto offers = application->start_recovery(context, settled_run_ended);
    application->start_update(context);
    // A run that ended out of order after its start-up (killed, its session gone) comes back
    // as an orderly one does; one that ended while reopening is not reopened again.
    if (paths.empty() && (previous_run_ended_cleanly || settled_run_ended)) {
        auto& stored = application->storage;
        // Opened by the first frame, in this order.
        if (stored.active_folder)
            application->queue_path(*stored.active_folder);
        for (auto const& pane : std::vector(stored.panels)) {
            for (auto const& path : pane) {
                // A document with unsaved edits to recover opens once the user has answered.
                auto offered = std::find_if(offers.begin(), offers.end(), [&](RecoveryOffer const& offer) { return offer.entry.original && stdx::paths_equal(*offer.entry.original, path); });
                if (offered != offers.end()) {
                    offered->reopen_original = true;
                    continue;
                }
                // Their tabs come back in the stored order, whatever order they load in.
                application->m_opening_order.push_back({ path, false });
                application->queue_path(path);
            }
        }
    }
    for (auto& offer : offers)
        application->ask_about(std::move(offer));
    for (auto const& path : paths)
        application->m_opening_order.push_back({ path, false });
    for (auto& path : paths) {
        // On its way already: filed in the library and awaited, as the opening step does.
        if (std::find(context.requested_early.begin(), context.requested_early.end(), path) != context.requested_early.end()) {
            if (application->document_manager.library.lies_in_folder(path))
                application->document_manager.library.root.insert_path(path);
            application->m_awaited.push_back(std::move(path));
            continue;
        }
        application->queue_path(std::move(path));
    }
    return application;
}

bool Application::build_state(StartupContext& context)
{
    storage = settings.read();
    // Relative paths of earlier versions name files from the folder the program was started
    // in, as they did when the earlier version reopened them.
    std::error_code no_directory;
    if (auto const directory = std::filesystem::current_path(no_directory); !no_directory)
        storage.resolve_relative_paths(directory.string());

    // The document fonts: the atlas texture, the system fonts and the built-in ones.
    layout_context = context.device ? rendering::LayoutContext::start(*context.device, context.font_directories)
                                    : rendering::LayoutContext::with_builtin_fonts();
    // The line-break mark is drawn from the interface's icon font, as the interface draws it.
    layout_context.font_registry.library.add_marks_font(rendering::FontBytes { std::make_shared<rendering::FontData const>(rendering::FontData::borrowed(platform::embedded::material_icons())), 0 });
    layout_context.show_formatting_marks = storage.formatting_marks;
    layout_context.dark_mode = display_mode();

    // Cleared in the file before anything of the previous run is reopened (that happens after
    // this returns): should reopening crash, the next start does not reopen the same again.
    // The file is written once, for every change made here.
    bool changed = false;
    bool stored_clean_exit = storage.clean_exit;
    if (stored_clean_exit) {
        storage.clean_exit = false;
        changed = true;
    }

    if (storage.language) {
        translations::set_current_locale(*storage.language);
    } else if (auto code = InterfaceLanguage::match_offered(context.preferred_languages)) {
        translations::set_current_locale(*code);
        storage.language = std::move(code);
        changed = true;
    } else {
        translations::set_current_locale("en");
    }
    dialogs.set_words(dialog_words());

    if (storage.install_id.empty()) {
        storage.install_id = InstallId::compute(InstallId::gather(context.pointer));
        changed = true;
    }
    if (changed)
        settings.write(storage);

    wake_window = context.wake;
    // An undo replayed off the window's thread goes back with the frame its end wakes.
    editor.wake = context.wake;
    background.redline_work.set_worker([this](std::function<void()> job) { loader.start_worker(std::move(job)); }, wake_window);
    loader.watcher_state = context.watcher_state ? std::move(context.watcher_state) : std::make_shared<document::WatcherState>();
    {
        // The watcher's finds are taken in the frame its wake-up brings.
        std::lock_guard lock(loader.watcher_state->mutex);
        loader.watcher_state->waker = context.wake;
    }
    loader.requests = std::move(context.loader_requests);
    loader.responses = std::move(context.loader_responses);
    editor.identity = storage.identity;
    frame_state.started_at = rendering::monotonic_now();
    view.caret_epoch = rendering::monotonic_now();

    return stored_clean_exit;
}

void Application::exit()
{
    // Nothing unsaved is left but what the user gave up.
    if (unsaved_work.recovery)
        unsaved_work.recovery->finish();
    storage.clean_exit = true;
    // What the provider rows held back is written with it.
    tools.settings_unsaved = false;
    settings.write(storage);
    // An update the user put off is installed now, without a restart.
    install_update_at_exit(background.update_state);
}

void Application::queue_path(std::string path)
{
    auto name = last_component(path);
    loader.files_to_open.push_back({ std::move(name), std::move(path) });
}

bool Application::has_open_documents() const
{
    return !document_manager.panes.empty() && !document_manager.panes.front().tabs.empty();
}

bool Application::has_library_location() const
{
    return document_manager.library.root.path.has_value();
}

bool Application::has_unsaved_changes() const
{
    for (auto const& handle : document_manager.unique_documents()) {
        if (handle.read()->has_unsaved_changes())
            return true;
    }
    return false;
}

bool Application::library_described() const
{
    auto const& root = document_manager.library.root;
    return root.path && !root.is_empty() && root.all_described();
}

bool Application::focused_document_laid_out() const
{
    auto focused = document_manager.focused();
    if (!focused)
        return false;
    auto document = focused->read();
    // A locked document shows its overlay: nothing to lay out.
    if (document->is_pdf || document->locked)
        return m_awaited.empty();
    bool const laid_out = document->laid_out() && document->canvas.has_pages() && document->first_pages != document::OpenDocument::FirstPages::Shown;
    // An edit queued (by a pane or the find bar, drawn after the frame's edits) is not shown yet.
    if (!laid_out || !m_awaited.empty() || editor.waiting_paste() || editor.applying_paste() || editor.undoing() || editor.queued() > 0)
        return false;
    if (background.redline_work.pending())
        return false;
    std::lock_guard lock(loader.pending_files->mutex);
    return loader.pending_files->files.empty() && loader.pending_files->reading == 0;
}

void Application::close_folder()
{
    document_manager.close_folder();
    watch(document::WatchLocation::none());
    // Documents the loader finishes for the old library are dropped until it confirms.
    if (!send_loader_request(loader.requests, document::request::Reset {}))
        loader.reset_pending = true;
    storage.active_folder.reset();
    storage.panels.clear();
    settings.write(storage);
    // Answers to the opens under way are dropped with the reset.
    m_awaited.clear();
    m_descriptions_asked = 0;
    m_opening_order.clear();
    std::lock_guard lock(loader.pending_files->mutex);
    loader.pending_files->files.clear();
}

void Application::open_new_window()
{
    auto executable = platform::Process::current_executable();
    if (executable.is_error())
        return;
    (void)platform::Process::spawn_detached(executable.value(), {});
}

}
