/*
 * Overwrites Dear ImGui's text-edit buffers and undo state in place, then resets the lengths and
 * ID.
 */
#include "platform/ToolkitTextWipe.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <openssl/crypto.h>

namespace quarvel::platform {

namespace {

template<typename T>
void cleanse(ImVector<T>& vector)
{
    // Capacity rather than size also covers characters left behind a shortened text; this must
    // precede clear(), which frees the memory.
    if (vector.Data)
        OPENSSL_cleanse(vector.Data, size_t(vector.Capacity) * sizeof(T));
    vector.clear();
}

}

void wipe_toolkit_text()
{
    if (!GImGui)
        return;
    ImGuiInputTextState& state = GImGui->InputTextState;
    cleanse(state.TextW);
    cleanse(state.TextA);
    cleanse(state.InitialTextA);
    OPENSSL_cleanse(&state.Stb, sizeof state.Stb);
    state.CurLenW = 0;
    state.CurLenA = 0;
    state.TextAIsValid = false;
    state.ID = 0;
}

}
