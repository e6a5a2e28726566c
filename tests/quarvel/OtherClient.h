#pragma once

#include <chrono>
#include <string>

namespace quarvel::test {

// Input from another client of the X server, as a user's devices give it: each event is sent
// at once and the next after `spacing`, while the program draws frames only as it would for
// a user (no script's batch holds it back). False when the display cannot take it.

// Lower-case letters and spaces, each pressed and let go.
bool type_letters_from_other_client(std::string const& display_name, std::string const& letters, std::chrono::milliseconds spacing);
// The wheel turned `notches` at the pointer (negative: up) with Ctrl held down meanwhile.
bool turn_wheel_with_ctrl_from_other_client(std::string const& display_name, int notches, std::chrono::milliseconds spacing);

}
