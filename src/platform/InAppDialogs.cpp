#include "platform/InAppDialogs.h"

#include "platform/Controls.h"
#include "platform/DialogFocus.h"
#include "platform/ItemRects.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <imgui.h>

namespace quarvel::platform {

namespace {

constexpr char const* popup_id = "##in_app_dialog";

// The folder asked for while it is one, else the working folder.
std::string start_folder(std::string folder)
{
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder, error))
        return folder;
    auto path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

}

void InAppDialogs::push(Request request)
{
    m_requests.push_back(std::move(request));
}

void InAppDialogs::pick_folder(std::string folder, std::function<void(std::optional<std::string>)> done)
{
    Request request { m_words.open_folder, "", { m_words.open, m_words.cancel }, std::nullopt, {}, std::make_shared<FileBrowser>(FileBrowser::Mode::PickFolder, start_folder(std::move(folder))), {} };
    request.chosen = [done = std::move(done)](std::optional<std::vector<std::string>> paths) {
        done(paths && !paths->empty() ? std::optional(paths->front()) : std::nullopt);
    };
    push(std::move(request));
}

void InAppDialogs::pick_files(std::string folder, std::vector<FileFilter>, std::function<void(std::vector<std::string>)> done)
{
    Request request { m_words.open, "", { m_words.open, m_words.cancel }, std::nullopt, {}, std::make_shared<FileBrowser>(FileBrowser::Mode::OpenFiles, start_folder(std::move(folder))), {} };
    request.chosen = [done = std::move(done)](std::optional<std::vector<std::string>> paths) {
        done(paths ? std::move(*paths) : std::vector<std::string> {});
    };
    push(std::move(request));
}

void InAppDialogs::save_file(std::string folder, std::string suggested_name, FileFilter filter, std::function<void(std::optional<std::string>)> done)
{
    Request request { m_words.save_as, "", { m_words.save, m_words.cancel }, std::nullopt, {},
        std::make_shared<FileBrowser>(FileBrowser::Mode::SaveFile, start_folder(std::move(folder)), std::move(filter), std::move(suggested_name)), {} };
    request.chosen = [done = std::move(done)](std::optional<std::vector<std::string>> paths) {
        done(paths && !paths->empty() ? std::optional(paths->front()) : std::nullopt);
    };
    push(std::move(request));
}

void InAppDialogs::show_message(std::string title, std::string text)
{
    push({ std::move(title), std::move(text), { m_words.ok }, std::nullopt, [](std::optional<size_t>, std::string const&) {} });
}

void InAppDialogs::confirm(std::string title, std::string text, std::function<void(bool)> done)
{
    push({ std::move(title), std::move(text), { m_words.ok, m_words.cancel }, std::nullopt, [done = std::move(done)](std::optional<size_t> button, std::string const&) {
              done(button == 0);
          } });
}

void InAppDialogs::choose(std::string title, std::string text, std::vector<std::string> buttons, std::function<void(std::optional<size_t>)> done)
{
    push({ std::move(title), std::move(text), std::move(buttons), std::nullopt, [done = std::move(done)](std::optional<size_t> button, std::string const&) {
              done(button);
          } });
}

std::string InAppDialogs::shown_title() const
{
    return m_requests.empty() ? std::string() : m_requests.front().title;
}

std::string InAppDialogs::shown_text() const
{
    return m_requests.empty() ? std::string() : m_requests.front().text;
}

void InAppDialogs::answer(std::optional<size_t> index, std::optional<std::string> text)
{
    if (m_requests.empty())
        return;
    if (auto browser = m_requests.front().browser) {
        std::optional<std::vector<std::string>> paths;
        if (index == 0) {
            if (text)
                browser->field = *text;
            paths = browser->accept();
            // A folder was entered: the dialog stays.
            if (!paths)
                return;
        }
        auto chosen = std::move(m_requests.front().chosen);
        m_requests.pop_front();
        m_front_frames = 0;
        m_front_tries = 0;
        chosen(std::move(paths));
        return;
    }
    // Taken out first: the answer may ask the next question.
    Request request = std::move(m_requests.front());
    m_requests.pop_front();
    m_front_frames = 0;
    m_front_tries = 0;
    if (index && *index >= request.buttons.size())
        index.reset();
    request.done(index, text ? *text : request.field.value_or(std::string()));
}

