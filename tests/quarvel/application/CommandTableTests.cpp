#include "KeyFixture.h"
#include "quarvel/Commands.h"

#include "quarvel/AppTranslate.h"
#include "quarvel/uis/bars/EditMenu.h"
#include "quarvel/uis/bars/EditViewMenus.h"
#include "quarvel/uis/bars/FormatInsertMenus.h"

#include <gtest/gtest.h>

#include <set>

using namespace quarvel;
using app::CommandId;
using app::CommandScope;

// The table names each command once, at its place in the enum.
TEST(CommandTable, EachCommandHasItsRowAndNoTwoShareAChord)
{
    auto const list = app::commands();
    std::set<std::string_view> names;
    std::set<std::pair<uint8_t, int>> chords;
    for (size_t i = 0; i < list.size(); ++i) {
        auto const& entry = list[i];
        EXPECT_EQ(static_cast<size_t>(entry.id), i) << entry.name;
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        for (auto const& chord : entry.chords) {
            if (!chord)
                continue;
            // Ctrl and the command key are one key: a chord's identity is what the window reports.
            platform::Modifiers const pressed = chord->modifiers.has_ctrl_or_command() ? chord->modifiers | platform::Modifiers::ctrl() | platform::Modifiers::command() : chord->modifiers;
            int const bits = (pressed.has_ctrl_or_command() ? 1 : 0) | (pressed.has_alt() ? 2 : 0) | (pressed.has_shift() ? 4 : 0);
            EXPECT_TRUE(chords.insert({ static_cast<uint8_t>(chord->key), bits }).second) << entry.name << " shares " << chord->format();
        }
    }
}

// Every chord, pressed as the window reports it, names the command whose row holds it: none
// matches another command, an extra modifier matches nothing, and a chord the window system
// takes or a menu only shows is no command of the program's.
TEST(CommandTable, EveryChordDispatchesItsOwnCommand)
{
    using platform::Modifiers;
    for (auto const& entry : app::commands()) {
        for (auto const& chord : entry.chords) {
            if (!chord)
                continue;
            Modifiers pressed = chord->modifiers.has_ctrl_or_command() ? chord->modifiers | Modifiers::ctrl() | Modifiers::command() : chord->modifiers;
            bool const acted = entry.scope == CommandScope::Window || entry.scope == CommandScope::Document;
            EXPECT_EQ(app::command_for(chord->key, pressed), acted ? std::optional(entry.id) : std::nullopt) << entry.name << " " << chord->format();
            if (!pressed.has_alt() && acted) {
                auto with_alt = app::command_for(chord->key, pressed | Modifiers::alt());
                if (entry.ignored.has_alt())
                    EXPECT_EQ(with_alt, std::optional(entry.id)) << entry.name << ": Alt+" << chord->format() << " is " << chord->format();
                else
                    EXPECT_NE(with_alt, std::optional(entry.id)) << entry.name << ": Alt+" << chord->format() << " is not " << chord->format();
            }
        }
    }
    // The fault this table ends: Ctrl+Alt+F, shown for Footnote, is not Ctrl+F's find bar.
    EXPECT_EQ(app::command_for(platform::Key::F, Modifiers::ctrl() | Modifiers::command() | Modifiers::alt()), std::nullopt);
    EXPECT_EQ(app::command_for(platform::Key::F, Modifiers::ctrl() | Modifiers::command()), CommandId::find);
    EXPECT_FALSE(app::command_chord(CommandId::insert_footnote)) << "its chord is only shown by its Part, so none";
    // Moves take Shift, which extends the selection; other chords do not.
    EXPECT_EQ(app::command_for(platform::Key::ArrowLeft, Modifiers::shift()), CommandId::left);
    EXPECT_EQ(app::command_for(platform::Key::Z, Modifiers::ctrl() | Modifiers::command() | Modifiers::shift()), std::nullopt);
}

