#include "platform/Key.h"

#include <GLFW/glfw3.h>

namespace quarvel::platform {

std::optional<Key> key_from_glfw(int glfw_code)
{
    switch (glfw_code) {
#define KEY(name, code, label, x_keysym) \
    case code:                 \
        return Key::name;
#include "platform/Keys.def"
#undef KEY
    default:
        return std::nullopt;
    }
}

int glfw_code(Key key)
{
    switch (key) {
#define KEY(name, code, label, x_keysym) \
    case Key::name:            \
        return code;
#include "platform/Keys.def"
#undef KEY
    }
    return GLFW_KEY_UNKNOWN;
}

std::string_view key_label(Key key)
{
    switch (key) {
#define KEY(name, code, label, x_keysym) \
    case Key::name:            \
        return label;
#include "platform/Keys.def"
#undef KEY
    }
    return {};
}

}