void InAppDialogs::draw()
{
    if (m_requests.empty())
        return;
    Request& request = m_requests.front();
    m_front_tries = std::min(m_front_tries + 1, tries_to_show);
    if (!ImGui::IsPopupOpen(popup_id))
        ImGui::OpenPopup(popup_id);
    ImGuiViewport const* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(request.browser ? 560 : 420, 0));
    if (!ImGui::BeginPopupModal(popup_id, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove))
        return;
    m_front_frames = std::min(m_front_frames + 1, frames_to_show);

    std::optional<std::optional<size_t>> chosen;
    DialogFocus::DialogKeys keys;
    if (m_input)
        keys = DialogFocus::begin(request.title, *m_input);
    ImGui::TextUnformatted(request.title.c_str());
    ImGui::Separator();
    if (request.browser)
        draw_browser(*request.browser, chosen);
    else
        ImGui::TextWrapped("%s", request.text.c_str());
    if (request.field) {
        char buffer[4096];
        std::strncpy(buffer, request.field->c_str(), sizeof buffer - 1);
        buffer[sizeof buffer - 1] = 0;
        ImGui::SetNextItemWidth(-1);
        if (ImGui::IsWindowAppearing())
            ImGui::SetKeyboardFocusHere();
        if (text_field("##path", buffer))
            *request.field = buffer;
    }
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        if (i > 0)
            ImGui::SameLine();
        if (button(request.buttons[i].c_str(), request.buttons[i]))
            chosen = std::optional<size_t>(i);
    }
    if (!chosen && keys.close)
        chosen = std::optional<size_t>();
    else if (!chosen && keys.submit)
        chosen = std::optional<size_t>(0);
    if (chosen)
        ImGui::CloseCurrentPopup();
    if (m_input)
        DialogFocus::end();
    ImGui::EndPopup();
    if (chosen)
        answer(*chosen);
}

}

namespace quarvel::platform {

void InAppDialogs::draw_browser(FileBrowser& browser, std::optional<std::optional<size_t>>& chosen)
{
    if (button(m_words.up.c_str(), m_words.up))
        browser.go_up();
    ImGui::SameLine();
    ImGui::TextUnformatted(browser.folder().c_str());

    ImGui::BeginChild("##entries", ImVec2(0, 280), true);
    auto const& entries = browser.entries();
    std::optional<size_t> entered;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string label = entries[i].is_folder ? entries[i].name + "/" : entries[i].name;
        label += "##";
        label += std::to_string(i);
        bool const clicked = ImGui::Selectable(label.c_str(), browser.is_selected(i), ImGuiSelectableFlags_AllowDoubleClick);
        ItemRects::record_last_item(entries[i].name);
        if (clicked) {
            ImGuiIO const& io = ImGui::GetIO();
            auto how = io.KeyCtrl ? FileBrowser::Click::Toggle : io.KeyShift ? FileBrowser::Click::Range : FileBrowser::Click::Replace;
            browser.click(i, how);
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                if (entries[i].is_folder)
                    entered = i;
                else
                    chosen = std::optional<size_t>(0);
            }
        }
    }
    ImGui::EndChild();
    // After the list: entering replaces the entries drawn above.
    if (entered)
        browser.enter_entry(*entered);

    char buffer[4096];
    std::strncpy(buffer, browser.field.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = 0;
    ImGui::SetNextItemWidth(-1);
    if (ImGui::IsWindowAppearing())
        ImGui::SetKeyboardFocusHere();
    if (text_field("##path", buffer))
        browser.field = buffer;
    if (auto const& filter = browser.filter()) {
        std::string type = filter->name + " (";
        for (size_t i = 0; i < filter->extensions.size(); ++i)
            type += (i ? ", *." : "*.") + filter->extensions[i];
        type += ")";
        ImGui::TextUnformatted(type.c_str());
    }
}

}
