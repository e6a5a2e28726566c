#include "quarvel/uis/modals/Picker.h"

#include "platform/Controls.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/uis/TextField.h"

#include <imgui.h>

#include <string>

namespace quarvel::app {

bool begin_picker(std::string_view id, std::string_view shown, PickerOpening opening)
{
    std::string const label = "##" + std::string(id);
    std::string const preview(shown);
    ImGui::SetNextItemWidth(-FLT_MIN);
    return platform::begin_combo(label.c_str(), preview.c_str(), ImGuiComboFlags_HeightLarge, opening == PickerOpening::Now);
}

void end_picker()
{
    platform::end_combo();
}

bool picker_choice(std::string_view label, bool marked, size_t index)
{
    ImGui::PushID(static_cast<int>(index));
    std::string const text(label);
    bool const clicked = platform::combo_choice(text.c_str(), text, marked);
    ImGui::PopID();
    return clicked;
}

bool dialog_text_field(char const* id, std::string& text, size_t max_chars)
{
    ImGui::SetNextItemWidth(-FLT_MIN);
    if (max_chars == 0)
        return text_field(id, text);
    std::string buffer = text.substr(0, max_chars);
    buffer.resize(max_chars + 1, '\0');
    if (!platform::text_field(id, buffer))
        return false;
    text.assign(buffer.c_str());
    return true;
}

namespace detail {

ChoiceClipper::ChoiceClipper(size_t count)
    : m_clipper(new ImGuiListClipper)
{
    static_cast<ImGuiListClipper*>(m_clipper)->Begin(static_cast<int>(count));
}

ChoiceClipper::~ChoiceClipper()
{
    delete static_cast<ImGuiListClipper*>(m_clipper);
}

void ChoiceClipper::scroll_to(size_t index)
{
    if (ImGui::IsWindowAppearing())
        m_scroll_to = index;
}

std::optional<ClipRange> ChoiceClipper::step()
{
    auto& clipper = *static_cast<ImGuiListClipper*>(m_clipper);
    if (m_scroll_to) {
        // The marked row's place, from the height of one row.
        float const row = ImGui::GetTextLineHeightWithSpacing();
        ImGui::SetScrollY(row * static_cast<float>(*m_scroll_to) - ImGui::GetWindowHeight() / 2);
        m_scroll_to.reset();
    }
    if (!clipper.Step())
        return std::nullopt;
    return ClipRange { static_cast<size_t>(clipper.DisplayStart), static_cast<size_t>(clipper.DisplayEnd) };
}

}

void dialog_label(std::string_view key)
{
    auto const text = tr(key);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

void dialog_separator()
{
    ImGui::Dummy(ImVec2(0, 3 - ImGui::GetStyle().ItemSpacing.y / 2));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, 3 - ImGui::GetStyle().ItemSpacing.y / 2));
}

}
