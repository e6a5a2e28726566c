/*
 * Writes a shortcut as text: one lambda appends each piece and puts a plus sign before it unless
 * the text is still empty.
 */
#include "platform/KeyboardShortcut.h"

namespace quarvel::platform {

std::string KeyboardShortcut::format() const
{
    std::string text;
    auto append = [&](std::string_view piece) {
        if (!text.empty())
            text += '+';
        text.append(piece);
    };
    if (modifiers.has_ctrl_or_command())
        append("Ctrl");
    if (modifiers.has_alt())
        append("Alt");
    if (modifiers.has_shift())
        append("Shift");
    append(key_label(key));
    return text;
}

}
