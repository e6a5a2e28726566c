#include "platform/InAppDialogs.h"

#include <cstring>
#include <filesystem>
#include <imgui.h>
#include <sstream>

namespace quarvel::platform {

namespace {

constexpr char const* popup_id = "##in_app_dialog";

std::string working_directory()
{
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

std::string joined(std::string const& folder, std::string const& name)
{
    if (folder.empty())
        return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Paths typed one per line.
std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

}

void InAppDialogs::push(Request request)
{
    m_requests.push_back(std::move(request));
}

void InAppDialogs::pick_folder(std::function<void(std::optional<std::string>)> done)
{
    push({ "Open Folder", "Folder:", { "Open", "Cancel" }, working_directory(), [done = std::move(done)](std::optional<size_t> button, std::string const& field) {
              done(button == 0 && !field.empty() ? std::optional(field) : std::nullopt);
          } });
}

void InAppDialogs::pick_files(std::vector<FileFilter>, std::function<void(std::vector<std::string>)> done)
{
    push({ "Open", "Files, one per line:", { "Open", "Cancel" }, joined(working_directory(), ""), [done = std::move(done)](std::optional<size_t> button, std::string const& field) {
              done(button == 0 ? lines_of(field) : std::vector<std::string> {});
          } });
}

void InAppDialogs::save_file(std::string suggested_name, FileFilter, std::function<void(std::optional<std::string>)> done)
{
    push({ "Save As", "File:", { "Save", "Cancel" }, joined(working_directory(), suggested_name), [done = std::move(done)](std::optional<size_t> button, std::string const& field) {
              done(button == 0 && !field.empty() ? std::optional(field) : std::nullopt);
          } });
}

void InAppDialogs::show_message(std::string title, std::string text)
{
    push({ std::move(title), std::move(text), { "OK" }, std::nullopt, [](std::optional<size_t>, std::string const&) {} });
}

void InAppDialogs::confirm(std::string title, std::string text, std::function<void(bool)> done)
{
    push({ std::move(title), std::move(text), { "OK", "Cancel" }, std::nullopt, [done = std::move(done)](std::optional<size_t> button, std::string const&) {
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

void InAppDialogs::answer(std::optional<size_t> index, std::optional<std::string> text)
{
    if (m_requests.empty())
        return;
    // Taken out first: the answer may ask the next question.
    Request request = std::move(m_requests.front());
    m_requests.pop_front();
    if (index && *index >= request.buttons.size())
        index.reset();
    request.done(index, text ? *text : request.field.value_or(std::string()));
}

void InAppDialogs::draw()
{
    if (m_requests.empty())
        return;
    Request& request = m_requests.front();
    if (!ImGui::IsPopupOpen(popup_id))
        ImGui::OpenPopup(popup_id);
    ImGuiViewport const* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(420, 0));
    if (!ImGui::BeginPopupModal(popup_id, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove))
        return;

    std::optional<std::optional<size_t>> chosen;
    ImGui::TextUnformatted(request.title.c_str());
    ImGui::Separator();
    ImGui::TextWrapped("%s", request.text.c_str());
    if (request.field) {
        char buffer[4096];
        std::strncpy(buffer, request.field->c_str(), sizeof buffer - 1);
        buffer[sizeof buffer - 1] = 0;
        ImGui::SetNextItemWidth(-1);
        if (ImGui::IsWindowAppearing())
            ImGui::SetKeyboardFocusHere();
        if (ImGui::InputText("##path", buffer, sizeof buffer))
            *request.field = buffer;
    }
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        if (i > 0)
            ImGui::SameLine();
        if (ImGui::Button(request.buttons[i].c_str()))
            chosen = std::optional<size_t>(i);
    }
    if (!chosen && m_input && m_input->consume_key(Modifiers::none(), Key::Escape))
        chosen = std::optional<size_t>();
    else if (!chosen && m_input && m_input->consume_key(Modifiers::none(), Key::Enter))
        chosen = std::optional<size_t>(0);
    if (chosen)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    if (chosen)
        answer(*chosen);
}

}
