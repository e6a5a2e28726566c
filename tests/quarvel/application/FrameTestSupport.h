#pragma once

#include "../ServiceDoubles.h"
#include "../StorageTestSupport.h"

#include "document/LoadDocx.h"
#include "platform/HeadlessToolkit.h"
#include "platform/InAppDialogs.h"
#include "platform/InputQueue.h"
#include "platform/WindowCommands.h"
#include "quarvel/Application.h"
#include "quarvel/FrameHost.h"
#include "rendering/Device.h"
#include "rendering/fonts/GlyphAtlas.h"
#include "support/TestSupport.h"

#include <deque>
#include <map>
#include <variant>

#include <gtest/gtest.h>

#include <atomic>

namespace quarvel::test {

// Textures kept as their sizes, with the count of uploads.
class SizedDevice final : public rendering::Device {
public:
    rendering::TextureId create_texture(std::string_view, rendering::AtlasImageDelta const& image) override
    {
        sizes[++next] = { image.width, image.height };
        return next;
    }
    void update_texture(rendering::TextureId texture, rendering::AtlasImageDelta const& delta) override
    {
        ++updates;
        if (delta.whole)
            sizes[texture] = { delta.width, delta.height };
    }
    void fill_mesh(rendering::Mesh const&, rendering::TextureId, rendering::Vec2) override { }

    std::map<rendering::TextureId, std::pair<uint32_t, uint32_t>> sizes;
    rendering::TextureId next { 100 };
    size_t updates { 0 };
};

// The window as the frame loop sees it, recording what it was asked.
class FakeHost final : public app::FrameHost {
public:
    std::optional<float> native_pixels_per_point() const override { return pixels_per_point; }
    size_t max_texture_side() const override { return texture_side; }
    std::vector<app::DroppedFile> take_dropped_files() override { return std::exchange(dropped, {}); }
    bool has_keyboard_focus() const override { return focused; }
    void request_repaint(double seconds) override { repaints.push_back(seconds); }
    void discard_frame(std::string_view reason) override { discards.emplace_back(reason); }
    rendering::Device& device() override { return trace; }
    std::optional<std::pair<uint32_t, uint32_t>> texture_size(uint64_t texture) const override
    {
        auto found = trace.sizes.find(texture);
        return found == trace.sizes.end() ? std::nullopt : std::optional(found->second);
    }
    void* upload_image(platform::RgbaImage const& image) override
    {
        uploaded.push_back(image);
        return reinterpret_cast<void*>(++next_texture);
    }
    void free_image(void* texture) override { freed.push_back(reinterpret_cast<uintptr_t>(texture)); }
    // Pages painted into textures of their own when `paints_sheets` is set (each a new texture).
    void* paint_into_texture(ImDrawList const&, uint32_t, uint32_t, float) override
    {
        if (!paints_sheets)
            return nullptr;
        ++sheets_painted;
        return reinterpret_cast<void*>(++next_texture);
    }
    // A sheet painted again in its texture, where it changed.
    struct Repaint {
        uintptr_t texture { 0 };
        uint32_t width { 0 };
        uint32_t height { 0 };
        std::vector<platform::DamageRect> parts;
    };
    bool repaints_textures() const override { return paints_sheets; }
    bool repaint_texture(void* texture, ImDrawList const&, uint32_t width, uint32_t height, float, std::vector<platform::DamageRect> const& parts) override
    {
        if (!paints_sheets)
            return false;
        repaints_of_sheets.push_back({ reinterpret_cast<uintptr_t>(texture), width, height, parts });
        return true;
    }

    bool paints_sheets { false };
    size_t sheets_painted { 0 };
    std::vector<Repaint> repaints_of_sheets;
    std::optional<float> pixels_per_point { 1.0f };
    size_t texture_side { 8192 };
    std::vector<app::DroppedFile> dropped;
    bool focused { true };
    std::vector<double> repaints;
    std::vector<std::string> discards;
    SizedDevice trace;
    std::vector<platform::RgbaImage> uploaded;
    std::vector<uintptr_t> freed;
    uintptr_t next_texture { 0 };
};

class FakeWindowCommands final : public platform::WindowCommands {
public:
    void request_close() override { ++closes; }
    void minimize() override { }
    void maximize() override { }
    void restore() override { }
    bool is_maximized() const override { return false; }
    void begin_drag_move() override { }
    int closes { 0 };
};

// Dialogs answered from a script, in the frame after they were asked (at draw()), each
// request kept with what it showed.
class ScriptedDialogs final : public platform::Dialogs {
public:
    // Nothing cancels; a text picks a folder or saves there; a list picks files; a bool answers
    // a confirmation; an index a choice.
    using Answer = std::variant<std::monostate, std::string, std::vector<std::string>, bool, size_t>;
    struct Asked {
        std::string kind;
        // The title, or Save As' proposed name.
        std::string text;
        std::optional<platform::FileFilter> filter;
        // Where a file dialog starts.
        std::string folder;
    };

