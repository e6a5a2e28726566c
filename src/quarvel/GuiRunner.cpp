#include "quarvel/GuiRunner.h"

#include "platform/CredentialStore.h"
#include "platform/DisplayLoss.h"
#include "platform/EndSignals.h"
#include "platform/Pasteboard.h"
#include "platform/Process.h"
#include "platform/Texture.h"
#include "quarvel/Application.h"
#include "quarvel/EmbeddedImages.h"
#include "quarvel/Entry.h"
#include "quarvel/InterfaceLanguage.h"
#include "quarvel/Launcher.h"
#include "quarvel/application/FileDialogs.h"
#include "quarvel/application/ScriptPlayer.h"
#include "quarvel/application/WindowHost.h"
#include "document/DocumentServer.h"
#include "document/Watcher.h"
#include "pdf/MuPdfBackend.h"
#include "platform/InAppDialogs.h"
#include "platform/ItemRects.h"
#include "platform/UrlOpener.h"
#include "stdx/PacedWake.h"
#include "stdx/StartupMarks.h"

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace quarvel::app {

namespace {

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

// How far a recovery copy may lag its document: QUARVEL_RECOVERY_INTERVAL seconds when it
// holds a number from 0.05 to 3600, else the default.
std::chrono::milliseconds recovery_interval()
{
    auto text = platform::Process::environment_variable(GuiRunner::recovery_interval_variable);
    if (!text || text->empty())
        return document::default_recovery_interval;
    double seconds = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (error != std::errc() || end != text->data() + text->size() || !(seconds >= 0.05 && seconds <= 3600))
        return document::default_recovery_interval;
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// An end asked for from outside (SIGTERM, SIGHUP): the frame loop ends at its next turn, and
// tells the signal's thread when it has.
struct OutsideEnd {
    std::atomic<bool> requested { false };
    std::mutex mutex;
    std::condition_variable ended;
    bool loop_ended { false };
};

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

std::vector<std::string> GuiRunner::font_directories()
{
    std::vector<std::string> directories { "/usr/share/fonts" };
    if (auto home = platform::Process::environment_variable("HOME"); home && !home->empty())
        directories.push_back(*home + "/.local/share/fonts");
    return directories;
}

stdx::ErrorOr<void> GuiRunner::run(std::vector<std::string> paths)
{
    // The loader first: the documents asked for are read and parsed while the window opens.
    std::shared_ptr<platform::CredentialStore> credentials = platform::CredentialStore::open_default();
    auto [request_sender, request_receiver] = stdx::Channel<document::ServerRequest>::make();
    auto [answer_sender, answer_receiver] = stdx::Channel<document::ServerResponse>::make();
    // Stopped and joined when the run ends.
    std::jthread loader = document::DocumentServer::start(std::move(request_receiver), std::move(answer_sender),
        document::ServerOptions { .credentials = credentials, .pdf = std::make_shared<pdf::MuPdfBackend>() });
    auto requested_early = Application::request_early(request_sender, paths);
    stdx::startup_mark("loader started");

    // Declared before the window, so that it is closed after it: at exit a clipboard
    // manager is handed what the program copied.
    std::unique_ptr<platform::Pasteboard> pasteboard;
    auto created = platform::Window::create(window_options());
    if (created.is_error())
        return Entry::start_error(created.error().chain());
    auto window = created.release_value();
    stdx::startup_mark("window created");
    // Opened after the window, whose library resets the process's X error handler while it
    // creates one.
    pasteboard = platform::Pasteboard::open_default();
    window->use_pasteboard(*pasteboard);

    std::optional<std::pair<float, float>> pointer;
    if (auto position = window->pointer_position())
        pointer = std::pair { position->x, position->y };

    auto watcher = document::start_watcher();
    if (watcher.is_error())
        return watcher.release_error();
    stdx::startup_mark("pasteboard and watcher");
    platform::InAppDialogs dialogs;
    dialogs.use_input(window->input());
    WindowHost host(*window);
    auto application = Application::create(
        StartupContext {
            .services = Services {
                .credentials = *credentials,
                .pasteboard = *pasteboard,
                .dialogs = dialogs,
                .open_url = [](std::string const& url) { (void)platform::UrlOpener::open(url); },
                .start_worker = start_short_lived,
            },
            .settings_directory = SettingsFile::storage_dir(),
            .preferred_languages = InterfaceLanguage::preferred_languages(),
            .pointer = pointer,
            .device = &host.device(),
            .font_directories = font_directories(),
            .loader_requests = std::move(request_sender),
            .loader_responses = std::move(answer_receiver),
            .watcher_state = watcher.release_value(),
            .requested_early = std::move(requested_early),
            .check_for_updates = true,
            .recovery_folder = document::recovery_folder(stdx::app_directories()),
            .recovery_interval = recovery_interval(),
            .wake = platform::Window::wake,
        },
        std::move(paths));

    // Ends from outside keep the unsaved work: the copies are brought up to date at once on
    // the thread that learns of the end, whatever the frame loop is doing.
    Application* const running = application.get();
    auto outside_end = std::make_shared<OutsideEnd>();
    auto end_signals = platform::EndSignals::install([outside_end, running](int) {
        outside_end->requested = true;
        platform::Window::wake();
        (void)running->keep_unsaved_work(std::chrono::steady_clock::now() + std::chrono::seconds(10));
        std::unique_lock lock(outside_end->mutex);
        if (!outside_end->ended.wait_for(lock, std::chrono::seconds(10), [&] { return outside_end->loop_ended; })) {
            // The frame loop did not come round: the process ends here, its work kept.
            std::fflush(nullptr);
            std::_Exit(0);
        }
    });
    if (end_signals.is_error())
        std::fprintf(stderr, "%s\n", end_signals.error().chain().c_str());
    // The display gone (the X server stopped, the session ended), Xlib ends the process: the
    // copies are brought up to date first.
    platform::DisplayLoss::set_handler([running](bool ends_process) {
        (void)running->keep_unsaved_work(std::chrono::steady_clock::now() + std::chrono::seconds(5));
        if (!ends_process)
            return;
        std::fputs("Quarvel lost its display; unsaved changes are kept for recovery at the next start.\n", stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    });

    stdx::startup_mark("application built");
    // A failure leaves links without a handler; the program runs all the same.
    if (auto applications = Launcher::applications_dir()) {
        if (auto executable = platform::Process::current_executable(); !executable.is_error())
            (void)Launcher::install_desktop_entry(*applications, executable.value());
    }

    stdx::startup_mark("desktop entry installed");
    auto logo = platform::Texture::upload(decode_or_empty(embedded::logo_grayscale()));
    auto screenshot = screenshot_request();
    auto script = ScriptPlayer::from_environment();
    // Controls are found by name only for a script.
    platform::ItemRects::set_recording(script.has_value());
    Frame frame { *window, window->input(), window->fonts(), logo.is_empty() ? nullptr : logo.toolkit_id(), &host, &window->router() };

    // The loader's answers wake the window from its sleep, at most once a frame interval: a
    // large library's files are described by thousands of answers a second.
    constexpr auto frame_interval = std::chrono::microseconds(16'667);
    stdx::PacedWake loader_wake(platform::Window::wake, frame_interval);
    application->loader.responses.set_waker(loader_wake.waker());

    int frames = 0;
    // A frame runs when input or a worker woke the window, or when a timed component's moment
    // came. One frame takes all the input that arrived since the last (a key's press and release
    // together); another follows at once only when that frame's outcome needs one: input left
    // for it, a field that takes the keyboard in it, the toolkit's state unsettled. A worker's
    // answer gets a few frames, for what it set off to settle.
    constexpr int frames_after_wake = 2;
    int settling = frames_after_wake;
    // Frames in a row that left the toolkit's state unsettled, since the last input or wake-up:
    // a state that never settles stops asking for frames after this many.
    constexpr int most_settling_frames = 4;
    int toolkit_frames = 0;
    // What woke the window since the last look; whether anything did.
    auto take_woken = [&] {
        auto const woken = window->take_woken();
        if (woken.outside)
            settling = frames_after_wake;
        if (woken.input || woken.outside)
            toolkit_frames = 0;
        return woken;
    };
    // When a timed component next needs a frame; never while `timed` is false.
    bool timed = true;
    rendering::MonotonicTime next_frame_at = rendering::monotonic_now();
    // Start-up is marked until the whole focused document is shown.
    bool starting_up = true;
    // A worker's answer is drawn no sooner than a frame interval after the last frame began:
    // answers coming all the time are drawn at most once an interval, however late the pacing
    // thread runs against this one.
    rendering::MonotonicTime last_frame_began {};
    while (true) {
        if (outside_end->requested)
            break;
        if (window->close_requested()) {
            if (application->may_close())
                break;
            // Unsaved changes: the question is asked in the coming frames, the first at once.
            window->cancel_close();
            timed = true;
            next_frame_at = rendering::monotonic_now();
        }
        if (application->close_approved())
            break;

        bool const scripted = script && script->wants_frames();
        auto const now = rendering::monotonic_now();
        if (!scripted && !screenshot && timed && now >= next_frame_at) {
            // The frame that is due takes the input that came meanwhile.
            window->wait_events(0);
            (void)take_woken();
        } else if (!scripted && !screenshot) {
            std::optional<double> timeout;
            if (timed)
                timeout = std::chrono::duration<double>(next_frame_at - now).count();
            if (script)
                if (auto due = script->seconds_to_next_check())
                    timeout = std::min(timeout.value_or(*due), *due);
            if (auto check = application->seconds_to_next_check(now))
                timeout = std::min(timeout.value_or(*check), *check);
            window->wait_events(timeout);
            auto const woken = take_woken();
            auto const after = rendering::monotonic_now();
            bool const due = timed && after >= next_frame_at;
            auto const paced_at = last_frame_began + std::chrono::duration_cast<rendering::MonotonicTime::duration>(frame_interval);
            if (woken.outside && !woken.input && !due && after < paced_at) {
                next_frame_at = timed ? std::min(next_frame_at, paced_at) : paced_at;
                timed = true;
                continue;
            }
            if (!woken.input && !woken.outside && !due) {
                // The watcher's finds and the files of open documents are looked at without a
                // frame; one follows only when they found something.
                bool const found = application->run_timed_checks(rendering::monotonic_now());
                if (!found && (!script || !script->check_due()))
                    continue;
            }
        }

        if (script)
            script->before_frame(*window, *application, dialogs);

        auto const frame_began = rendering::monotonic_now();
        last_frame_began = frame_began;
        window->begin_frame();
        application->update(frame);
        // A pass that loaded a font is run again, once, before anything is shown.
        if (host.take_discarded()) {
            window->discard_frame();
            window->begin_frame();
            application->update(frame);
            (void)host.take_discarded();
        }
        // Pages painted into textures in this frame are painted now that the atlas is uploaded.
        host.gl_device().paint_textures();
        window->render();
        if (script)
            script->after_render(*window, *application, dialogs);
        if (screenshot && ++frames == screenshot->frame) {
            if (auto written = window->read_back_buffer().write_png(screenshot->path); written.is_error())
                std::fprintf(stderr, "%s\n", written.error().chain().c_str());
            window->request_close();
        }
        window->present();
        if (starting_up) {
            stdx::startup_mark("first frame shown");
            if (auto focused = application->document_manager.focused(); focused && focused->read()->canvas.has_pages())
                stdx::startup_mark("first page shown");
            if (application->focused_document_laid_out()) {
                stdx::startup_mark("whole document shown");
                starting_up = false;
            }
        }

        auto const delay = host.take_repaint_delay();
        timed = delay.has_value();
        if (delay)
            next_frame_at = rendering::monotonic_now() + std::chrono::duration_cast<rendering::MonotonicTime::duration>(std::chrono::duration<double>(*delay));
        bool const toolkit_unsettled = window->toolkit_unsettled() || application->keyboard_state().text_field_awaited;
        bool const again = window->router().needs_frame() || (toolkit_unsettled && toolkit_frames < most_settling_frames);
        bool const settles = settling > 0;
        settling = std::max(settling - 1, 0);
        toolkit_frames = toolkit_unsettled ? toolkit_frames + 1 : 0;
        if (again) {
            timed = true;
            next_frame_at = rendering::monotonic_now();
        } else if (settles) {
            // What a wake-up set off settles a frame interval after the frame that took it (input
            // coming meanwhile is drawn at once): answers arriving all the time draw no more
            // often than that.
            auto const settle_at = frame_began + std::chrono::duration_cast<rendering::MonotonicTime::duration>(frame_interval);
            next_frame_at = timed ? std::min(next_frame_at, settle_at) : settle_at;
            timed = true;
        }
    }
    if (outside_end->requested)
        application->end_from_outside();
    else
        application->exit();
    {
        std::lock_guard lock(outside_end->mutex);
        outside_end->loop_ended = true;
    }
    outside_end->ended.notify_all();
    if (!end_signals.is_error())
        end_signals.release_value().reset();
    platform::DisplayLoss::set_handler({});
    if (script && script->failure())
        return stdx::Report(*script->failure());
    return {};
}

}
