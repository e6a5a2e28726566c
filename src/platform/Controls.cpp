/*
 * Draws Dear ImGui controls and ties them to the dialog's own keyboard focus and to the record of
 * item rectangles. A wrapper computes the control's identity, lets the toolkit draw it, then reads
 * the toolkit's last item to record it and join it to `DialogFocus`; a combo box is joined before
 * it is drawn. Because that last item is shared state, nothing else may be drawn between a control
 * and the calls that read it.
 */
#include "platform/Controls.h"

#include "platform/DialogFocus.h"
#include "platform/ItemRects.h"
#include "platform/TextFieldState.h"

#include <imgui_internal.h>

#include <cstring>
#include <utility>

namespace quarvel::platform {

namespace {

Rect last_item_rect()
{
    ImVec2 const min = ImGui::GetItemRectMin();
    ImVec2 const max = ImGui::GetItemRectMax();
    return { min.x, min.y, max.x, max.y };
}

bool last_item_disabled()
{
    return (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
}

// The toolkit's last item, a control of `kind`: recorded, joined to the dialog's ring, and
// focused when the pointer pressed it. True when the keyboard acts on it.
bool join_last_item(uint32_t id, ControlKind kind, std::string_view name)
{
    // A disabled control is still recorded, but stays out of the ring.
    if (!name.empty())
        ItemRects::record_last_item(name);
    if (last_item_disabled())
        return false;
    // `acts` is settled before a pointer press takes the focus, so the press alone does not count
    // as a keyboard action.
    bool const acts = DialogFocus::add(id, kind, last_item_rect());
    if (ImGui::IsItemActivated())
        DialogFocus::take(id);
    return acts;
}

bool key_pressed(ImGuiKey key)
{
    // Without repeat, so a held key counts once.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

// Escape or Enter was pressed while the open list was drawn: it closes after its choices.
bool list_closes = false;

// The list of a combo box is the pop-up named after its identity.
ImGuiID list_of(ImGuiID combo)
{
    // Must give the identity `BeginCombo` derives itself, or the pop-up opened here would not be
    // the one it shows.
    return ImHashStr("##ComboPopup", 0, combo);
}

}

bool button(char const* label, std::string_view name, ImVec2 size)
{
    ImGuiID const id = ImGui::GetID(label);
    bool const clicked = ImGui::Button(label, size);
    // The join comes first because `||` stops at a true left side: the other way round, a clicked
    // button would miss the ring and the record that frame.
    return join_last_item(id, ControlKind::Button, name) || clicked;
}

bool selectable(char const* label, std::string_view name, bool selected, ImVec2 size)
{
    ImGuiID const id = ImGui::GetID(label);
    bool const clicked = ImGui::Selectable(label, selected, 0, size);
    return join_last_item(id, ControlKind::Button, name) || clicked;
}

bool checkbox(char const* label, std::string_view name, bool& value)
{
    ImGuiID const id = ImGui::GetID(label);
    bool clicked = ImGui::Checkbox(label, &value);
    if (join_last_item(id, ControlKind::Checkbox, name)) {
        // The toolkit flips the value for its own clicks only; a keyboard action is applied here.
        value = !value;
        clicked = true;
    }
    return clicked;
}

bool begin_combo(char const* label, char const* preview, int flags, bool open_now)
{
    ImGuiID const id = ImGui::GetID(label);
    ImVec2 const at = ImGui::GetCursorScreenPos();
    // Worked out ahead of drawing, since an open list becomes the toolkit's current window and the
    // last item is then no longer the box.
    Rect const frame { at.x, at.y, at.x + ImGui::CalcItemWidth(), at.y + ImGui::GetFrameHeight() };
    ItemRects::record_next_frame(label);
    bool const disabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
    if (!disabled && DialogFocus::add(id, ControlKind::ComboBox, frame))
        open_now = true;
    if (open_now && !ImGui::IsPopupOpen(list_of(id), ImGuiPopupFlags_None))
        ImGui::OpenPopupEx(list_of(id));
    if (!ImGui::BeginCombo(label, preview, flags))
        return false;
    DialogFocus::list_shown(id);
    // Only noted here: closing waits for `end_combo`, so that `combo_choice` can still answer the
    // same Enter.
    list_closes = key_pressed(ImGuiKey_Escape) || key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
    return true;
}

void end_combo()
{
    // Cleared as it is read, so it cannot close a later list. The close must come before
    // `EndCombo`, while the pop-up is still the current window.
    if (std::exchange(list_closes, false))
        ImGui::CloseCurrentPopup();
    ImGui::EndCombo();
}

bool combo_choice(char const* label, std::string_view name, bool marked)
{
    bool clicked = ImGui::Selectable(label, marked);
    if (!name.empty())
        ItemRects::record_last_item(name);
    // On the list's first frame the arrows start from the marked choice.
    if (marked && ImGui::IsWindowAppearing())
        ImGui::SetItemDefaultFocus();
    // Enter takes the choice the arrows lit (the toolkit acts on Space only).
    if (!clicked && ImGui::IsItemFocused() && (key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter)))
        clicked = true;
    return clicked;
}

bool text_field(char const* id, std::span<char> buffer, int flags, char const* hint)
{
    if (buffer.empty())
        return false;
    ImGuiID const field = ImGui::GetID(id);
    // The length is bounded by the buffer: 8 bytes without a terminator give 8.
    before_text_field(field, std::string_view(buffer.data(), ::strnlen(buffer.data(), buffer.size())));
    bool const changed = hint ? ImGui::InputTextWithHint(id, hint, buffer.data(), buffer.size(), flags) : ImGui::InputText(id, buffer.data(), buffer.size(), flags);
    after_text_field(field, id);
    return changed;
}

void before_text_field(uint32_t field, std::string_view text)
{
    forget_stale_text_state(field, text);
    DialogFocus::before_field(field);
}

void after_text_field(uint32_t field, std::string_view name)
{
    if (!name.empty())
        ItemRects::record_last_item(name);
    if (last_item_disabled())
        return;
    (void)DialogFocus::add(field, ControlKind::TextField, last_item_rect());
    // Tested while active, not just when activated, so a field being edited takes the focus every
    // frame it is drawn.
    if (ImGui::IsItemActive())
        DialogFocus::take(field);
}

}
