#include "quarvel/GuiRunner.h"

#include "platform/CredentialStore.h"
#include "platform/Pasteboard.h"
#include "platform/Process.h"
#include "platform/Texture.h"
#include "quarvel/Application.h"
#include "quarvel/EmbeddedImages.h"
#include "quarvel/Entry.h"
#include "quarvel/InterfaceLanguage.h"
#include "quarvel/Launcher.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace quarvel::app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto focused_frame_interval = std::chrono::milliseconds(16);
constexpr auto unfocused_frame_interval = std::chrono::milliseconds(500);
constexpr int default_screenshot_frame = 3;

struct ScreenshotRequest {
    std::string path;
    int frame { default_screenshot_frame };
};

std::optional<ScreenshotRequest> screenshot_request()
{
    auto path = platform::Process::environment_variable(GuiRunner::screenshot_variable);
    if (!path || path->empty())
        return std::nullopt;
    ScreenshotRequest request { *path };
    if (auto text = platform::Process::environment_variable(GuiRunner::screenshot_frame_variable)) {
        int frame = 0;
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), frame);
        if (error == std::errc() && end == text->data() + text->size() && frame > 0)
            request.frame = frame;
    }
    return request;
}

platform::RgbaImage decode_or_empty(std::span<unsigned char const> png)
{
    auto image = platform::RgbaImage::decode_png(png);
    return image.is_error() ? platform::RgbaImage {} : image.release_value();
}

}

platform::WindowOptions GuiRunner::window_options()
{
    platform::WindowOptions options;
    options.title = "Quarvel";
    options.width = 1280;
    options.height = 720;
    options.x = 3;
    options.y = 3;
    options.resizable = platform::WindowResizable::Yes;
    options.decorations = platform::WindowDecorations::None;
    options.icon = decode_or_empty(embedded::window_icon());
    return options;
}

stdx::ErrorOr<void> GuiRunner::run(std::vector<std::string> paths)
{
    // Declared before the window, so that it is closed after it: at exit a clipboard
    // manager is handed what the program copied.
    std::unique_ptr<platform::Pasteboard> pasteboard;
    auto created = platform::Window::create(window_options());
    if (created.is_error())
        return Entry::start_error(created.error().chain());
    auto window = created.release_value();
    // Opened after the window, whose library resets the process's X error handler while it
    // creates one.
    pasteboard = platform::Pasteboard::open_default();
    window->use_pasteboard(*pasteboard);

    auto credentials = platform::CredentialStore::open_default();
    std::optional<std::pair<float, float>> pointer;
    if (auto position = window->pointer_position())
        pointer = std::pair { position->x, position->y };
    auto application = Application::create(
        StartupContext {
            .credentials = *credentials,
            .settings_directory = SettingsFile::storage_dir(),
            .preferred_languages = InterfaceLanguage::preferred_languages(),
            .pointer = pointer,
        },
        std::move(paths));

    // A failure leaves links without a handler; the program runs all the same.
    if (auto applications = Launcher::applications_dir()) {
        if (auto executable = platform::Process::current_executable(); !executable.is_error())
            (void)Launcher::install_desktop_entry(*applications, executable.value());
    }

    auto logo = platform::Texture::upload(decode_or_empty(embedded::logo_grayscale()));
    auto screenshot = screenshot_request();
    Frame frame { *window, window->input(), window->fonts(), logo.is_empty() ? nullptr : logo.toolkit_id() };

    int frames = 0;
    while (!window->close_requested()) {
        auto started = Clock::now();
        window->begin_frame();
        application->update(frame);
        window->render();
        if (screenshot && ++frames == screenshot->frame) {
            if (auto written = window->read_back_buffer().write_png(screenshot->path); written.is_error())
                std::fprintf(stderr, "%s\n", written.error().chain().c_str());
            window->request_close();
        }
        window->present();

        auto interval = window->is_focused() ? focused_frame_interval : unfocused_frame_interval;
        auto remaining = std::chrono::duration<double>(interval - (Clock::now() - started)).count();
        window->wait_events(screenshot ? 0 : remaining);
    }
    application->exit();
    return {};
}

}
