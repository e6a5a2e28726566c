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

namespace {

bool is_modifier_key(int glfw_key)
{
    switch (glfw_key) {
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL:
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT:
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER:
        return true;
    default:
        return false;
    }
}

// Keys that change nothing a field acts on: Shift, the locks, a key of no code.
bool is_neutral_key(int glfw_key)
{
    switch (glfw_key) {
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
    case GLFW_KEY_CAPS_LOCK:
    case GLFW_KEY_NUM_LOCK:
    case GLFW_KEY_UNKNOWN:
        return true;
    default:
        return false;
    }
}

// A key that types its character and nothing else.
bool is_typing_key(int glfw_key, int glfw_mods)
{
    if (glfw_mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER))
        return false;
    return (glfw_key >= GLFW_KEY_SPACE && glfw_key <= GLFW_KEY_GRAVE_ACCENT) || glfw_key == GLFW_KEY_WORLD_1 || glfw_key == GLFW_KEY_WORLD_2
        || (glfw_key >= GLFW_KEY_KP_0 && glfw_key <= GLFW_KEY_KP_ADD) || glfw_key == GLFW_KEY_KP_EQUAL;
}

int glfw_mods_of(Modifiers modifiers)
{
    int mods = 0;
    if (modifiers.has_ctrl_or_command())
        mods |= GLFW_MOD_CONTROL;
    if (modifiers.has_shift())
        mods |= GLFW_MOD_SHIFT;
    if (modifiers.has_alt())
        mods |= GLFW_MOD_ALT;
    return mods;
}

}

void InputRouter::key(int glfw_key, int scancode, int action, int glfw_mods)
{
    m_pending.push_back({ .kind = Arrival::Kind::Key, .key = glfw_key, .scancode = scancode, .action = action, .mods = glfw_mods });
}

void InputRouter::text(unsigned code_point)
{
    m_pending.push_back({ .kind = Arrival::Kind::Text, .code_point = code_point });
}

void InputRouter::text(std::string_view utf8)
{
    size_t offset = 0;
    while (auto decoded = stdx::decode_utf8(utf8, offset)) {
        text(static_cast<unsigned>(decoded->code_point));
        offset += decoded->length;
    }
}

void InputRouter::wheel(float delta_x, float delta_y, Modifiers modifiers)
{
    m_pending.push_back({ .kind = Arrival::Kind::Event, .event = InputEvent::wheel(delta_x, delta_y, modifiers) });
}

void InputRouter::pointer_button()
{
    m_pending.push_back({ .kind = Arrival::Kind::Click });
}

void InputRouter::give_back(std::vector<InputEvent> events)
{
    std::vector<Arrival> again;
    for (auto& event : events) {
        switch (event.kind) {
        case InputEventKind::Key: {
            // As a keyboard gives it: the modifiers down, the key down and up, the modifiers up.
            int const mods = glfw_mods_of(event.press.modifiers);
            int const code = glfw_code(event.press.key);
            std::vector<int> held;
            if (mods & GLFW_MOD_CONTROL)
                held.push_back(GLFW_KEY_LEFT_CONTROL);
            if (mods & GLFW_MOD_SHIFT)
                held.push_back(GLFW_KEY_LEFT_SHIFT);
            if (mods & GLFW_MOD_ALT)
                held.push_back(GLFW_KEY_LEFT_ALT);
            for (int key : held)
                again.push_back({ .kind = Arrival::Kind::Key, .key = key, .action = GLFW_PRESS, .mods = 0 });
            int const action = event.press.repeat == KeyRepeat::Yes ? GLFW_REPEAT : GLFW_PRESS;
            again.push_back({ .kind = Arrival::Kind::Key, .key = code, .action = action, .mods = mods });
            again.push_back({ .kind = Arrival::Kind::Key, .key = code, .action = GLFW_RELEASE, .mods = mods });
            for (auto it = held.rbegin(); it != held.rend(); ++it)
                again.push_back({ .kind = Arrival::Kind::Key, .key = *it, .action = GLFW_RELEASE, .mods = mods });
            break;
        }
        case InputEventKind::Text: {
            size_t offset = 0;
            while (auto decoded = stdx::decode_utf8(event.text, offset)) {
                again.push_back({ .kind = Arrival::Kind::Text, .code_point = static_cast<unsigned>(decoded->code_point) });
                offset += decoded->length;
            }
            break;
        }
        case InputEventKind::Wheel:
        case InputEventKind::Zoom:
            again.push_back({ .kind = Arrival::Kind::Event, .event = std::move(event) });
            break;
        }
    }
    m_pending.insert(m_pending.begin(), std::make_move_iterator(again.begin()), std::make_move_iterator(again.end()));
}

bool InputRouter::release_wakes_nothing(int glfw_key, int action) const
{
    return action == GLFW_RELEASE && m_owner == KeyboardOwner::Document && !is_modifier_key(glfw_key);
}

bool InputRouter::needs_frame() const
{
    if (!m_release_due.empty() && m_owner != KeyboardOwner::Document)
        return true;
    return std::any_of(m_pending.begin(), m_pending.end(), [&](Arrival const& arrival) {
        return arrival.kind != Arrival::Kind::Key || !release_wakes_nothing(arrival.key, arrival.action);
    });
}

