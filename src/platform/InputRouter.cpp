#include "platform/InputRouter.h"

#include "stdx/Utf8.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <utility>

namespace quarvel::platform {

namespace {

bool is_enter(Key key)
{
    return key == Key::Enter || key == Key::KeypadEnter;
}

bool is_function_key(Key key)
{
    switch (key) {
    case Key::F1:
    case Key::F2:
    case Key::F3:
    case Key::F4:
    case Key::F5:
    case Key::F6:
    case Key::F7:
    case Key::F8:
    case Key::F9:
    case Key::F10:
    case Key::F11:
    case Key::F12:
        return true;
    default:
        return false;
    }
}

// The chords with Ctrl that a text field acts on itself.
bool is_field_chord(Key key)
{
    switch (key) {
    case Key::A:
    case Key::C:
    case Key::V:
    case Key::X:
    case Key::Y:
    case Key::Z:
    case Key::ArrowLeft:
    case Key::ArrowRight:
    case Key::ArrowUp:
    case Key::ArrowDown:
    case Key::Home:
    case Key::End:
    case Key::Backspace:
    case Key::Delete:
    case Key::Insert:
        return true;
    default:
        return false;
    }
}

KeyDestination field_key(FieldKeyClaims const& claims, Key key, Modifiers modifiers)
{
    using enum KeyDestination;
    // Alt alone: the menu bar's.
    if (key == Key::Alt)
        return Application;
    if (key == Key::Escape)
        return claims.escape ? Application : Toolkit;
    if (is_enter(key) && !modifiers.has_ctrl_or_command())
        return (modifiers.has_shift() ? claims.shift_enter : claims.enter) ? Application : Toolkit;
    if (key == Key::Tab && !modifiers.has_ctrl_or_command() && !modifiers.has_alt())
        return claims.tab ? Application : Toolkit;
    if (is_function_key(key))
        return Application;
    if (modifiers.has_alt())
        return Application;
    if (modifiers.has_ctrl_or_command())
        return is_field_chord(key) ? Toolkit : Application;
    return Toolkit;
}

}

char const* keyboard_owner_name(KeyboardOwner owner)
{
    switch (owner) {
    case KeyboardOwner::Menu:
        return "menu";
    case KeyboardOwner::TextField:
        return "text field";
    case KeyboardOwner::Popup:
        return "pop-up";
    case KeyboardOwner::Dialog:
        return "dialog";
    case KeyboardOwner::Document:
        return "document";
    case KeyboardOwner::Shortcuts:
        return "shortcuts";
    }
    return "?";
}

KeyboardOwner pick_keyboard_owner(KeyboardState const& state)
{
    if (state.menu)
        return KeyboardOwner::Menu;
    if (state.text_field)
        return KeyboardOwner::TextField;
    if (state.popup_open)
        return KeyboardOwner::Popup;
    if (state.dialog_open)
        return KeyboardOwner::Dialog;
    if (state.document_focused)
        return KeyboardOwner::Document;
    return KeyboardOwner::Shortcuts;
}

KeyDestination route_key(KeyboardOwner owner, FieldKeyClaims const& claims, Key key, Modifiers modifiers)
{
    switch (owner) {
    case KeyboardOwner::TextField:
        return field_key(claims, key, modifiers);
    case KeyboardOwner::Popup:
        return KeyDestination::Toolkit;
    case KeyboardOwner::Menu:
    case KeyboardOwner::Dialog:
    case KeyboardOwner::Document:
    case KeyboardOwner::Shortcuts:
        return KeyDestination::Application;
    }
    return KeyDestination::Application;
}

KeyDestination route_text(KeyboardOwner owner)
{
    return owner == KeyboardOwner::TextField || owner == KeyboardOwner::Popup ? KeyDestination::Toolkit : KeyDestination::Application;
}

void InputRouter::key(int glfw_key, int scancode, int action, int glfw_mods)
{
    bool const alt = glfw_key == GLFW_KEY_LEFT_ALT || glfw_key == GLFW_KEY_RIGHT_ALT;
    if (action == GLFW_RELEASE) {
        if (std::find(m_pressed_in_frame.begin(), m_pressed_in_frame.end(), glfw_key) != m_pressed_in_frame.end())
            m_released_early.push_back({ glfw_key, scancode, glfw_mods });
        else
            m_toolkit.key(glfw_key, scancode, action, glfw_mods);
        bool const other_modifiers = glfw_mods & (GLFW_MOD_CONTROL | GLFW_MOD_SHIFT | GLFW_MOD_SUPER);
        if (alt && std::exchange(m_alt_alone, false) && !other_modifiers
            && route_key(m_owner, m_claims, Key::Alt, Modifiers::none()) == KeyDestination::Application)
            m_queue.push_key_press(Key::Alt, Modifiers::none());
        return;
    }
    if (action == GLFW_PRESS)
        m_alt_alone = alt;
    // Alt itself is state the toolkit keeps.
    if (alt) {
        m_toolkit.key(glfw_key, scancode, action, glfw_mods);
        m_pressed_in_frame.push_back(glfw_key);
        return;
    }
    auto known = key_from_glfw(glfw_key);
    auto modifiers = Modifiers::from_glfw(glfw_mods);
    if (!known || route_key(m_owner, m_claims, *known, modifiers) == KeyDestination::Toolkit) {
        m_toolkit.key(glfw_key, scancode, action, glfw_mods);
        m_pressed_in_frame.push_back(glfw_key);
    } else
        m_queue.push_key_press(*known, modifiers, action == GLFW_REPEAT ? KeyRepeat::Yes : KeyRepeat::No);
}

void InputRouter::begin_frame()
{
    for (auto const& release : std::exchange(m_release_due, {}))
        m_toolkit.key(release.key, release.scancode, GLFW_RELEASE, release.mods);
    m_release_due = std::exchange(m_released_early, {});
    m_pressed_in_frame.clear();
}

void InputRouter::text(unsigned code_point)
{
    if (route_text(m_owner) == KeyDestination::Toolkit) {
        m_toolkit.text(code_point);
        return;
    }
    std::string text;
    stdx::append_utf8(text, static_cast<char32_t>(code_point));
    m_queue.push_text(text);
}

void InputRouter::text(std::string_view utf8)
{
    if (route_text(m_owner) == KeyDestination::Toolkit) {
        size_t offset = 0;
        while (auto decoded = stdx::decode_utf8(utf8, offset)) {
            m_toolkit.text(static_cast<unsigned>(decoded->code_point));
            offset += decoded->length;
        }
        return;
    }
    m_queue.push_text(utf8);
}

}
