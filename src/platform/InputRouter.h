#pragma once

#include "platform/InputQueue.h"
#include "platform/Key.h"
#include "platform/Modifiers.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// Who takes the keyboard in a frame.
enum class KeyboardOwner : uint8_t {
    // The menu bar or one of its menus (Alt, F10, a menu's key or title gave it the keyboard):
    // every key is the menu's, nothing reaches the document.
    Menu,
    // A text field of the toolkit: keys edit its text, but for the few the application claims.
    TextField,
    // A pop-up of the toolkit (a menu, a picker's list).
    Popup,
    // A dialog of the program's (the platform's dialogs or a modal of its own).
    Dialog,
    // The focused document, whose canvas took the keyboard with a click or on opening.
    Document,
    // Nothing holds the keyboard: only the window's shortcuts act.
    Shortcuts,
};

char const* keyboard_owner_name(KeyboardOwner);

// The toolkit's and the application's state as a frame ends.
struct KeyboardState {
    // The menu bar holds the keyboard, or one of its menus is open.
    bool menu { false };
    // The toolkit's active item takes text, or a field asked for the keyboard and gets it in
    // the next frame.
    bool text_field { false };
    // A field asked for the keyboard and is not active yet.
    bool text_field_awaited { false };
    bool popup_open { false };
    bool dialog_open { false };
    // The focused document's canvas holds the keyboard.
    bool document_focused { false };
};

// One owner a frame, in this order: the menu bar, a text field, a pop-up, a dialog, the
// document, else the window's shortcuts alone.
KeyboardOwner pick_keyboard_owner(KeyboardState const&);

// The keys the application takes while a text field has the keyboard.
struct FieldKeyClaims {
    // Escape closes a bar or dialog of the application's rather than the field's edit.
    bool escape { false };
    // Enter (and keypad Enter) acts for the field's owner: the find bar, a dialog, the
    // assistant's input; with Shift as a separate claim (the assistant's input takes Shift+Enter
    // as a line break).
    bool enter { false };
    bool shift_enter { false };
    // Tab and Shift+Tab move a dialog's keyboard focus to its next or previous control.
    bool tab { false };
};

enum class KeyDestination : uint8_t {
    Toolkit,
    Application,
};

// Where one key press goes. While a text field has the keyboard the keys that edit text
// (typing, moving, selecting, Ctrl+A/C/V/X/Y/Z) go to the field and the window's other
// shortcuts (Ctrl or Alt with another key, the function keys) to the application; a pop-up
// takes every key; otherwise the application's input queue takes them. Alt pressed and let go
// alone comes as a press of Key::Alt, for the menu bar.
KeyDestination route_key(KeyboardOwner, FieldKeyClaims const&, Key, Modifiers);
// Typed characters: the field's or the pop-up's, else the application's.
KeyDestination route_text(KeyboardOwner);

// Sends each key press and typed character to exactly one of the toolkit and the application's
// input queue, by the owner the last frame left. Key releases and keys without a name of ours
// (the modifier keys) are the toolkit's: they carry state, not commands.
//
// Input is kept in arrival order and handed out as each frame starts. The toolkit reads a
// frame's keys as held or not and its typed characters all at once, into the field active in
// that frame; so while a field or a pop-up of the toolkit has the keyboard, the frame takes the
// events up to the point where they would change the field or the owner, and the rest waits
// for the next frame, in order (has_waiting): a key the application takes ends the frame's
// share, and comes only first in one; text does not follow a key the field acts on, a key the
// field acts on does not follow text, one such key a frame, and a key is pressed once a frame
// and not in the frame it is let go in; neither text nor a key follows the release of Ctrl,
// Alt or Super that the toolkit sees only in the next frame. A click ends every frame's share, whoever has the keyboard. For the document,
// the dialogs and the menus (the application's owners) the whole share goes at once.
class InputRouter {
public:
    // What takes the toolkit's share: a key (GLFW code, action and modifiers) and text.
    struct ToolkitInput {
        std::function<void(int glfw_key, int scancode, int action, int glfw_mods)> key;
        std::function<void(unsigned code_point)> text;
    };

