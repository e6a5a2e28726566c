/*
 * Holds the command table and finds commands by id or by key press. Commands.def is expanded
 * through COMMAND into the array, so each entry there becomes one Command.
 */
#include "quarvel/application/Commands.h"

#include "quarvel/application/ShortcutModifiers.h"

namespace quarvel::app {

namespace {

using platform::Key;
using platform::KeyboardShortcut;
using platform::Modifiers;

constexpr Modifiers none = Modifiers::none();
constexpr Modifiers alt = Modifiers::alt();
constexpr Modifiers shift = Modifiers::shift();

#define CHORD(modifiers, key) KeyboardShortcut { modifiers, Key::key }
#define COMMAND(name, label, scope, shift_rule, ...) \
    Command { CommandId::name, #name, label, CommandScope::scope, ShiftRule::shift_rule, { __VA_ARGS__ } },
Command const table[] = {
#include "quarvel/application/Commands.def"
};
#undef COMMAND
#undef CHORD

}

std::span<Command const> commands()
{
    return table;
}

Command const& command_entry(CommandId id)
{
    // Indexes by the id's value, so the entries must stand in the order of CommandId, without
    // gaps.
    return table[static_cast<size_t>(id)];
}

std::optional<KeyboardShortcut> command_chord(CommandId id)
{
    return command_entry(id).chords[0];
}

bool chord_matches(KeyboardShortcut const& chord, Modifiers held, ShiftRule rule)
{
    // Under Extends, a chord also matches with Shift added, so one entry serves both the move and
    // its selecting form.
    return held.matches(chord.modifiers) || (rule == ShiftRule::Extends && held.matches(chord.modifiers | shift));
}

std::optional<CommandId> command_for(Key key, Modifiers modifiers)
{
    for (auto const& entry : table) {
        // Entries of these two scopes are not found by key here.
        if (entry.scope == CommandScope::WindowSystem || entry.scope == CommandScope::Menu)
            continue;
        for (auto const& chord : entry.chords) {
            // Empty chord slots are passed over. The first match wins, so table order settles a
            // chord that two entries share.
            if (chord && chord->key == key && chord_matches(*chord, modifiers, entry.shift))
                return entry.id;
        }
    }
    return std::nullopt;
}

}
