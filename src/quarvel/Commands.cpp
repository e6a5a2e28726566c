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

// The modifiers a command takes no notice of.
namespace ignored_modifiers {
constexpr Modifiers nothing = Modifiers::none();
constexpr Modifiers shift = Modifiers::shift();
constexpr Modifiers alt = Modifiers::alt();
constexpr Modifiers shift_alt = Modifiers::shift() | Modifiers::alt();
}

#define CHORD(modifiers, key) KeyboardShortcut { chord_modifiers::modifiers, Key::key }
#define COMMAND(name, label, scope, ignored, ...) \
    Command { CommandId::name, #name, label, CommandScope::scope, ignored_modifiers::ignored, { __VA_ARGS__ } },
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

bool chord_matches(KeyboardShortcut const& chord, Modifiers held, Modifiers ignored)
{
    // Each combination of the ignored modifiers added to the chord's own.
    bool const shift_free = ignored.has_shift() && !chord.modifiers.has_shift();
    bool const alt_free = ignored.has_alt() && !chord.modifiers.has_alt();
    for (int shift = 0; shift <= (shift_free ? 1 : 0); ++shift) {
        for (int alt = 0; alt <= (alt_free ? 1 : 0); ++alt) {
            Modifiers pattern = chord.modifiers;
            if (shift)
                pattern = pattern | Modifiers::shift();
            if (alt)
                pattern = pattern | Modifiers::alt();
            if (held.matches(pattern))
                return true;
        }
    }
    return false;
}

std::optional<CommandId> command_for(Key key, Modifiers modifiers)
{
    for (auto const& entry : command_table) {
        if (entry.scope == CommandScope::WindowSystem || entry.scope == CommandScope::Menu)
            continue;
        for (auto const& chord : entry.chords) {
            if (chord && chord->key == key && chord_matches(*chord, modifiers, entry.ignored))
                return entry.id;
        }
    }
    return std::nullopt;
}

}