void InputRouter::begin_frame()
{
    m_pressed_in_frame.clear();
    m_released_in_frame.clear();
    for (auto const& release : std::exchange(m_release_due, {})) {
        m_toolkit.key(release.key, release.scancode, GLFW_RELEASE, release.mods);
        m_released_in_frame.push_back(release.key);
    }
    // A field that takes the keyboard in a later frame would lose what it is given now.
    constexpr int most_awaited_frames = 8;
    if (m_field_awaited && !m_pending.empty() && m_awaited_frames < most_awaited_frames) {
        ++m_awaited_frames;
        return;
    }
    Share share;
    size_t taken = 0;
    while (taken < m_pending.size()) {
        auto const step = hand_out(m_pending[taken], share);
        if (step == Step::Waits)
            break;
        ++taken;
        if (step == Step::TakenLast)
            break;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(taken));
}

InputRouter::Step InputRouter::hand_out(Arrival const& arrival, Share& share)
{
    bool const trickle = toolkit_owner();
    switch (arrival.kind) {
    case Arrival::Kind::Click:
        m_alt_alone = false;
        return Step::TakenLast;
    case Arrival::Kind::Event:
        if (arrival.event.kind == InputEventKind::Wheel)
            m_alt_alone = false;
        m_queue.push(arrival.event);
        return Step::Taken;
    case Arrival::Kind::Text: {
        if (route_text(m_owner) == KeyDestination::Toolkit) {
            if (trickle && (share.acting_key || share.modifier_release_held))
                return Step::Waits;
            m_toolkit.text(arrival.code_point);
            share.toolkit = true;
            share.text = true;
            return Step::Taken;
        }
        std::string text;
        stdx::append_utf8(text, static_cast<char32_t>(arrival.code_point));
        m_queue.push_text(text);
        return Step::Taken;
    }
    case Arrival::Kind::Key:
        return hand_out_key(arrival, share);
    }
    return Step::Taken;
}

InputRouter::Step InputRouter::hand_out_key(Arrival const& arrival, Share& share)
{
    int const glfw_key = arrival.key;
    int const action = arrival.action;
    bool const trickle = toolkit_owner();
    bool const alt = glfw_key == GLFW_KEY_LEFT_ALT || glfw_key == GLFW_KEY_RIGHT_ALT;
    if (action == GLFW_RELEASE) {
        // Held when its press is this frame's, and after any release held before it: the
        // toolkit sees the modifiers of a chord held with the chord's key.
        bool const pressed_now = std::find(m_pressed_in_frame.begin(), m_pressed_in_frame.end(), glfw_key) != m_pressed_in_frame.end();
        if (pressed_now || !m_release_due.empty()) {
            m_release_due.push_back({ glfw_key, arrival.scancode, arrival.mods });
            if (is_modifier_key(glfw_key))
                share.modifier_release_held = true;
        } else {
            m_toolkit.key(glfw_key, arrival.scancode, action, arrival.mods);
            m_released_in_frame.push_back(glfw_key);
        }
        bool const other_modifiers = arrival.mods & (GLFW_MOD_CONTROL | GLFW_MOD_SHIFT | GLFW_MOD_SUPER);
        if (alt && std::exchange(m_alt_alone, false) && !other_modifiers
            && route_key(m_owner, m_claims, Key::Alt, Modifiers::none()) == KeyDestination::Application) {
            m_queue.push_key_press(Key::Alt, Modifiers::none());
            return trickle ? Step::TakenLast : Step::Taken;
        }
        return Step::Taken;
    }
    auto known = key_from_glfw(glfw_key);
    auto modifiers = Modifiers::from_glfw(arrival.mods);
    bool const to_toolkit = alt || !known || route_key(m_owner, m_claims, *known, modifiers) == KeyDestination::Toolkit;
    if (trickle && action == GLFW_PRESS) {
        if (to_toolkit) {
            // A key let go in this frame's share and pressed again would look held all along:
            // the toolkit reads keys as held or not when its frame starts.
            bool const pressed_now = std::find(m_pressed_in_frame.begin(), m_pressed_in_frame.end(), glfw_key) != m_pressed_in_frame.end()
                || std::find(m_released_in_frame.begin(), m_released_in_frame.end(), glfw_key) != m_released_in_frame.end();
            bool const modifier = is_modifier_key(glfw_key);
            bool const acting = !modifier && !is_neutral_key(glfw_key) && !is_typing_key(glfw_key, arrival.mods);
            // A modifier pressed after a key the field acts on would be read as held with it.
            if (pressed_now || share.modifier_release_held || ((modifier || acting) && share.text) || ((modifier || acting) && share.acting_key))
                return Step::Waits;
            share.acting_key = share.acting_key || acting;
        } else if (share.toolkit)
            // The application's key acts after the toolkit's frame took what came before it.
            return Step::Waits;
    }
    if (action == GLFW_PRESS)
        m_alt_alone = alt;
    if (to_toolkit) {
        m_toolkit.key(glfw_key, arrival.scancode, action, arrival.mods);
        m_pressed_in_frame.push_back(glfw_key);
        share.toolkit = true;
        return Step::Taken;
    }
    m_queue.push_key_press(*known, modifiers, action == GLFW_REPEAT ? KeyRepeat::Yes : KeyRepeat::No);
    return trickle ? Step::TakenLast : Step::Taken;
}

}
