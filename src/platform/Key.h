#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::platform {

// Physical keys the program reacts to; Keys.def is the list.
enum class Key : uint8_t {
#define KEY(name, glfw_code, label, x_keysym) name,
#include "platform/Keys.def"
#undef KEY
};

// The key of a GLFW key code; nothing for keys the program does not know.
std::optional<Key> key_from_glfw(int glfw_code);
// The GLFW key code of a key.
int glfw_code(Key);

// The key's name in shortcut texts ("O", "F4", "-").
std::string_view key_label(Key);

}
