#include "quarvel/uis/bars/MenuKeys.h"

#include <algorithm>
#include <string>
#include <utility>

namespace quarvel::app {

namespace {

using platform::InputEvent;
using platform::InputEventKind;
using platform::Key;
using platform::Modifiers;

MenuKeys* current_keys = nullptr;

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The letter of a letter key.
char letter_of(Key key)
{
    if (key < Key::A || key > Key::Z)
        return 0;
    return char('A' + (int(key) - int(Key::A)));
}

char first_letter(std::string_view label)
{
    for (char c : label) {
        if (is_letter(c))
            return upper(c);
        if (c != ' ')
            return 0;
    }
    return 0;
}

bool alt_only(Modifiers modifiers)
{
    return modifiers.has_alt() && !modifiers.has_ctrl_or_command();
}

bool plain(Modifiers modifiers)
{
    return !modifiers.has_alt() && !modifiers.has_ctrl_or_command();
}

// From `from`, the next index `direction` steps on (wrapping) whose item takes the keys.
template<typename Items>
std::optional<size_t> next_enabled(Items const& items, std::optional<size_t> from, int direction)
{
    size_t const count = items.size();
    if (count == 0)
        return std::nullopt;
    size_t index = from ? *from : (direction > 0 ? count - 1 : 0);
    if (!from && direction < 0)
        index = 0;
    for (size_t step = 0; step < count; ++step) {
        index = direction > 0 ? (index + 1) % count : (index + count - 1) % count;
        if (items[index].enabled)
            return index;
    }
    return std::nullopt;
}

}

MenuKeys::Scope::Scope(MenuKeys& keys)
    : m_previous(std::exchange(current_keys, &keys))
{
}

MenuKeys::Scope::~Scope()
{
    current_keys = m_previous;
}

MenuKeys* MenuKeys::current()
{
    return current_keys;
}

std::optional<size_t> MenuKeys::mnemonic_offset(std::string_view text, std::string_view taken)
{
    for (size_t offset = 0; offset < text.size(); ++offset) {
        char const c = text[offset];
        if (is_letter(c) && taken.find(upper(c)) == std::string_view::npos)
            return offset;
    }
    return std::nullopt;
}

std::optional<size_t> MenuKeys::title_for_letter(char letter) const
{
    for (size_t i = 0; i < m_titles.size(); ++i) {
        if (m_titles[i].letter == letter)
            return i;
    }
    return std::nullopt;
}

bool MenuKeys::is_entry(platform::KeyPress const& press) const
{
    return (press.key == Key::Alt && plain(press.modifiers)) || (press.key == Key::F10 && press.modifiers == Modifiers::none())
        || (alt_only(press.modifiers) && title_for_letter(letter_of(press.key)));
}

bool MenuKeys::take_entry_keys(platform::InputQueue& input)
{
    auto const* next = input.next();
    if (!next || next->kind != InputEventKind::Key || !is_entry(next->press))
        return false;
    take_keys(input);
    return true;
}

void MenuKeys::take_keys(platform::InputQueue& input)
{
    while (auto const* next = input.next()) {
        InputEvent const event = *next;
        input.take();
        if (!take(event) || !holds_keyboard()) {
            input.hand_back_rest();
            return;
        }
    }
}

void MenuKeys::leave()
{
    m_mode = Mode::Off;
    m_close_menus = true;
    m_row = {};
    m_level = 1;
    m_pick = Pick::None;
}

void MenuKeys::open_title(size_t index, Pick pick)
{
    m_title = index;
    m_pointer_opened = false;
    m_row = {};
    m_level = 1;
    if (index >= m_titles.size() || !m_titles[index].enabled) {
        m_mode = Mode::Bar;
        return;
    }
    m_mode = Mode::Menu;
    m_open_title = index;
    m_pick = pick;
}

void MenuKeys::step_title(int direction)
{
    if (auto next = next_enabled(m_titles, m_title, direction))
        m_title = *next;
}

void MenuKeys::step_row(int direction)
{
    if (auto next = next_enabled(rows(), m_row[m_level], direction))
        m_row[m_level] = *next;
}

void MenuKeys::jump_to_letter(char letter)
{
    auto const& list = rows();
    size_t matching = 0;
    for (auto const& row : list)
        matching += row.enabled && row.letter == letter ? 1 : 0;
    if (matching == 0)
        return;
    size_t index = m_row[m_level].value_or(list.size() - 1);
    for (size_t step = 0; step < list.size(); ++step) {
        index = (index + 1) % list.size();
        if (list[index].enabled && list[index].letter == letter)
            break;
    }
    m_row[m_level] = index;
    if (matching > 1)
        return;
    if (list[index].submenu) {
        m_open_submenu = m_level == 1;
        if (m_open_submenu) {
            m_level = 2;
            m_row[2].reset();
            m_pick = Pick::First;
        }
        return;
    }
    m_choose_row = index;
    m_mode = Mode::Off;
}

bool MenuKeys::take(InputEvent const& event)
{
    // Typed text and every other event while the bar holds the keyboard go nowhere.
    if (event.kind != InputEventKind::Key)
        return true;
    Key const key = event.press.key;
    Modifiers const modifiers = event.press.modifiers;
    if ((key == Key::Alt && plain(modifiers)) || (key == Key::F10 && modifiers == Modifiers::none())) {
        if (m_mode != Mode::Off) {
            leave();
            return true;
        }
        m_mode = Mode::Bar;
        m_row = {};
        m_level = 1;
        m_title = next_enabled(m_titles, std::nullopt, 1).value_or(0);
        return true;
    }
    if (char const letter = letter_of(key); letter && (alt_only(modifiers) || (plain(modifiers) && m_mode == Mode::Bar))) {
        if (auto title = title_for_letter(letter)) {
            open_title(*title, Pick::First);
            return false;
        }
        return true;
    }
    if (m_mode == Mode::Off)
        return true;
    if (m_mode == Mode::Bar) {
        switch (key) {
        case Key::Escape:
            leave();
            return true;
        case Key::ArrowLeft:
            step_title(-1);
            return true;
        case Key::ArrowRight:
            step_title(1);
            return true;
        case Key::ArrowDown:
        case Key::Enter:
        case Key::KeypadEnter:
        case Key::Space:
            open_title(m_title, Pick::First);
            return false;
        case Key::ArrowUp:
            open_title(m_title, Pick::Last);
            return false;
        default:
            return true;
        }
    }

    // A menu is open.
    auto const lit = m_row[m_level];
    bool const on_submenu = m_level == 1 && lit && *lit < rows().size() && rows()[*lit].submenu && rows()[*lit].enabled;
    auto open_submenu = [&] {
        m_open_submenu = true;
        m_level = 2;
        m_row[2].reset();
        m_pick = Pick::First;
    };
    auto other_title = [&](int direction) {
        auto next = next_enabled(m_titles, m_title, direction);
        open_title(next.value_or(m_title), Pick::First);
    };
    switch (key) {
    case Key::Escape:
        if (m_level == 2) {
            m_close_submenu = true;
            m_level = 1;
            return true;
        }
        if (m_pointer_opened) {
            leave();
            return true;
        }
        m_close_menus = true;
        m_mode = Mode::Bar;
        m_row = {};
        return true;
    case Key::ArrowDown:
        step_row(1);
        return true;
    case Key::ArrowUp:
        step_row(-1);
        return true;
    case Key::Home:
        m_row[m_level].reset();
        step_row(1);
        return true;
    case Key::End:
        m_row[m_level].reset();
        step_row(-1);
        return true;
    case Key::ArrowRight:
        if (on_submenu) {
            open_submenu();
            return false;
        }
        other_title(1);
        return false;
    case Key::ArrowLeft:
        if (m_level == 2) {
            m_close_submenu = true;
            m_level = 1;
            return true;
        }
        other_title(-1);
        return false;
    case Key::Enter:
    case Key::KeypadEnter:
    case Key::Space:
        if (on_submenu) {
            open_submenu();
            return false;
        }
        if (lit && *lit < rows().size() && rows()[*lit].enabled) {
            m_choose_row = *lit;
            m_mode = Mode::Off;
            return false;
        }
        return true;
    default:
        if (char const letter = letter_of(key); letter && plain(modifiers)) {
            jump_to_letter(letter);
            return m_mode != Mode::Off;
        }
        return true;
    }
}

bool MenuKeys::begin_bar()
{
    m_drawing_titles.clear();
    for (auto& rows : m_drawing_rows)
        rows.clear();
    m_open_drawn.reset();
    m_rows_title.reset();
    return std::exchange(m_close_menus, false);
}

MenuKeys::TitleLook MenuKeys::title(std::string_view text, bool enabled)
{
    size_t const index = m_drawing_titles.size();
    std::string taken;
    for (auto const& title : m_drawing_titles) {
        if (title.letter)
            taken.push_back(title.letter);
    }
    auto const offset = mnemonic_offset(text, taken);
    m_drawing_titles.push_back({ enabled, offset ? upper(text[*offset]) : char(0) });
    TitleLook look;
    look.lit = m_mode == Mode::Bar && index == m_title;
    if (m_mode != Mode::Off)
        look.underline = offset;
    look.open = m_open_title == index;
    return look;
}

void MenuKeys::title_drawn(bool open)
{
    if (!open || m_drawing_titles.empty())
        return;
    // The rows drawn from here are this menu's (another title's menu may have been drawn
    // before it in the frame its keys closed it).
    m_open_drawn = m_drawing_titles.size() - 1;
    m_rows_title = m_open_drawn;
    for (auto& rows : m_drawing_rows)
        rows.clear();
}

MenuKeys::RowLook MenuKeys::row(size_t depth, bool enabled, bool submenu, std::string_view label)
{
    RowLook look;
    if (depth == 0 || depth >= levels)
        return look;
    size_t const index = m_drawing_rows[depth].size();
    m_drawing_rows[depth].push_back({ enabled, submenu, first_letter(label) });
    if (m_rows_title != m_title)
        return look;
    if (depth == m_level && m_choose_row == index) {
        look.chosen = enabled;
        look.lit = true;
        return look;
    }
    if (m_mode != Mode::Menu)
        return look;
    if (m_pick == Pick::First && depth == m_level && !m_row[depth] && enabled) {
        m_row[depth] = index;
        m_pick = Pick::None;
    }
    look.lit = depth <= m_level && m_row[depth] == index;
    if (submenu && depth == 1 && m_row[1] == index) {
        look.open = m_open_submenu;
        look.close = m_close_submenu;
    }
    return look;
}

void MenuKeys::end_bar(bool pointer_clicked)
{
    m_titles = std::move(m_drawing_titles);
    m_drawing_titles.clear();
    for (size_t level = 0; level < levels; ++level) {
        m_rows[level] = std::move(m_drawing_rows[level]);
        m_drawing_rows[level].clear();
    }
    bool const asked_open = m_open_title.has_value();
    bool const chosen = m_choose_row.has_value();
    m_open_title.reset();
    m_choose_row.reset();
    m_open_submenu = false;
    m_close_submenu = false;

    if (chosen) {
        // The chosen row's action runs; the keyboard goes back where it was.
        m_mode = Mode::Off;
        m_row = {};
        m_level = 1;
        m_pick = Pick::None;
    } else if (m_open_drawn) {
        // A menu the pointer opened, or moved to, takes the keys from here on, nothing lit.
        if (m_mode != Mode::Menu || *m_open_drawn != m_title) {
            m_mode = Mode::Menu;
            m_pointer_opened = true;
            m_title = *m_open_drawn;
            m_row = {};
            m_level = 1;
            m_pick = Pick::None;
        }
        if (m_pick == Pick::Last && m_level < levels) {
            m_row[m_level] = next_enabled(m_rows[m_level], std::nullopt, -1);
            m_pick = Pick::None;
        }
        // A sub-menu that closed (the pointer went to another row) gives the keys back.
        if (m_level == 2 && m_rows[2].empty())
            m_level = 1;
    } else if (m_mode == Mode::Menu) {
        // A menu the keys could not open leaves its title lit; one the pointer closed ends
        // the bar's hold.
        m_mode = asked_open ? Mode::Bar : Mode::Off;
        m_row = {};
        m_level = 1;
    }
    if (m_mode == Mode::Bar && pointer_clicked)
        m_mode = Mode::Off;
    for (size_t level = 1; level < levels; ++level) {
        if (m_row[level] && *m_row[level] >= m_rows[level].size())
            m_row[level].reset();
    }
    m_open_drawn.reset();
    m_rows_title.reset();
}

}
