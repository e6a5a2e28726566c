#include "platform/InputQueue.h"

#include <gtest/gtest.h>

using namespace quarvel::platform;

namespace {

Modifiers const ctrl = Modifiers::from_glfw(0x0002);
Modifiers const ctrl_shift = Modifiers::from_glfw(0x0002 | 0x0001);
Modifiers const ctrl_alt = Modifiers::from_glfw(0x0002 | 0x0004);
Modifiers const shift = Modifiers::from_glfw(0x0001);
Modifiers const super = Modifiers::from_glfw(0x0008);

}

TEST(Modifiers, ControlIsTheCommandKey)
{
    EXPECT_TRUE(ctrl.has_ctrl());
    EXPECT_TRUE(ctrl.has_command());
    EXPECT_FALSE(ctrl.has_shift());
    EXPECT_TRUE(ctrl_shift.has_shift());
    EXPECT_TRUE(ctrl_alt.has_alt());
    // The Super key stands for nothing.
    EXPECT_EQ(super, Modifiers::none());
}

TEST(Modifiers, MatchWhole)
{
    struct Case {
        char const* name;
        Modifiers held;
        Modifiers pattern;
        bool matches;
    };
    Case const cases[] = {
        { "command pattern, ctrl held", ctrl, Modifiers::command(), true },
        { "ctrl pattern, ctrl held", ctrl, Modifiers::ctrl(), true },
        { "shift held but not asked for", ctrl_shift, Modifiers::command(), false },
        { "alt held but not asked for", ctrl_alt, Modifiers::command(), false },
        { "shift asked for and held", ctrl_shift, Modifiers::shift() | Modifiers::command(), true },
        { "shift asked for, not held", ctrl, Modifiers::shift() | Modifiers::command(), false },
        { "alt asked for, not held", ctrl_shift, Modifiers::alt() | Modifiers::command(), false },
        { "command asked for, not held", shift, Modifiers::command(), false },
        { "no command asked for, ctrl held", ctrl, Modifiers::none(), false },
        { "plain pattern, shift held", shift, Modifiers::none(), false },
        { "plain pattern, nothing held", Modifiers::none(), Modifiers::none(), true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.held.matches(c.pattern), c.matches) << c.name;
}

TEST(InputQueue, ConsumeKeyRemovesTheMatchingPresses)
{
    InputQueue queue;
    queue.push_key_press(Key::O, ctrl_shift);
    queue.push_key_press(Key::S, ctrl);
    queue.push_key_press(Key::O, ctrl_shift, KeyRepeat::Yes);

    // The plain chord is not the Shift one; the Shift one takes both presses of O.
    EXPECT_FALSE(queue.consume_key(Modifiers::command(), Key::O));
    EXPECT_TRUE(queue.consume_key(Modifiers::shift() | Modifiers::command(), Key::O));
    ASSERT_EQ(queue.key_presses().size(), 1u);
    EXPECT_EQ(queue.key_presses()[0], (KeyPress { Key::S, ctrl }));

    EXPECT_FALSE(queue.consume_key(Modifiers::alt() | Modifiers::command(), Key::S));
    EXPECT_TRUE(queue.consume_key(Modifiers::command(), Key::S));
    EXPECT_TRUE(queue.key_presses().empty());
}

// A dialog's Escape, Enter and Space: Shift and Alt do not matter, Ctrl does.
TEST(InputQueue, ADialogKeyTakesShiftAndAltButNotCtrl)
{
    InputQueue queue;
    queue.push_key_press(Key::Enter, Modifiers::none());
    queue.push_key_press(Key::Enter, shift);
    queue.push_key_press(Key::Enter, Modifiers::alt() | shift);
    queue.push_key_press(Key::Enter, ctrl);
    queue.push_key_press(Key::Escape, Modifiers::none());
    EXPECT_EQ(queue.consume_dialog_key(Key::Enter), 3u);
    EXPECT_EQ(queue.key_presses(), (std::vector<KeyPress> { { Key::Enter, ctrl }, { Key::Escape, Modifiers::none() } }));
}

TEST(InputQueue, CountsRepeatsAndClearsPerFrame)
{
    InputQueue queue;
    queue.push_key_press(Key::ArrowDown, Modifiers::none());
    queue.push_key_press(Key::ArrowDown, Modifiers::none(), KeyRepeat::Yes);
    queue.push_key_press(Key::ArrowDown, ctrl);
    queue.push_text("é");
    queue.push_text("x");
    EXPECT_EQ(queue.count_and_consume_key(Modifiers::none(), Key::ArrowDown), 2u);
    EXPECT_EQ(queue.key_presses().size(), 1u);
    EXPECT_EQ(queue.take_text(), "éx");
    EXPECT_EQ(queue.text(), "");
    queue.push_text("y");
    queue.clear();
    EXPECT_TRUE(queue.key_presses().empty());
    EXPECT_EQ(queue.text(), "");
}

TEST(InputQueue, KeepsTheFramesEventsInOrder)
{
    InputQueue queue;
    queue.push_text("a");
    queue.push_text("b");
    queue.push_key_press(Key::Enter, Modifiers::none());
    queue.push_text("c");
    queue.push_wheel(0, -2, ctrl);
    queue.push(InputEvent::zoom(2));
    queue.push(InputEvent::typed("d"));
    queue.set_pinch({ 1, 2, 1.5f });

    std::vector<InputEvent> const expected {
        InputEvent::typed("ab"),
        InputEvent::key(Key::Enter, Modifiers::none()),
        InputEvent::typed("c"),
        InputEvent::wheel(0, -2, ctrl),
        InputEvent::zoom(2),
        InputEvent::typed("d"),
    };
    EXPECT_EQ(queue.events(), expected) << "text typed in a row is one event";
    EXPECT_TRUE(queue.events()[3].modifiers.has_ctrl()) << "the wheel keeps the modifiers held";

    // Consuming a key takes key presses only; the text stays where it was.
    EXPECT_TRUE(queue.consume_key(Modifiers::none(), Key::Enter));
    EXPECT_EQ(queue.events().size(), 5u);
    EXPECT_EQ(queue.text(), "abcd");
    EXPECT_EQ(queue.take_text(), "abcd");
    EXPECT_EQ(queue.events(), (std::vector<InputEvent> { InputEvent::wheel(0, -2, ctrl), InputEvent::zoom(2) }));

    ASSERT_TRUE(queue.pinch());
    EXPECT_EQ(queue.pinch()->zoom_factor, 1.5f);
    queue.clear();
    EXPECT_TRUE(queue.events().empty());
    EXPECT_FALSE(queue.pinch());
}

TEST(KeyboardShortcut, FormatsInLinuxNotation)
{
    struct Case {
        KeyboardShortcut shortcut;
        char const* text;
    };
    Case const cases[] = {
        { { Modifiers::command(), Key::O }, "Ctrl+O" },
        { { Modifiers::shift() | Modifiers::command(), Key::O }, "Ctrl+Shift+O" },
        { { Modifiers::ctrl(), Key::F4 }, "Ctrl+F4" },
        { { Modifiers::alt(), Key::F4 }, "Alt+F4" },
        { { Modifiers::shift() | Modifiers::alt() | Modifiers::command(), Key::Num0 }, "Ctrl+Alt+Shift+0" },
        { { Modifiers::command(), Key::Minus }, "Ctrl+-" },
        { { Modifiers::none(), Key::Escape }, "Escape" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.shortcut.format(), c.text);
}

TEST(Key, GlfwCodesMapBothWays)
{
    EXPECT_EQ(key_from_glfw(79), Key::O); // GLFW_KEY_O
    EXPECT_EQ(key_from_glfw(293), Key::F4); // GLFW_KEY_F4
    EXPECT_EQ(key_from_glfw(256), Key::Escape); // GLFW_KEY_ESCAPE
    EXPECT_EQ(key_from_glfw(340), std::nullopt); // left Shift is a modifier, no key
    EXPECT_EQ(key_label(Key::Backslash), "\\");
}
