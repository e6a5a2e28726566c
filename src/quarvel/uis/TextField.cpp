/*
 * Lets ImGui edit a std::string in place: both fields lend it the string's own buffer and a
 * callback that resizes the string on request, between one platform call before the field and one
 * after it.
 */
#include "quarvel/uis/TextField.h"

#include "platform/Controls.h"

#include <imgui.h>

namespace quarvel::app {

namespace {

int grow_string(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        // Resizing may move the characters, so ImGui must be given the new buffer address
        // afterwards.
        text->resize(static_cast<size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

}

bool text_field(char const* id, std::string& text, int flags)
{
    ImGuiID const field = ImGui::GetID(id);
    platform::before_text_field(field, text);
    // The size counts the terminating null, which std::string stores beyond its capacity.
    bool changed = ImGui::InputText(id, text.data(), text.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize, grow_string, &text);
    platform::after_text_field(field, id);
    return changed;
}

bool text_box(char const* id, std::string& text, float width, float height, int flags)
{
    ImGuiID const field = ImGui::GetID(id);
    platform::before_text_field(field, text);
    bool changed = ImGui::InputTextMultiline(id, text.data(), text.capacity() + 1, ImVec2(width, height), flags | ImGuiInputTextFlags_CallbackResize, grow_string, &text);
    platform::after_text_field(field, id);
    return changed;
}

}
