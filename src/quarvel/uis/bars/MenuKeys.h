#pragma once

#include "platform/InputQueue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::app {

// The menu bar from the keyboard, as a Word user knows it. Alt (pressed and let go alone) or
// F10 gives the bar the keyboard: its first title is lit and each title's key is underlined;
// Alt with a title's key, or that key alone while the bar has the keyboard, opens its menu.
// Left and Right go from title to title; Down, Up, Enter and Space open the lit title's menu.
// In a menu Up and Down go from row to row past greyed ones, Home and End to the first and
// last, Right opens a row's sub-menu (elsewhere the next title's menu) and Left closes it (else
// the previous title's menu), Enter and Space choose the lit row, and a letter lights the next
// row starting with it, choosing it when no other row does. Escape closes the innermost menu,
// then leaves the bar (a menu the pointer opened leaves it at once, as on a Mac); Alt and F10 leave it at once. While the bar holds the keyboard every
// key is its own: none reaches the document or a field.
//
// The keys are taken before the menus are drawn; the bar and the rows then ask, as they are
// drawn, how to look and whether to open or be chosen. Main thread only.
class MenuKeys {
public:
    // The bar holds the keyboard: lit, or one of its menus is open (by key or by the pointer).
    bool holds_keyboard() const { return m_mode != Mode::Off; }

    // A key that gives the bar the keyboard: Alt, F10, Alt with a title's key.
    bool is_entry(platform::KeyPress const&) const;
    // While something else has the keyboard: when the next event of `input` is an entry key,
    // the frame's input from it on is the menu's (take_keys). True when the bar took it.
    bool take_entry_keys(platform::InputQueue& input);
    // While the bar holds the keyboard: this frame's input, one event at a time. After a key
    // that opens a menu (whose rows are not known yet), chooses a row or leaves the bar, the
    // rest goes back for the next frame's owner.
    void take_keys(platform::InputQueue& input);

    // The menu bar being drawn: before its first title, each title in order, after its last.
    struct TitleLook {
        // Lit by the keyboard (its menu closed).
        bool lit { false };
        // The byte offset of the underlined key in the title's text; nothing while the bar
        // does not hold the keyboard, or the title has no key.
        std::optional<size_t> underline;
        // Open its menu now.
        bool open { false };
    };
    // Before the first title; true when the keys closed the bar's menus.
    bool begin_bar();
    TitleLook title(std::string_view text, bool enabled);
    // Whether the title's menu is open as it was drawn.
    void title_drawn(bool open);
    void end_bar(bool pointer_clicked);

    // A row of an open menu of the bar, at its depth of pop-ups (1: a title's menu, 2: a
    // sub-menu of it).
    struct RowLook {
        bool lit { false };
        // Chosen from the keyboard this frame.
        bool chosen { false };
        // A sub-menu row: open it now, or close it.
        bool open { false };
        bool close { false };
    };
    RowLook row(size_t depth, bool enabled, bool submenu, std::string_view label);

    // The rows drawn from here on belong to `keys`' menus, until the scope ends; outside any
    // scope (a context menu) rows take no keys.
    class Scope {
    public:
        explicit Scope(MenuKeys& keys);
        ~Scope();
        Scope(Scope const&) = delete;
        Scope& operator=(Scope const&) = delete;

    private:
        MenuKeys* m_previous;
    };
    static MenuKeys* current();

    // A title's key: the first letter of its text that no title before it has.
    static std::optional<size_t> mnemonic_offset(std::string_view text, std::string_view taken);

private:
    enum class Mode : uint8_t {
        Off,
        // A title is lit, no menu open.
        Bar,
        // A title's menu is open.
        Menu,
    };
    struct Row {
        bool enabled { true };
        bool submenu { false };
        char letter { 0 };
    };
    struct Title {
        bool enabled { true };
        char letter { 0 };
    };
    // Which row to light once a newly opened menu's rows are known.
    enum class Pick : uint8_t {
        None,
        First,
        Last,
    };
    static constexpr size_t levels = 3;

    // The events of a frame in order; false when the rest waits for the next frame (a menu
    // opened and its rows are not known yet).
    bool take(platform::InputEvent const&);
    void leave();
    void open_title(size_t index, Pick);
    void step_title(int direction);
    void step_row(int direction);
    void jump_to_letter(char letter);
    std::optional<size_t> title_for_letter(char letter) const;
    std::vector<Row> const& rows() const { return m_rows[m_level]; }

    Mode m_mode { Mode::Off };
    size_t m_title { 0 };
    // The innermost menu the keys work in: 1 for a title's menu, 2 for its sub-menu.
    size_t m_level { 1 };
    // The lit row at each depth; none is lit while the pointer opened the menu.
    std::array<std::optional<size_t>, levels> m_row {};
    Pick m_pick { Pick::None };
    // The open menu was opened by the pointer, not by a key.
    bool m_pointer_opened { false };
    // What the keys ask of this frame's drawing.
    std::optional<size_t> m_open_title;
    bool m_close_menus { false };
    std::optional<size_t> m_choose_row;
    bool m_open_submenu { false };
    bool m_close_submenu { false };
    // The titles and rows as the last frame drew them, and this frame's so far.
    std::vector<Title> m_titles;
    std::vector<Title> m_drawing_titles;
    std::array<std::vector<Row>, levels> m_rows {};
    std::array<std::vector<Row>, levels> m_drawing_rows {};
    std::optional<size_t> m_open_drawn;
    // The title whose menu's rows are being drawn.
    std::optional<size_t> m_rows_title;
};

}
