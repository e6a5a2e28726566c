#include "quarvel/application/ScriptPlayer.h"

#include "document/ReaderPool.h"
#include "platform/InAppDialogs.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "quarvel/Application.h"
#include "quarvel/uis/bars/FindBar.h"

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
    // A key the toolkit saw pressed is let go in the next frame, as a real key would be.
    if (m_toolkit_key) {
        ImGui::GetIO().KeysDown[*m_toolkit_key] = false;
        m_toolkit_key.reset();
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
    // Keys and text reach the program's input queue and the toolkit, as the window's own
    // events do: a text field of the toolkit takes them from there.
    case Kind::Key: {
        window.input().push_key_press(step.key, step.modifiers);
        int const code = platform::glfw_code(step.key);
        auto& io = ImGui::GetIO();
        if (code >= 0 && code < int(IM_ARRAYSIZE(io.KeysDown))) {
            io.KeysDown[code] = true;
            m_toolkit_key = code;
        }
        break;
    }
    case Kind::Text:
        window.input().push_text(step.text);
        ImGui::GetIO().AddInputCharactersUTF8(step.text.c_str());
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
    case Kind::WaitAssistantAnswer:
        wait_until(!application.assistant.running() && !application.assistant.chat_entries.empty()
                && std::holds_alternative<assistant::ChatEntry::Assistant>(application.assistant.chat_entries.back().value),
            "the assistant's answer");
        return;
    case Kind::WaitLibrary:
        wait_until(application.library_described(), "the library's files");
        return;
    case Kind::Screenshot:
        m_screenshot = step.text;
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

void ScriptPlayer::after_render(platform::Window& window)
{
    if (!m_screenshot)
        return;
    if (auto written = window.read_back_buffer().write_png(*m_screenshot); written.is_error())
        std::fprintf(stderr, "%s\n", written.error().chain().c_str());
    m_screenshot.reset();
}

}
