/*
 * Translates GLFW's modifier bits and compares a press with a chord.
 */
#include "platform/Modifiers.h"

#include <GLFW/glfw3.h>

namespace quarvel::platform {

Modifiers Modifiers::from_glfw(int glfw_mods)
{
    Modifiers result;
    if (glfw_mods & GLFW_MOD_ALT)
        result = result | alt();
    if (glfw_mods & GLFW_MOD_CONTROL)
        result = result | ctrl() | command();
    if (glfw_mods & GLFW_MOD_SHIFT)
        result = result | shift();
    return result;
}

bool Modifiers::matches(Modifiers pattern) const
{
    // Ctrl and command count as one: a pattern of command() matches a Ctrl press carrying both
    // bits, but Ctrl with Shift fails it.
    return pattern.has_ctrl_or_command() == has_ctrl_or_command() && pattern.has_alt() == has_alt() && pattern.has_shift() == has_shift();
}

}