    void pick_folder(std::string folder, std::function<void(std::optional<std::string>)> done) override
    {
        push({ "folder", "", {}, std::move(folder) }, [done](Answer const& answer) {
            auto const* text = std::get_if<std::string>(&answer);
            done(text ? std::optional(*text) : std::nullopt);
        });
    }
    void pick_files(std::string folder, std::vector<platform::FileFilter>, std::function<void(std::vector<std::string>)> done) override
    {
        push({ "files", "", {}, std::move(folder) }, [done](Answer const& answer) {
            auto const* files = std::get_if<std::vector<std::string>>(&answer);
            done(files ? *files : std::vector<std::string> {});
        });
    }
    void save_file(std::string folder, std::string suggested_name, platform::FileFilter filter, std::function<void(std::optional<std::string>)> done) override
    {
        push({ "save", std::move(suggested_name), std::move(filter), std::move(folder) }, [done](Answer const& answer) {
            auto const* text = std::get_if<std::string>(&answer);
            done(text ? std::optional(*text) : std::nullopt);
        });
    }
    void show_message(std::string title, std::string) override { asked.push_back({ "message", std::move(title), {} }); }
    void confirm(std::string title, std::string, std::function<void(bool)> done) override
    {
        push({ "confirm", std::move(title), {} }, [done](Answer const& answer) {
            auto const* yes = std::get_if<bool>(&answer);
            done(yes && *yes);
        });
    }
    void choose(std::string title, std::string, std::vector<std::string>, std::function<void(std::optional<size_t>)> done) override
    {
        push({ "choose", std::move(title), {} }, [done](Answer const& answer) {
            auto const* index = std::get_if<size_t>(&answer);
            done(index ? std::optional(*index) : std::nullopt);
        });
    }
    bool is_open() const override { return !m_waiting.empty(); }
    void draw() override
    {
        // One answer a frame, as a person would give it.
        if (m_waiting.empty() || script.empty())
            return;
        auto done = std::move(m_waiting.front());
        m_waiting.pop_front();
        auto answer = std::move(script.front());
        script.pop_front();
        done(answer);
    }

    std::deque<Answer> script;
    std::vector<Asked> asked;

private:
    void push(Asked what, std::function<void(Answer const&)> done)
    {
        asked.push_back(std::move(what));
        m_waiting.push_back(std::move(done));
    }
    std::deque<std::function<void(Answer const&)>> m_waiting;
};

enum class FixtureDialogs : uint8_t {
    InApp,
    Scripted,
};

// The application with fake loader and watcher ends, in a toolkit without a window.
class FrameFixture : public testing::Test {
protected:
    explicit FrameFixture(FixtureDialogs chosen = FixtureDialogs::InApp)
    {
        auto [request_sender, request_receiver] = stdx::Channel<document::ServerRequest>::make();
        auto [answer_sender, answer_receiver] = stdx::Channel<document::ServerResponse>::make();
        loader_requests = std::move(request_receiver);
        loader_answers = std::move(answer_sender);
        doubles.dialogs.use_input(input);
        application = app::Application::create(startup_context(std::move(request_sender), std::move(answer_receiver), chosen), {});
    }

    // The start-up context of the fixture's services, settings and watcher, with these loader
    // ends.
    app::StartupContext startup_context(stdx::ChannelSender<document::ServerRequest> requests, stdx::ChannelReceiver<document::ServerResponse> answers,
        FixtureDialogs chosen = FixtureDialogs::InApp)
    {
        return app::StartupContext {
            .services = chosen == FixtureDialogs::InApp ? doubles.services(settings.credentials) : doubles.services(settings.credentials, scripted),
            .settings_directory = settings.directory.string(),
            .print = [](std::string_view) {},
            .device = &host.trace,
            .loader_requests = std::move(requests),
            .loader_responses = std::move(answers),
            .watcher_state = watcher,
            .wake = [this] { ++wakes; },
        };
    }

    void frame()
    {
        toolkit.frame({ -1, -1 }, false, [&] { application->update(context); });
        input.clear();
    }

    std::vector<document::ServerRequest> sent()
    {
        std::vector<document::ServerRequest> requests;
        while (auto request = loader_requests.try_receive())
            requests.push_back(std::move(*request));
        return requests;
    }

    // A document read from a corpus file, with the file's stamp when it is to be saved over.
    static document::OpenDocument load(std::string const& path)
    {
        auto bytes = std::make_shared<std::string const>(read_text(path));
        auto loaded = document::load_docx(path, bytes);
        EXPECT_FALSE(loaded.is_error()) << path;
        auto document = loaded.release_value();
        document.file_stamp = document::FileStamp::of_path(path);
        return document;
    }

    SettingsFixture settings;
    HeadlessToolkit toolkit;
    FakeWindowCommands window;
    platform::InputQueue input;
    FakeHost host;
    ServiceDoubles doubles;
    platform::InAppDialogs& dialogs { doubles.dialogs };
    ScriptedDialogs scripted;
    std::shared_ptr<document::WatcherState> watcher { std::make_shared<document::WatcherState>() };
    // The window's wake-ups the workers asked for.
    std::atomic<int> wakes { 0 };
    stdx::ChannelReceiver<document::ServerRequest> loader_requests;
    stdx::ChannelSender<document::ServerResponse> loader_answers;
    std::unique_ptr<app::Application> application;
    app::Frame context { window, input, toolkit.fonts, nullptr, &host };
};

// A one-paragraph document of the shared corpus, for the tests that open, save and compare.
inline std::string const single_paragraph_source = shared_corpus_file("docx/mammoth/single-paragraph.docx").string();

}
