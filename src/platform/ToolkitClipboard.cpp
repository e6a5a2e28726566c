/*
 * Routes Dear ImGui's copy and paste callbacks to the pasteboard, with the object itself passed as
 * their user data.
 */
#include "platform/ToolkitClipboard.h"

#include <cstdio>
#include <imgui.h>

namespace quarvel::platform {

void ToolkitClipboard::install(ImGuiIO& io)
{
    io.GetClipboardTextFn = get_text;
    io.SetClipboardTextFn = set_text;
    io.ClipboardUserData = this;
}

char const* ToolkitClipboard::get_text(void* user_data)
{
    auto* clipboard = static_cast<ToolkitClipboard*>(user_data);
    auto text = clipboard->m_pasteboard.read(PasteboardFlavour::Text);
    // Nothing to paste is an empty paste.
    clipboard->m_pasted = text.is_error() ? std::string() : text.release_value();
    // The pointer must refer to the member, since the local text is gone once this returns.
    return clipboard->m_pasted.c_str();
}

void ToolkitClipboard::set_text(void* user_data, char const* text)
{
    auto* clipboard = static_cast<ToolkitClipboard*>(user_data);
    // Null text is written as empty; a failure is only logged, as the callback returns nothing.
    if (auto written = clipboard->m_pasteboard.write(text ? text : "", std::nullopt); written.is_error())
        std::fprintf(stderr, "copy: %s\n", written.error().chain().c_str());
}

}
