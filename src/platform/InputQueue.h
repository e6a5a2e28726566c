#pragma once

#include "platform/Key.h"
#include "platform/KeyboardShortcut.h"
#include "platform/Modifiers.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::platform {

enum class KeyRepeat : uint8_t {
    No,
    Yes,
};

struct KeyPress {
    Key key;
    Modifiers modifiers;
    KeyRepeat repeat { KeyRepeat::No };

    bool operator==(KeyPress const&) const = default;
};

enum class InputEventKind : uint8_t {
    // A key went down (or repeats).
    Key,
    // Typed text.
    Text,
    // The mouse wheel or a two-finger scroll turned.
    Wheel,
    // A trackpad magnification step.
    Zoom,
};

// One event of a frame's input. Only the fields of its kind mean anything.
struct InputEvent {
    InputEventKind kind { InputEventKind::Key };
    // Key.
    KeyPress press { Key::A, Modifiers::none() };
    // Text.
    std::string text;
    // Wheel: the turn (positive y away from the user) and the modifiers held as it turned.
    float delta_x { 0 };
    float delta_y { 0 };
    Modifiers modifiers;
    // Zoom: above 1 zooms in.
    float factor { 1 };

    static InputEvent key(Key key, Modifiers modifiers, KeyRepeat repeat = KeyRepeat::No) { return { .kind = InputEventKind::Key, .press = { key, modifiers, repeat } }; }
    static InputEvent typed(std::string text) { return { .kind = InputEventKind::Text, .text = std::move(text) }; }
    static InputEvent wheel(float delta_x, float delta_y, Modifiers modifiers) { return { .kind = InputEventKind::Wheel, .delta_x = delta_x, .delta_y = delta_y, .modifiers = modifiers }; }
    static InputEvent zoom(float factor) { return { .kind = InputEventKind::Zoom, .factor = factor }; }

    bool operator==(InputEvent const&) const = default;
};

// A multi-touch gesture of a frame: where it is centred (window coordinates) and how much it
// zooms (above 1 zooms in).
struct PinchGesture {
    float centre_x { 0 };
    float centre_y { 0 };
    float zoom_factor { 1 };

    bool operator==(PinchGesture const&) const = default;
};

// The input of one frame, its events in arrival order. The window fills it between frames
// (key presses, typed text, wheel turns with the modifiers held); the frame takes its events
// one at a time, in order, each by the one it is for (next, take). Where the keyboard's owner
// changes on the way, the one that changed it hands the rest back (hand_back_rest): the window
// routes it again as the next frame starts. What is left at the end of the frame is dropped.
// GLFW reports no trackpad magnification or multi-touch gesture, so on this platform only tests
// and scripted input give Zoom events and pinches.
class InputQueue {
public:
    void push_key_press(Key, Modifiers, KeyRepeat = KeyRepeat::No);
    // Text typed right after other text joins its event.
    void push_text(std::string_view utf8);
    void push_wheel(float delta_x, float delta_y, Modifiers);
    void push(InputEvent);
    void set_pinch(PinchGesture pinch) { m_pinch = pinch; }
    // The modifier keys held as the frame starts (Shift extends a selection).
    void set_held_modifiers(Modifiers held) { m_held = held; }

    // The first event not taken yet; nothing when all are.
    InputEvent const* next() const { return m_next < m_events.size() ? &m_events[m_next] : nullptr; }
    // Takes the next event.
    void take()
    {
        if (m_next < m_events.size())
            ++m_next;
    }
    // The events not taken yet go back to the window, for the next frame's owner.
    void hand_back_rest();
    std::vector<InputEvent> take_handed_back() { return std::exchange(m_handed_back, {}); }

    // Every event of the frame, taken or not.
    std::vector<InputEvent> const& events() const { return m_events; }
    std::optional<PinchGesture> const& pinch() const { return m_pinch; }
    Modifiers held_modifiers() const { return m_held; }
    // The key presses left, in order.
    std::vector<KeyPress> key_presses() const;
    // The typed text left, joined.
    std::string text() const;

    void clear();

private:
    std::vector<InputEvent> m_events;
    size_t m_next { 0 };
    std::vector<InputEvent> m_handed_back;
    std::optional<PinchGesture> m_pinch;
    Modifiers m_held;
};

}
