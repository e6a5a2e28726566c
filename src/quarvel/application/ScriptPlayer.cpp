#include "quarvel/application/ScriptPlayer.h"

#include "document/ReaderPool.h"
#include "platform/InAppDialogs.h"
#include "platform/ItemRects.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "quarvel/Application.h"
#include "quarvel/uis/bars/FindBar.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>

namespace quarvel::app {

namespace {

constexpr char const* script_variable = "QUARVEL_INPUT_SCRIPT";
constexpr uint64_t max_script_size = 1 << 20;

// The focused document is an unlocked PDF and one of the pages it showed has its image.
bool shows_page_image(Application const& application)
{
    auto focused = application.document_manager.focused();
    if (!focused)
        return false;
    auto document = focused->read();
    if (!document->is_pdf || document->locked)
        return false;
    auto const& slots = document->pdf_data.textured_pages;
    for (auto page : document->pdf_data.visible_pages) {
        if (page < slots.size() && slots[page].picture)
            return true;
    }
    return false;
}

// The hits the Searcher lists, over every document; none before its search ran.
size_t searcher_hits(Application const& application)
{
    auto const& results = application.search_panel.search.results;
    size_t hits = 0;
    if (results) {
        for (auto const& entry : *results)
            hits += entry.matches.size();
    }
    return hits;
}

// A chord as a keyboard types it: the modifier keys down, the key down and up, the modifier
// keys up.
void press_and_release(platform::InputRouter& router, platform::Key key, platform::Modifiers modifiers)
{
    int mods = 0;
    std::vector<int> held;
    auto hold = [&](bool wanted, int code, int bit) {
        if (!wanted)
            return;
        mods |= bit;
        held.push_back(code);
        router.key(code, 0, GLFW_PRESS, mods);
    };
    hold(modifiers.has_ctrl_or_command(), GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL);
    hold(modifiers.has_shift(), GLFW_KEY_LEFT_SHIFT, GLFW_MOD_SHIFT);
    hold(modifiers.has_alt(), GLFW_KEY_LEFT_ALT, GLFW_MOD_ALT);
    int const code = platform::glfw_code(key);
    router.key(code, 0, GLFW_PRESS, mods);
    router.key(code, 0, GLFW_RELEASE, mods);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        router.key(*it, 0, GLFW_RELEASE, mods);
}

}

std::optional<ScriptPlayer> ScriptPlayer::from_environment()
{
    auto path = platform::Process::environment_variable(script_variable);
    if (!path || path->empty())
        return std::nullopt;
    auto text = document::read_regular_file(*path, max_script_size);
    if (text.is_error()) {
        std::fprintf(stderr, "The input script %s cannot be read: %s\n", path->c_str(), text.error().chain().c_str());
        return std::nullopt;
    }
    auto steps = parse_input_script(text.value());
    if (steps.is_error()) {
        std::fprintf(stderr, "%s\n", steps.error().chain().c_str());
        return std::nullopt;
    }
    return ScriptPlayer(steps.release_value());
}

void ScriptPlayer::before_frame(platform::Window& window, Application& application, platform::InAppDialogs& dialogs)
{
    if (!m_gesture.empty()) {
        window.set_scripted_pointer(m_gesture.front());
        m_gesture.pop_front();
        return;
    }
    if (m_release_pending) {
        m_release_pending = false;
        window.set_scripted_pointer(platform::Window::ScriptedPointer { m_pointer_x, m_pointer_y, false });
        return;
    }
    if (m_screenshot || m_next >= m_steps.size())
        return;
    ScriptStep const& step = m_steps[m_next];
    if (m_count) {
        if (rendering::monotonic_now() < m_count->until) {
            ++m_count->frames;
            return;
        }
        if (m_count->frames > step.number) {
            m_failure = "The window drew " + std::to_string(m_count->frames) + " frames in " + std::to_string(step.seconds) + " s with nothing happening (at most "
                + std::to_string(step.number) + " expected).";
            std::fprintf(stderr, "%s\n", m_failure->c_str());
        }
        m_count.reset();
        ++m_next;
        return;
    }
    using Kind = ScriptStep::Kind;

    auto wait_until = [&](bool condition, char const* what) {
        if (condition) {
            m_waiting_since.reset();
            ++m_next;
            return;
        }
        auto now = rendering::monotonic_now();
        if (!m_waiting_since)
            m_waiting_since = now;
        if (std::chrono::duration<double>(now - *m_waiting_since).count() > wait_limit_seconds) {
            std::fprintf(stderr, "The input script waited too long for %s; the rest is not played.\n", what);
            m_next = m_steps.size();
        }
    };

    switch (step.kind) {
    // Keys and text go through the window's router, as its own events do: pressed with
    // their modifier keys, then let go.
    case Kind::Key:
        press_and_release(window.router(), step.key, step.modifiers);
        break;
    case Kind::Text:
        window.router().text(step.text);
        break;
    case Kind::Pointer:
    case Kind::Press:
    case Kind::Release:
    case Kind::Click:
    case Kind::RightClick:
        m_pointer_x = step.x;
        m_pointer_y = step.y;
        window.set_scripted_pointer(platform::Window::ScriptedPointer {
            step.x, step.y, step.kind == Kind::Press || step.kind == Kind::Click, step.kind == Kind::RightClick });
        m_release_pending = step.kind == Kind::Click || step.kind == Kind::RightClick;
        break;
    case Kind::ClickItem: {
        auto rect = platform::ItemRects::find(step.text);
        if (!rect) {
            wait_until(false, "a control to click");
            return;
        }
        m_waiting_since.reset();
        float const x = (rect->left + rect->right) / 2;
        float const y = (rect->top + rect->bottom) / 2;
        m_pointer_x = x;
        m_pointer_y = y;
        window.set_scripted_pointer(platform::Window::ScriptedPointer { 0, y, false });
        m_gesture = { { x, y, false }, { x, y, true }, { x, y, false } };
        break;
    }
    case Kind::WaitLaidOut:
        wait_until(application.focused_document_laid_out(), "the document's layout");
        return;
    // The platform's dialogs and the program's own.
    case Kind::WaitDialog:
        wait_until(dialogs.is_open() || application.modal, "a dialog");
        return;
    case Kind::WaitNoDialog:
        wait_until(!dialogs.is_open() && !application.modal, "the dialog to close");
        return;
    case Kind::WaitTextField:
        wait_until(ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput, "a text field");
        return;
    case Kind::WaitPageImage:
        wait_until(shows_page_image(application), "a page image");
        return;
    case Kind::WaitFindCounter:
        wait_until(application.find_bar.open && FindBar::counter_text(application.find_bar.search) == step.text, "the find bar's counter");
        return;
    case Kind::WaitSearcherHits:
        wait_until(searcher_hits(application) == step.number, "the Searcher's hits");
        return;
    case Kind::WaitErrors:
        wait_until(application.errors.size() >= step.number, "the status bar's errors");
        return;
    case Kind::WaitAssistantAnswer:
        wait_until(!application.assistant.running() && !application.assistant.chat_entries.empty()
                && std::holds_alternative<assistant::ChatEntry::Assistant>(application.assistant.chat_entries.back().value),
            "the assistant's answer");
        return;
    case Kind::WaitStatus:
        wait_until(application.status_message().find(step.text) != std::string::npos, "the status bar's message");
        return;
    case Kind::WaitLibrary:
        wait_until(application.library_described(), "the library's files");
        return;
    case Kind::ExpectFrames:
        m_count = FrameCount { rendering::monotonic_now() + std::chrono::duration_cast<rendering::MonotonicTime::duration>(std::chrono::duration<double>(step.seconds)) };
        return;
    case Kind::Screenshot:
        m_screenshot = step.text;
        break;
    case Kind::WindowSize:
        window.set_size(static_cast<int>(step.x), static_cast<int>(step.y));
        break;
    case Kind::Answer:
        dialogs.answer(step.number);
        break;
    case Kind::Close:
        window.request_close();
        break;
    }
    ++m_next;
}

std::optional<double> ScriptPlayer::seconds_to_next_check() const
{
    if (!m_count)
        return std::nullopt;
    return std::chrono::duration<double>(m_count->until - rendering::monotonic_now()).count();
}

void ScriptPlayer::after_render(platform::Window& window)
{
    if (!m_screenshot)
        return;
    if (auto written = window.read_back_buffer().write_png(*m_screenshot); written.is_error())
        std::fprintf(stderr, "%s\n", written.error().chain().c_str());
    m_screenshot.reset();
}

}
