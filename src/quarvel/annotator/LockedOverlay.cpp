/*
 * Shows a locked document's lock, message and password field, and moves the typed password towards
 * the unlock attempt. `show_locked_overlay` runs each frame and lets the toolkit edit directly in
 * the span from `password_field_buffer`. On Enter, `submit_password` trims the text and sets
 * `unlocking`, which empties that span and disables the field from the next frame on. The
 * unlocking itself is left to the caller, told by the return value.
 */
#include "quarvel/annotator/LockedOverlay.h"

#include "document/OpenDocument.h"
#include "platform/Controls.h"
#include "platform/Icon.h"
#include "platform/ToolkitColor.h"
#include "platform/ToolkitTextWipe.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Palette.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace quarvel::annotator {

namespace {

constexpr float field_width = 260;

// The sharpest source for a glyph drawn far larger than any font of the atlas.
ImFont* largest_font()
{
    ImFont* best = ImGui::GetFont();
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        if (font->FontSize > best->FontSize)
            best = font;
    }
    return best;
}

}

LockedOverlay locked_overlay(document::OpenDocument const& document)
{
    if (document.is_pdf)
        return { "painter.document_is_locked", true };
    return { "painter.document_is_locked_unlocking_unsupported", false };
}

platform::RichText lock_icon_text(stdx::Color color)
{
    auto text = platform::ui_rich_text(platform::icon_text(platform::Icon::Lock), app::half_opacity(color));
    text.size = 12;
    return text;
}

stdx::Color lock_color(document::OpenDocument const& document)
{
    return document.is_pdf ? app::Palette::red : app::Palette::accent;
}

std::span<char> password_field_buffer(document::LockedContent& locked)
{
    // The empty span is the signal to show the disabled field; the waiting password must not be
    // edited.
    if (locked.unlocking)
        return {};
    if (!locked.password)
        locked.password.emplace();
    // Sized once: the field writes into the string's own characters.
    if (locked.password->size() != password_field_size)
        locked.password->resize(password_field_size, '\0');
    return { locked.password->data(), locked.password->size() };
}

bool submit_password(document::LockedContent& locked)
{
    if (locked.unlocking || !locked.password)
        return false;
    auto& text = *locked.password;
    // The string is held at full capacity, so its own size says nothing about the typed length.
    // For `abc` in 256 characters, `typed` is 3 and the 253 after it are zeroed before the cut.
    size_t const typed = std::strlen(text.c_str());
    if (typed == 0)
        return false;
    // Shrinking keeps the characters where they are; the rest are zeros already or become so.
    std::memset(text.data() + typed, 0, text.size() - typed);
    text.resize(typed);
    // From here a second submission is refused until `unlocking` is cleared.
    locked.unlocking = true;
    return true;
}

bool show_locked_overlay(document::OpenDocument& document, bool focused)
{
    bool submitted = false;
    auto overlay = locked_overlay(document);
    ImGui::BeginChild("locked_overlay", ImVec2(0, 0), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImVec2 const size = ImGui::GetContentRegionAvail();
    // The toolkit adds its item spacing after the dummy, so it is taken off first: at a height of
    // 600 and a spacing of 4, 96 + 4 puts the lock 100 down.
    ImGui::Dummy(ImVec2(0, std::max(0.0f, size.y / 6 - ImGui::GetStyle().ItemSpacing.y)));

    auto lock = lock_icon_text(lock_color(document));
    lock.size = overlay_lock_size;
    ImFont* font = largest_font();
    ImVec2 lock_size = font->CalcTextSizeA(lock.size, size.x, 0, lock.text.c_str());
    // The icon font's glyph may reach above its line: it is moved down to start on the line.
    float drop = 0;
    // Glyph bounds are in the font's own size and are scaled to the drawn one. With a font size of
    // 20 drawn at 300 the scale is 15, so a top of -2 gives a drop of 30.
    if (ImFontGlyph const* glyph = font->FindGlyph(static_cast<ImWchar>(platform::icon_code_point(platform::Icon::Lock)))) {
        float const scale = lock.size / font->FontSize;
        drop = std::max(0.0f, -glyph->Y0 * scale);
        lock_size.y = std::max(lock_size.y, glyph->Y1 * scale + drop);
    }
    ImVec2 const origin = ImGui::GetCursorScreenPos();
    float const left = origin.x + std::max(0.0f, (size.x - lock_size.x) / 2);
    ImGui::GetWindowDrawList()->AddText(font, lock.size, ImVec2(left, origin.y + drop), platform::toolkit_color(lock.color), lock.text.c_str());
    // Text added to the draw list does not move the layout cursor; this dummy reserves its room so
    // that the message lands below.
    ImGui::Dummy(lock_size);

    std::string_view const message = app::tr(overlay.message_key);
    float const message_width = ImGui::CalcTextSize(message.data(), message.data() + message.size()).x;
    // The wider of message and field is centred and both start at its left edge: in a width of
    // 800, a message of 200 beside the field's 260 starts at 270.
    ImGui::SetCursorPosX(std::max(0.0f, (size.x - std::max(message_width, field_width)) / 2));
    ImGui::BeginGroup();
    ImGui::TextUnformatted(message.data(), message.data() + message.size());
    if (overlay.asks_password)
        ImGui::Dummy(ImVec2(0, 10 - ImGui::GetStyle().ItemSpacing.y));
    if (overlay.asks_password && document.locked) {
        auto& locked = *document.locked;
        auto buffer = password_field_buffer(locked);
        ImGui::SetNextItemWidth(field_width);
        auto hint = std::string(app::tr("painter.enter_password_to_unlock"));
        if (buffer.empty()) {
            // The attempt is under way: an empty field that takes nothing.
            char nothing[1] = { 0 };
            ImGui::BeginDisabled();
            (void)platform::text_field("##locked_password", nothing, ImGuiInputTextFlags_Password | ImGuiInputTextFlags_ReadOnly, hint.c_str());
            ImGui::EndDisabled();
        } else {
            // The focus request applies to the next widget, so it must come before the field.
            // Checking for an active item keeps it from taking the keyboard from another widget.
            if (focused && !ImGui::IsAnyItemActive())
                ImGui::SetKeyboardFocusHere();
            bool const entered = platform::text_field("##locked_password", buffer, ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_NoUndoRedo, hint.c_str());
            // Asks about the last widget submitted, so no other may come between it and the field.
            bool const released = ImGui::IsItemDeactivated();
            if (entered)
                submitted = submit_password(locked);
            if (entered || released) {
                // After Enter the field may still be active, with the toolkit editing its own copy
                // of the text. It is let go before the wipe, also when an empty text submitted
                // nothing.
                if (ImGui::GetActiveID() == ImGui::GetItemID())
                    ImGui::ClearActiveID();
                platform::wipe_toolkit_text();
            }
        }
    }
    ImGui::EndGroup();
    ImGui::EndChild();
    return submitted;
}

}
