#pragma once

#include "platform/Key.h"
#include "platform/KeyboardShortcut.h"
#include "platform/Modifiers.h"

#include <cstddef>
#include <string>
#include <string_view>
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

// The keyboard input of one frame, in arrival order. The window fills it between frames;
// shortcut handlers take their presses out of it, and what is left at the end of the frame
// is dropped.
class InputQueue {
public:
    void push_key_press(Key, Modifiers, KeyRepeat = KeyRepeat::No);
    void push_text(std::string_view utf8);

    // Removes every press of `key` whose modifiers match `modifiers` logically (Alt and Shift
    // ignored unless asked for) and tells whether there was one. Handlers check the Shift
    // variant of a shortcut before the plain one.
    bool consume_key(Modifiers, Key);
    bool consume_shortcut(KeyboardShortcut const& shortcut) { return consume_key(shortcut.modifiers, shortcut.key); }
    // As consume_key, giving the number of presses removed (key repeats count one each).
    size_t count_and_consume_key(Modifiers, Key);

    std::vector<KeyPress> const& key_presses() const { return m_presses; }
    std::string const& text() const { return m_text; }

    // Takes the typed text, leaving none.
    std::string take_text();

    void clear();

private:
    std::vector<KeyPress> m_presses;
    std::string m_text;
};

}