    InputRouter(InputQueue& queue, ToolkitInput toolkit)
        : m_queue(queue)
        , m_toolkit(std::move(toolkit))
    {
    }

    // The owner and claims for the events handed out from the next frame on (set at the end of
    // each frame). While the field that has the keyboard is `awaited` (it asked for the
    // keyboard and takes it in a later frame), the input waits for it, a few frames at most.
    void set_owner(KeyboardOwner owner, FieldKeyClaims claims, bool awaited = false)
    {
        m_owner = owner;
        m_claims = claims;
        m_field_awaited = awaited && owner == KeyboardOwner::TextField;
        if (!m_field_awaited)
            m_awaited_frames = 0;
    }
    KeyboardOwner owner() const { return m_owner; }
    FieldKeyClaims const& claims() const { return m_claims; }

    // A key event as GLFW gives it.
    void key(int glfw_key, int scancode, int action, int glfw_mods);
    void text(unsigned code_point);
    // Typed text (an input script's).
    void text(std::string_view utf8);
    // The wheel turned, with the modifiers held as it turned.
    void wheel(float delta_x, float delta_y, Modifiers);
    // A pointer button went down: Alt held meanwhile is no key of its own, and what comes after
    // the click waits for the frame after the one that sees it.
    void pointer_button();
    // Events the application took out of the frame's queue unused because the keyboard's owner
    // changed on their way: routed again, first, when the next frame starts.
    void give_back(std::vector<InputEvent> events);

    // Before the toolkit's frame starts: hands out this frame's share. The toolkit reads keys as
    // held or not when its frame starts, so a key pressed and let go between two frames is let
    // go in the frame after the one that saw it pressed; releases keep their order.
    void begin_frame();
    // A release waits for the next frame.
    bool has_held_releases() const { return !m_release_due.empty(); }
    // Input waits for the next frame.
    bool has_waiting() const { return !m_release_due.empty() || !m_pending.empty(); }
    // The next frame should come at once for it. A release held while the document has the
    // keyboard asks for no frame of its own: the toolkit acts on none of the document's keys,
    // and the next frame, whenever it comes, lets the key go before anything else.
    // A key let go while the document has the keyboard, which changes nothing shown (no
    // modifier, which the next click or key reads): it goes with the next frame and wakes none.
    bool release_wakes_nothing(int glfw_key, int action) const;
    bool needs_frame() const;

private:
    struct Arrival {
        enum class Kind : uint8_t {
            Key,
            Text,
            Click,
            // An event for the application as it stands (the wheel, a given-back zoom).
            Event,
        };
        Kind kind { Kind::Key };
        int key { 0 };
        int scancode { 0 };
        int action { 0 };
        int mods { 0 };
        unsigned code_point { 0 };
        InputEvent event;
    };
    // What the frame's share gave so far.
    struct Share {
        bool toolkit { false };
        bool text { false };
        bool acting_key { false };
        bool modifier_release_held { false };
    };
    enum class Step : uint8_t {
        Taken,
        // Taken, and the rest waits.
        TakenLast,
        // It waits, with the rest.
        Waits,
    };
    Step hand_out(Arrival const&, Share&);
    Step hand_out_key(Arrival const&, Share&);
    bool toolkit_owner() const { return m_owner == KeyboardOwner::TextField || m_owner == KeyboardOwner::Popup; }

    InputQueue& m_queue;
    ToolkitInput m_toolkit;
    KeyboardOwner m_owner { KeyboardOwner::Shortcuts };
    FieldKeyClaims m_claims;
    bool m_field_awaited { false };
    // Frames the input waited for the field awaited now.
    int m_awaited_frames { 0 };
    // Alt is down and nothing else was pressed since.
    bool m_alt_alone { false };
    struct Release {
        int key;
        int scancode;
        int mods;
    };
    std::vector<Arrival> m_pending;
    // Toolkit keys pressed, and let go, in this frame's share; releases due at the next
    // frame's start.
    std::vector<int> m_pressed_in_frame;
    std::vector<int> m_released_in_frame;
    std::vector<Release> m_release_due;
};

}