// Enter takes no notice of Alt, and Ctrl+Enter none of Shift; every other modifier counts.
TEST(CommandTable, EnterIgnoresAltAndAPageBreakShift)
{
    using platform::Key;
    using platform::Modifiers;
    Modifiers const ctrl = Modifiers::ctrl() | Modifiers::command();
    Modifiers const alt = Modifiers::alt();
    Modifiers const shift = Modifiers::shift();
    struct Case {
        Modifiers held;
        std::optional<CommandId> named;
    };
    Case const cases[] = {
        { Modifiers::none(), CommandId::split_paragraph },
        { alt, CommandId::split_paragraph },
        { shift, CommandId::line_break },
        { shift | alt, CommandId::line_break },
        { ctrl, CommandId::page_break },
        { ctrl | shift, CommandId::page_break },
        { ctrl | alt, CommandId::page_break },
        { ctrl | shift | alt, CommandId::page_break },
    };
    for (Key key : { Key::Enter, Key::KeypadEnter }) {
        for (auto const& c : cases)
            EXPECT_EQ(app::command_for(key, c.held), c.named) << platform::KeyboardShortcut { c.held, key }.format();
    }
    // Elsewhere a chord stays exact.
    EXPECT_EQ(app::command_for(Key::F, ctrl | alt), std::nullopt);
    EXPECT_EQ(app::command_for(Key::B, ctrl | shift), std::nullopt);
    EXPECT_EQ(app::command_for(Key::Tab, alt), std::nullopt);
    EXPECT_EQ(app::command_for(Key::Delete, alt), std::nullopt);
}

// However the modifiers are held, a press names at most one command: a command's ignored
// modifiers never reach another command's chord.
TEST(CommandTable, NoPressNamesTwoCommands)
{
    using platform::Modifiers;
    std::set<platform::Key> keys;
    for (auto const& entry : app::commands()) {
        for (auto const& chord : entry.chords) {
            if (chord)
                keys.insert(chord->key);
        }
    }
    for (auto key : keys) {
        for (int bits = 0; bits < 8; ++bits) {
            Modifiers held = Modifiers::none();
            if (bits & 1)
                held = held | Modifiers::ctrl() | Modifiers::command();
            if (bits & 2)
                held = held | Modifiers::alt();
            if (bits & 4)
                held = held | Modifiers::shift();
            std::vector<std::string_view> named;
            for (auto const& entry : app::commands()) {
                for (auto const& chord : entry.chords) {
                    if (chord && chord->key == key && app::chord_matches(*chord, held, entry.ignored)) {
                        named.push_back(entry.name);
                        break;
                    }
                }
            }
            EXPECT_LE(named.size(), 1u) << platform::KeyboardShortcut { held, key }.format() << " names " << named.size() << " commands";
        }
    }
}

// The menus show the chord of the command they run, from the table: its label is the
// command's.
TEST(CommandTable, MenusShowTheChordOfTheCommandTheyName)
{
    using app::EditViewRow;
    using app::MenuAction;
    std::vector<std::pair<std::optional<platform::KeyboardShortcut>, std::string>> rows;
    for (auto row : { EditViewRow::Undo, EditViewRow::Redo, EditViewRow::Find, EditViewRow::Replace, EditViewRow::FindInFiles, EditViewRow::ReplaceInFiles,
             EditViewRow::ZoomIn, EditViewRow::ZoomOut, EditViewRow::ResetZoom }) {
        auto entry = app::edit_view_entry(row, true);
        rows.emplace_back(entry.shortcut, entry.label);
    }
    for (auto action : { MenuAction::Cut, MenuAction::Copy, MenuAction::Paste, MenuAction::PasteFormattedText, MenuAction::CopyFormatting, MenuAction::PasteFormatting,
             MenuAction::SetAsOriginal, MenuAction::RedlineAsModified, MenuAction::DeleteComment }) {
        auto entry = app::menu_entry_of(app::MenuItem { .action = action, .enabled = true });
        rows.emplace_back(entry.shortcut, entry.label);
    }
    for (auto insert : { app::InsertEntry::Comment, app::InsertEntry::PageBreak }) {
        auto entry = app::insert_menu_entry(insert);
        rows.emplace_back(entry.shortcut, entry.label);
    }
    EXPECT_FALSE(app::insert_menu_entry(app::InsertEntry::Footnote).shortcut) << "no command takes a chord for Footnote, so its row shows none";
    for (auto const& [shown, label] : rows) {
        ASSERT_TRUE(shown) << label;
        auto id = app::command_for(shown->key, shown->modifiers.has_ctrl_or_command() ? shown->modifiers | platform::Modifiers::ctrl() | platform::Modifiers::command() : shown->modifiers);
        ASSERT_TRUE(id) << label << " shows " << shown->format() << ", which no command takes";
        EXPECT_EQ(app::tr(app::command_entry(*id).label_key), label) << shown->format();
    }
}
