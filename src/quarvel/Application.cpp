#include "quarvel/Application.h"

#include "comparison/Redliner.h"
#include "platform/Process.h"
#include "quarvel/InstallId.h"
#include "quarvel/InterfaceLanguage.h"
#include "quarvel/panels/StartScreen.h"
#include "quarvel/panels/ToolTabs.h"
#include "quarvel/uis/bars/MenuBar.h"
#include "translations/CurrentLocale.h"

namespace quarvel::app {

std::atomic<bool> DARK_MODE { true };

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

Application::Application(platform::CredentialStore& credentials, std::optional<std::string> settings_directory, SettingsFile::Printer print)
    : settings(std::move(settings_directory), credentials, std::move(print))
{
}

std::unique_ptr<Application> Application::create(StartupContext context, std::vector<std::string> paths)
{
    std::unique_ptr<Application> application(new Application(context.credentials, context.settings_directory, context.print));
    bool previous_run_ended_cleanly = application->build_state(context);
    if (paths.empty() && previous_run_ended_cleanly) {
        auto& stored = application->storage;
        if (stored.active_folder)
            application->open_folder(*stored.active_folder);
        for (auto const& pane : std::vector(stored.panels)) {
            for (auto const& path : pane)
                application->open_file(path);
        }
    }
    for (auto& path : paths)
        application->open_file(std::move(path));
    return application;
}

bool Application::build_state(StartupContext const& context)
{
    storage = settings.read();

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

    if (storage.install_id.empty()) {
        storage.install_id = InstallId::compute(InstallId::gather(context.pointer));
        changed = true;
    }
    if (changed)
        settings.write(storage);

    DARK_MODE = storage.dark_mode;
    comparison::BLACKLINE_MODE = storage.blackline_mode;

    return stored_clean_exit;
}

void Application::update(Frame& frame)
{
    panels.begin_frame();
    handle_tool_shortcuts(*this, frame.input);
    menu_bar_panel(*this, frame);
    tool_tab_strip(*this, frame);
    tool_panel(*this, frame);
    if (!has_open_documents())
        start_screen(*this, frame);
}

void Application::exit()
{
    storage.clean_exit = true;
    settings.write(storage);
}

void Application::open_folder(std::string path)
{
    queue_path(std::move(path));
}

void Application::open_file(std::string path)
{
    queue_path(std::move(path));
}

void Application::queue_path(std::string path)
{
    auto name = last_component(path);
    files_to_open.push_back({ std::move(name), std::move(path) });
}

void Application::close_folder()
{
    storage.active_folder.reset();
    storage.panels.clear();
    settings.write(storage);
    std::lock_guard lock(pending_files->mutex);
    pending_files->files.clear();
}

void Application::open_new_window()
{
    auto executable = platform::Process::current_executable();
    if (executable.is_error())
        return;
    (void)platform::Process::spawn_detached(executable.value(), {});
}

}
