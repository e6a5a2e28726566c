#pragma once

#include "platform/Key.h"
#include "platform/Modifiers.h"

#include <string>

namespace quarvel::platform {

// A key with its modifiers, as menus show it and the frame update asks for it.
struct KeyboardShortcut {
    Modifiers modifiers;
    Key key;

    bool operator==(KeyboardShortcut const&) const = default;

    // Linux notation: "Ctrl", "Alt", "Shift" in this order, then the key, joined by "+"
    // ("Ctrl+Shift+O", "Alt+F4").
    std::string format() const;
};

}
