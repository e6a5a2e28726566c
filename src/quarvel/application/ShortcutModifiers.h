/*
 * Gives each modifier set one compile-time constant, with the combined sets joined by the |
 * operator, so that code handling shortcuts can name a combination instead of building it again.
 */
#pragma once

#include "platform/Modifiers.h"

namespace quarvel::app {

// The modifier combinations of the program's keyboard shortcuts.
inline constexpr platform::Modifiers command = platform::Modifiers::command();
inline constexpr platform::Modifiers shift_command = platform::Modifiers::shift() | platform::Modifiers::command();
inline constexpr platform::Modifiers alt_command = platform::Modifiers::alt() | platform::Modifiers::command();
inline constexpr platform::Modifiers control = platform::Modifiers::ctrl();
inline constexpr platform::Modifiers shift_control = platform::Modifiers::shift() | platform::Modifiers::ctrl();

}
