#pragma once

#include "platform/KeyboardShortcut.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quarvel::app {

// The program's commands, listed in Commands.def.
enum class CommandId : uint8_t {
#define COMMAND(name, ...) name,
#include "quarvel/Commands.def"
#undef COMMAND
};

// Who a command acts for, and so when its chord is taken.
enum class CommandScope : uint8_t {
    // Whoever has the keyboard, but for a pop-up or a dialog.
    Window,
    // The focused document, while its canvas holds the keyboard.
    Document,
    // Shown in its menu; the window system takes the chord, never the program.
    WindowSystem,
    // Chosen from a menu only.
    Menu,
};

struct Command {
    CommandId id;
    std::string_view name;
    // The translation key of the label that names it; empty for a command no control shows.
    std::string_view label_key;
    CommandScope scope;
    // The modifiers a press may hold or not: Shift for a move (it extends the selection), Alt
    // for Enter. Every other one must be as the chord has it.
    platform::Modifiers ignored;
    std::array<std::optional<platform::KeyboardShortcut>, 3> chords;
};

std::span<Command const> commands();
Command const& command_entry(CommandId);
// The chord menus and tooltips show for a command; nothing for one without a chord (or whose
// chord is only displayed by its Part).
std::optional<platform::KeyboardShortcut> command_chord(CommandId);

// The command a key press names, matched whole: Ctrl (the command key on Linux), Alt and Shift
// as the chord has them, but for those the command ignores. The window system's chords name
// no command of the program's.
std::optional<CommandId> command_for(platform::Key, platform::Modifiers);

// Whether a press held with `held` answers `chord` (Ctrl and command are one key here), the
// `ignored` modifiers held or not.
bool chord_matches(platform::KeyboardShortcut const& chord, platform::Modifiers held, platform::Modifiers ignored = platform::Modifiers::none());

}
