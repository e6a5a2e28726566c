#include "quarvel/panels/StartScreen.h"

#include "platform/PanelLayout.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Version.h"
#include "quarvel/Commands.h"

#include <algorithm>
#include <cmath>
#include <imgui.h>

namespace quarvel::app {

namespace {

// "{label}: {chord}", the chord the command table gives.
std::string labelled_shortcut(std::string_view label, CommandId id)
{
    std::string text(label);
    text += ": ";
    if (auto chord = command_chord(id))
        text += chord->format();
    return text;
}

void centred_label(std::string const& text)
{
    float width = ImGui::CalcTextSize(text.c_str()).x;
    float available = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (available - width) / 2));
    ImGui::TextUnformatted(text.c_str());
}

void space(float points)
{
    ImGui::Dummy(ImVec2(0, std::max(0.0f, points - ImGui::GetStyle().ItemSpacing.y)));
}

}

float StartScreen::top_space(float window_bottom)
{
    return std::round((window_bottom - content_height) / 2.5f * 32) / 32;
}

std::string StartScreen::version_line()
{
    std::string text = "Quarvel v";
    text.append(program_version());
    return text;
}

std::string StartScreen::open_folder_line()
{
    return labelled_shortcut(tr("open_folder"), CommandId::open_folder);
}

std::string StartScreen::open_matter_line()
{
    return labelled_shortcut(tr("tools.start.open_matter"), CommandId::open_matter);
}

std::string StartScreen::open_document_line()
{
    return labelled_shortcut(tr("open_document"), CommandId::open_document);
}

void StartScreen::show(platform::PanelLayout& panels, void* logo)
{
    ImGuiViewport const* viewport = ImGui::GetMainViewport();
    float window_width = viewport->Size.x;
    float window_bottom = viewport->Pos.y + viewport->Size.y;
    panels.begin_panel("##start_screen", platform::PanelSide::Left, platform::PanelSize::exactly(window_width), {});

    ImGui::Dummy(ImVec2(0, std::max(0.0f, top_space(window_bottom) - ImGui::GetStyle().ItemSpacing.y)));
    float available = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (available - logo_width) / 2));
    if (logo)
        ImGui::Image(logo, ImVec2(logo_width, logo_width));
    else
        ImGui::Dummy(ImVec2(logo_width, logo_width));

    space(15);
    centred_label(version_line());
    space(10);
    centred_label(open_folder_line());
    space(10);
    centred_label(open_matter_line());
    space(10);
    centred_label(open_document_line());

    panels.end_panel();
}

}
