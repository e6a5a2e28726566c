#include "quarvel/application/ScriptPlayer.h"

#include "document/ReaderPool.h"
#include "platform/InAppDialogs.h"
#include "platform/ItemRects.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "platform/XServerInput.h"
#include "stdx/DebugLog.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Application.h"
#include "quarvel/panels/AssistantPanel.h"
#include "quarvel/uis/bars/FindBar.h"
#include "quarvel/uis/bars/StatusBar.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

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
        if (page < slots.size() && slots[page].has_picture)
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

// The status bar the window drew last shows the page count of the focused document's whole
// layout, of more than one page.
bool status_shows_pages(Application const& application)
{
    auto focused = application.document_manager.focused();
    if (!focused || !application.focused_document_laid_out())
        return false;
    size_t const pages = focused->read()->canvas.pages().size();
    return pages > 1 && platform::ItemRects::find(status::page_label(pages)).has_value();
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

// The focused document as it stands, written atomically: a reader never sees half of it.
stdx::ErrorOr<void> snapshot(Application const& application, std::string const& path)
{
    auto focused = application.document_manager.focused();
    if (!focused)
        return stdx::Report("no document is focused");
    return focused->read()->docx.save(path);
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

void ScriptPlayer::fail(std::string why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    m_failure = std::move(why);
    m_next = m_steps.size();
    m_gesture.clear();
    m_text_batches.clear();
    m_marker_due.reset();
}

platform::XServerInput* ScriptPlayer::x_input(platform::Window& window)
{
    auto input = window.x_server_input();
    if (input.is_error()) {
        fail("The input script cannot give input through the X server: " + input.error().chain());
        return nullptr;
    }
    return input.value();
}

void ScriptPlayer::end_batch(platform::Window& window, platform::XServerInput& input)
{
    input.send_marker();
    m_marker_due = window.markers_arrived() + 1;
    m_batch_sent_at = rendering::monotonic_now();
}

void ScriptPlayer::give_pointer(platform::Window& window, platform::Window::ScriptedPointer pointer)
{
    if (!m_x_server) {
        window.set_scripted_pointer(pointer);
        m_primary_down = pointer.primary_down;
        m_secondary_down = pointer.secondary_down;
        return;
    }
    auto* input = x_input(window);
    if (!input)
        return;
    input->move_to(pointer.x, pointer.y);
    if (pointer.primary_down != m_primary_down)
        input->button(platform::PointerButton::Primary, pointer.primary_down);
    if (pointer.secondary_down != m_secondary_down)
        input->button(platform::PointerButton::Secondary, pointer.secondary_down);
    m_primary_down = pointer.primary_down;
    m_secondary_down = pointer.secondary_down;
    end_batch(window, *input);
}

bool ScriptPlayer::quiet_wait() const
{
    return m_next < m_steps.size() && m_steps[m_next].quiet && m_gesture.empty() && m_text_batches.empty() && !m_screenshot && !m_marker_due && !m_count;
}

char const* ScriptPlayer::waited_for(ScriptStep::Kind kind)
{
    using Kind = ScriptStep::Kind;
    switch (kind) {
    case Kind::WaitLaidOut:
        return "the document's layout";
    case Kind::WaitDialog:
        return "a dialog";
    case Kind::WaitMessage:
        return "a dialog's message";
    case Kind::WaitNoDialog:
        return "the dialog to close";
    case Kind::WaitTextField:
        return "a text field";
    case Kind::WaitPageImage:
        return "a page image";
    case Kind::WaitFindCounter:
        return "the find bar's counter";
    case Kind::WaitSearcherHits:
        return "the Searcher's hits";
    case Kind::WaitErrors:
        return "the status bar's errors";
    case Kind::WaitAssistantAnswer:
        return "the assistant's answer";
    case Kind::WaitStatus:
        return "the status bar's message";
    case Kind::WaitStatusPages:
        return "the status bar's page count";
    case Kind::WaitLibrary:
        return "the library's files";
    case Kind::WaitChat:
        return "the assistant's chat";
    case Kind::WaitGone:
        return "a control to go";
    case Kind::WaitDrawn:
        return "a control to be drawn";
    case Kind::WaitEmbeddedFonts:
        return "the embedded fonts to go";
    case Kind::WaitPageTextures:
        return "the page textures to go";
    case Kind::WaitPageTexturesOver:
        return "the page textures";
    case Kind::WaitFocused:
        return "the focused document";
    case Kind::WaitFile:
        return "a file";
    case Kind::WaitPictures:
        return "the pictures";
    case Kind::WaitPictureFrame:
        return "a picture's next frame";
    default:
        return "a condition";
    }
}

bool ScriptPlayer::holds(ScriptStep const& step, Application const& application, platform::InAppDialogs const& dialogs)
{
    using Kind = ScriptStep::Kind;
    switch (step.kind) {
    case Kind::WaitLaidOut:
        return application.focused_document_laid_out();
    // The platform's dialogs and the program's own.
    case Kind::WaitDialog: {
        std::string const title = dialogs.on_screen() ? dialogs.shown_title() : application.furniture.modal ? std::string(tr(application.furniture.modal->title_key())) : std::string();
        return (dialogs.on_screen() || application.furniture.modal) && (step.text.empty() || title == step.text);
    }
    case Kind::WaitMessage:
        return dialogs.on_screen() && dialogs.shown_text().find(step.text) != std::string::npos;
    case Kind::WaitNoDialog:
        return !dialogs.is_open() && !application.furniture.modal;
    case Kind::WaitTextField:
        return ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput;
    case Kind::WaitPageImage:
        return shows_page_image(application);
    case Kind::WaitFindCounter:
        return application.find_bar.open && FindBar::counter_text(application.find_bar.search) == step.text;
    case Kind::WaitSearcherHits:
        return searcher_hits(application) == step.number;
    case Kind::WaitErrors:
        return application.messages.errors_posted() >= step.number;
    case Kind::WaitAssistantAnswer: {
        auto const& entries = application.background.assistant.chat_entries;
        auto const* last = entries.empty() ? nullptr : std::get_if<assistant::ChatEntry::Assistant>(&entries.back().value);
        return !application.background.assistant.running() && last && !last->cancelled;
    }
    case Kind::WaitStatus:
        return application.status_message().find(step.text) != std::string::npos;
    case Kind::WaitStatusPages:
        return status_shows_pages(application);
    case Kind::WaitLibrary:
        return application.library_described();
    case Kind::WaitChat:
        return AssistantPanel::chat_shows(application.background.assistant, step.text);
    case Kind::WaitGone:
        return !platform::ItemRects::find(step.text);
    case Kind::WaitDrawn:
        return platform::ItemRects::find(step.text).has_value();
    case Kind::WaitEmbeddedFonts:
        return application.layout_context.font_registry.embedded_bytes() <= (uint64_t(step.number) << 20);
    case Kind::WaitPageTextures:
        return application.textures.budget->used <= (uint64_t(step.number) << 20);
    case Kind::WaitPageTexturesOver:
        return application.textures.budget->used > (uint64_t(step.number) << 20);
    case Kind::WaitPictures:
        return !application.textures.pictures || !application.textures.pictures->busy();
    case Kind::WaitFocused: {
        auto focused = application.document_manager.focused();
        return focused && focused->read()->file_name == step.text && application.focused_document_laid_out();
    }
    case Kind::WaitFile: {
        std::error_code error;
        return std::filesystem::exists(step.text, error);
    }
    default:
        return false;
    }
}

bool ScriptPlayer::step_holds(ScriptStep const& step, Application const& application, platform::InAppDialogs const& dialogs) const
{
    if (step.kind != ScriptStep::Kind::WaitPictureFrame)
        return holds(step, application, dialogs);
    uint64_t const turned = application.textures.pictures ? application.textures.pictures->frames_turned() : 0;
    return m_frames_turned_from && turned > *m_frames_turned_from;
}

void ScriptPlayer::before_frame(platform::Window& window, Application& application, platform::InAppDialogs& dialogs)
{
    size_t const step = m_next;
    play_step(window, application, dialogs);
    // A step's time limit counts from when it became the next one, frames or none.
    if (m_next != step) {
        m_waiting_since = rendering::monotonic_now();
        m_frames_in_step = 0;
    }
}

void ScriptPlayer::play_step(platform::Window& window, Application& application, platform::InAppDialogs& dialogs)
{
    if (m_marker_due) {
        if (window.markers_arrived() < *m_marker_due) {
            if (std::chrono::duration<double>(rendering::monotonic_now() - m_batch_sent_at).count() > wait_limit_seconds)
                fail("The X server did not deliver the input script's input.");
            return;
        }
        // This frame takes in what arrived; the next batch waits for the next frame, since the
        // window reads the pointer's place from the server as it stands when the frame starts.
        m_marker_due.reset();
        m_answer_from = std::max(m_batch_sent_at, m_drawn_at);
        return;
    }
    // A count takes every frame, those that take input held back for them too.
    if (m_count && rendering::monotonic_now() < m_count->until) {
        ++m_count->frames;
        return;
    }
    // Input that waits for a later frame of the window's is taken before the next step.
    if (window.router().has_waiting())
        return;
    if (!m_text_batches.empty()) {
        auto* input = x_input(window);
        if (!input)
            return;
        if (auto typed = input->type(m_text_batches.front()); typed.is_error()) {
            fail(typed.error().chain());
            return;
        }
        m_text_batches.pop_front();
        end_batch(window, *input);
        return;
    }
    if (!m_gesture.empty()) {
        auto next = m_gesture.front();
        m_gesture.pop_front();
        give_pointer(window, next);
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
        if (std::chrono::duration<double>(now - *m_waiting_since).count() > wait_limit_seconds)
            fail(std::string("The input script waited too long for ") + what + " (its step " + std::to_string(m_next + 1) + "); the rest is not played.");
    };

    if (step.kind == Kind::WaitPictureFrame && !m_frames_turned_from)
        m_frames_turned_from = application.textures.pictures ? application.textures.pictures->frames_turned() : 0;
    if (is_condition_wait(step.kind)) {
        // A quiet wait is told after the window's own frames: here only its time runs out.
        wait_until(!step.quiet && step_holds(step, application, dialogs), waited_for(step.kind));
        return;
    }
    switch (step.kind) {
    case Kind::InputWay:
        m_x_server = step.x_server;
        if (m_x_server && !x_input(window))
            return;
        break;
    // Keys and text go through the window's router, as its own events do: pressed with
    // their modifier keys, then let go; or through the X server as a keyboard's do.
    case Kind::Key:
        if (m_x_server) {
            auto* input = x_input(window);
            if (!input)
                return;
            if (auto pressed = input->key(step.key, step.modifiers); pressed.is_error()) {
                fail(pressed.error().chain());
                return;
            }
            end_batch(window, *input);
        } else
            press_and_release(window.router(), step.key, step.modifiers);
        break;
    case Kind::Text:
        if (m_x_server) {
            auto* input = x_input(window);
            if (!input)
                return;
            for (auto& batch : platform::XServerInput::text_batches(step.text, *input))
                m_text_batches.push_back(std::move(batch));
        } else
            window.router().text(step.text);
        break;
    case Kind::Together:
    case Kind::Rapid: {
        if (!m_x_server) {
            fail("The input script's together step needs input through the X server.");
            return;
        }
        auto* input = x_input(window);
        if (!input)
            return;
        input->set_spaced(step.kind == Kind::Rapid);
        for (auto const& item : together_items(step.text).value_or(std::vector<ScriptStep> {})) {
            auto sent = item.kind == Kind::Key ? input->key(item.key, item.modifiers) : stdx::ErrorOr<void> {};
            if (item.kind == Kind::Text) {
                if (platform::XServerInput::text_batches(item.text, *input).size() != 1) {
                    input->set_spaced(true);
                    fail("The input script's together step types only characters the keyboard has: " + item.text);
                    return;
                }
                sent = input->type(item.text);
            }
            if (sent.is_error()) {
                input->set_spaced(true);
                fail(sent.error().chain());
                return;
            }
        }
        input->set_spaced(true);
        end_batch(window, *input);
        break;
    }
    case Kind::Pointer:
    case Kind::Press:
    case Kind::Release:
    case Kind::Click:
    case Kind::RightClick: {
        // A move keeps the buttons as they are: a press, moves and a release drag.
        bool const down = step.kind == Kind::Pointer ? m_primary_down : step.kind == Kind::Press || step.kind == Kind::Click;
        bool const secondary = step.kind == Kind::Pointer ? m_secondary_down : step.kind == Kind::RightClick;
        give_pointer(window, { step.x, step.y, down, secondary });
        if (step.kind == Kind::Click || step.kind == Kind::RightClick)
            m_gesture = { { step.x, step.y, false, false } };
        break;
    }
    case Kind::Scroll:
        if (m_x_server) {
            auto* input = x_input(window);
            if (!input)
                return;
            input->wheel(step.notches, step.modifiers);
            end_batch(window, *input);
        } else if (step.modifiers.has_ctrl())
            fail("The input script's scroll with Ctrl held needs input through the X server.");
        else
            window.give_wheel(0, -step.notches);
        break;
    case Kind::ClickItem:
    case Kind::RightClickItem:
    case Kind::PointerItem: {
        auto rect = platform::ItemRects::find_settled(step.text);
        if (!rect || m_frames_in_step < 2) {
            wait_until(false, "a control to click");
            return;
        }
        m_waiting_since.reset();
        float const x = (rect->left + rect->right) / 2;
        float const y = (rect->top + rect->bottom) / 2;
        if (step.kind == Kind::PointerItem) {
            give_pointer(window, { x, y, false });
            break;
        }
        bool const secondary = step.kind == Kind::RightClickItem;
        give_pointer(window, { 0, y, false });
        m_gesture = { { x, y, false }, { x, y, !secondary, secondary }, { x, y, false } };
        break;
    }
    case Kind::Mark:
        m_mark = rendering::monotonic_now();
        break;
    case Kind::ExpectAnswers:
        if (m_slowest_answer > step.seconds) {
            fail("The window drew input " + std::to_string(int(m_slowest_answer * 1000)) + " ms after it was sent (at most " + std::to_string(int(step.seconds * 1000))
                + " ms expected).");
            return;
        }
        m_slowest_answer = 0;
        break;
    case Kind::ExpectFrames:
        m_count = FrameCount { rendering::monotonic_now() + std::chrono::duration_cast<rendering::MonotonicTime::duration>(std::chrono::duration<double>(step.seconds)) };
        return;
    case Kind::Screenshot:
        m_screenshot = step.text;
        break;
    case Kind::ScreenshotWhole:
        m_screenshot = step.text;
        application.textures.page_sheets.paint_anew();
        window.draw_whole_next();
        break;
    case Kind::Snapshot:
        if (auto written = snapshot(application, step.text); written.is_error()) {
            fail("The input script's snapshot failed: " + written.error().chain());
            return;
        }
        break;
    case Kind::WindowSize:
        window.set_size(static_cast<int>(step.x), static_cast<int>(step.y));
        break;
    case Kind::Close:
        window.request_close();
        break;
    // The condition waits, taken above.
    default:
        return;
    }
    ++m_next;
}

std::optional<double> ScriptPlayer::seconds_to_next_check() const
{
    if (quiet_wait()) {
        auto const since = m_waiting_since.value_or(rendering::monotonic_now());
        return wait_limit_seconds - std::chrono::duration<double>(rendering::monotonic_now() - since).count() + 0.001;
    }
    if (m_marker_due)
        return wait_limit_seconds - std::chrono::duration<double>(rendering::monotonic_now() - m_batch_sent_at).count();
    if (!m_count)
        return std::nullopt;
    return std::chrono::duration<double>(m_count->until - rendering::monotonic_now()).count();
}

void ScriptPlayer::after_render(platform::Window& window, Application const& application, platform::InAppDialogs const& dialogs)
{
    m_drawn_at = rendering::monotonic_now();
    ++m_frames_in_step;
    if (auto from = std::exchange(m_answer_from, std::nullopt))
        m_slowest_answer = std::max(m_slowest_answer, std::chrono::duration<double>(m_drawn_at - *from).count());
    if (quiet_wait() && step_holds(m_steps[m_next], application, dialogs)) {
        auto const& step = m_steps[m_next];
        double const taken = std::chrono::duration<double>(m_drawn_at - m_mark.value_or(m_waiting_since.value_or(m_drawn_at))).count();
        if (step.seconds > 0 && taken > step.seconds) {
            fail(std::string("The window showed ") + waited_for(step.kind) + " " + std::to_string(taken) + " s after the mark (at most " + std::to_string(step.seconds) + " s expected).");
            return;
        }
        if (step.kind == ScriptStep::Kind::WaitPictures)
            stdx::debug_log("script: the pictures showed " + std::to_string(taken) + " s after the mark");
        ++m_next;
        m_waiting_since = m_drawn_at;
        m_frames_in_step = 0;
        m_frames_turned_from.reset();
    }
    if (!m_screenshot)
        return;
    if (auto written = window.read_back_buffer().write_png(*m_screenshot); written.is_error())
        std::fprintf(stderr, "%s\n", written.error().chain().c_str());
    m_screenshot.reset();
}

}
