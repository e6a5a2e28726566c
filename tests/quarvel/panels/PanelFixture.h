/*
 * Runs the whole application for panel tests, with doubles for its services and a toolkit that
 * needs no window. A test gives a pointer position, a click or typed text; the fixture runs the
 * application's update inside a toolkit frame and then empties the input queue. Background work is
 * not part of those frames and has its own pump.
 */
#pragma once

#include "../ServiceDoubles.h"
#include "../StorageTestSupport.h"
#include "DocumentFixture.h"
#include "platform/HeadlessToolkit.h"
#include "platform/InputQueue.h"
#include "platform/WindowCommands.h"
#include "quarvel/Application.h"
#include "translations/CurrentLocale.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <thread>

namespace quarvel::app::test {

// Ignores every command, so is_maximized stays false even after maximize.
class QuietWindow final : public platform::WindowCommands {
public:
    void request_close() override { }
    void minimize() override { }
    void maximize() override { }
    void restore() override { }
    bool is_maximized() const override { return false; }
    void begin_drag_move() override { }
};

// The application's panels in a toolkit without a window, its settings in a folder of its own.
class PanelFixture : public testing::Test {
protected:
    PanelFixture()
    {
        // The dialogs are tied to the input queue before the application is created from the same
        // doubles.
        doubles.dialogs.use_input(input);
        application = Application::create(
            StartupContext {
                .services = doubles.services(settings.credentials),
                .settings_directory = settings.directory.string(),
                .print = [](std::string_view) {},
            },
            {});
    }
    // Puts the locale back to English, so a test that switches language does not change the texts
    // seen by the next one.
    ~PanelFixture() override { translations::set_current_locale("en"); }

    void frame(ImVec2 pointer = { -1, -1 }, bool down = false)
    {
        // The default pointer (-1, -1) lies outside the window area and hovers nothing. Clearing
        // the queue afterwards keeps one frame's input from being seen again in the next.
        toolkit.frame(pointer, down, [&] { application->update(context); });
        input.clear();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    void click(ImVec2 pointer)
    {
        toolkit.click(pointer, [&] { application->update(context); });
        input.clear();
    }
    // Text typed into the field holding the keyboard.
    void type(char const* text)
    {
        // Characters are queued first because ImGui hands them to the focused field during the
        // frame that follows.
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame();
    }
    // Clicks the entry of the open combo box's popup, counted from 0.
    void click_popup_entry(int index)
    {
        // The last popup on ImGui's stack is the innermost open one. Rows are taken as 16 units
        // high and hit 7 below their top, so index 2 clicks at top + 39.
        ImGuiContext& context = *ImGui::GetCurrentContext();
        ASSERT_FALSE(context.OpenPopupStack.empty()) << "no popup is open";
        ImGuiWindow* popup = context.OpenPopupStack.back().Window;
        ASSERT_NE(popup, nullptr);
        float const top = popup->ContentRegionRect.Min.y;
        click({ popup->Pos.x + 20, top + 16.0f * static_cast<float>(index) + 7 });
    }

    std::filesystem::path data_json() const { return settings.data_json(); }
    // Tells just whether the file exists, so it answers its name only after forget_settings_file.
    bool settings_written_since_removed() const { return std::filesystem::exists(data_json()); }
    void forget_settings_file() { std::filesystem::remove(data_json()); }

    document::DocumentHandle open_document(std::string path, std::string_view text)
    {
        auto record = document::test::record_with(document::test::paragraph_xml(text));
        // The display name is taken before the path is moved into the record.
        record.file_name = document::display_file_name(path);
        record.path = std::move(path);
        auto handle = application->document_manager.add_loaded(std::move(record));
        application->document_manager.focus(handle);
        return handle;
    }

    // Frames of the pump until the condition holds (an agent thread works meanwhile).
    void pump_until(std::function<bool()> const& done)
    {
        // Gives up after 30 seconds and fails. The condition is asked once more after the loop, so
        // it must keep holding once it is true.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            application->pump_background();
            std::this_thread::yield();
        }
        ASSERT_TRUE(done());
    }

    // Order matters: the context is built from the window, input and fonts above it, and the
    // application is destroyed before the doubles and settings it was created from.
    quarvel::test::SettingsFixture settings;
    quarvel::test::ServiceDoubles doubles;
    quarvel::test::HeadlessToolkit toolkit;
    QuietWindow window;
    platform::InputQueue input;
    std::unique_ptr<Application> application;
    Frame context { window, input, toolkit.fonts };
};

}
