#include "platform/TextFieldState.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::platform {

namespace {

// The text the state holds: what was typed, or the text it was given when nothing was typed
// since it took the keyboard.
std::string_view held_text(ImGuiInputTextState const& state)
{
    if (state.TextAIsValid && state.TextA.Data)
        return std::string_view(state.TextA.Data, static_cast<size_t>(state.CurLenA));
    if (state.InitialTextA.Data)
        return std::string_view(state.InitialTextA.Data);
    return {};
}

}

void forget_stale_text_state(uint32_t field, std::string_view text)
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context || field == 0)
        return;
    ImGuiInputTextState& state = context->InputTextState;
    // While the field is edited the toolkit's text is the field's own.
    if (state.ID != field || context->ActiveId == field)
        return;
    if (held_text(state) != text)
        state.ID = 0;
}

}
