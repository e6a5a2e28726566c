#include "quarvel/Commands.h"

namespace quarvel::app {

namespace {

using platform::Key;
using platform::KeyboardShortcut;
using platform::Modifiers;

// The modifiers the table's chords name. Ctrl is the command key on Linux; `control` is Ctrl
// itself (the same key, named as the chords of other platforms' Control).
namespace chord_modifiers {
constexpr Modifiers none = Modifiers::none();
constexpr Modifiers alt = Modifiers::alt();
constexpr Modifiers shift = Modifiers::shift();
constexpr Modifiers command = Modifiers::command();
constexpr Modifiers shift_command = Modifiers::shift() | Modifiers::command();
constexpr Modifiers alt_command = Modifiers::alt() | Modifiers::command();
constexpr Modifiers control = Modifiers::ctrl();
constexpr Modifiers shift_control = Modifiers::shift() | Modifiers::ctrl();
}

#define CHORD(modifiers, key) KeyboardShortcut { chord_modifiers::modifiers, Key::key }
#define COMMAND(name, label, scope, shift_rule, ...) \
    Command { CommandId::name, #name, label, CommandScope::scope, ShiftRule::shift_rule, { __VA_ARGS__ } },
Command const command_table[] = {
#include "quarvel/Commands.def"
};
#undef COMMAND
#undef CHORD

}

std::span<Command const> commands()
{
    return command_table;
}

Command const& command_entry(CommandId id)
{
    return command_table[static_cast<size_t>(id)];
}

std::optional<KeyboardShortcut> command_chord(CommandId id)
{
    return command_entry(id).chords[0];
}

bool chord_matches(KeyboardShortcut const& chord, Modifiers held, ShiftRule rule)
{
    return held.matches(chord.modifiers) || (rule == ShiftRule::Extends && held.matches(chord.modifiers | Modifiers::shift()));
}

std::optional<CommandId> command_for(Key key, Modifiers modifiers)
{
    for (auto const& entry : command_table) {
        if (entry.scope == CommandScope::WindowSystem || entry.scope == CommandScope::Menu)
            continue;
        for (auto const& chord : entry.chords) {
            if (chord && chord->key == key && chord_matches(*chord, modifiers, entry.shift))
                return entry.id;
        }
    }
    return std::nullopt;
}

}
