/*
 * Checks how modifiers match a shortcut pattern, how the queue stores and hands out a frame's
 * events, and how keys are labelled and looked up from GLFW codes. The queue tests push events,
 * then read them one at a time, looking with next and stepping past with take, or read the whole
 * frame through the event, text and key lists. Handing back moves the untaken events to a list of
 * their own, while those taken stay readable until clear.
 */
#include "platform/InputQueue.h"

#include <gtest/gtest.h>

using namespace quarvel::platform;

namespace {

// The bits are GLFW's modifier mask: 1 is Shift, 2 Control, 4 Alt and 8 Super.
Modifiers const ctrl = Modifiers::from_glfw(0x0002);
Modifiers const ctrl_shift = Modifiers::from_glfw(0x0002 | 0x0001);
Modifiers const ctrl_alt = Modifiers::from_glfw(0x0002 | 0x0004);
Modifiers const shift = Modifiers::from_glfw(0x0001);
Modifiers const super = Modifiers::from_glfw(0x0008);

}

TEST(Modifiers, ControlIsTheCommandKey)
{
    EXPECT_TRUE(ctrl.has_ctrl());
    // One Control bit sets both answers, so a held Ctrl can satisfy a command pattern and a ctrl
    // pattern alike.
    EXPECT_TRUE(ctrl.has_command());
    EXPECT_FALSE(ctrl.has_shift());
    EXPECT_TRUE(ctrl_shift.has_shift());
    EXPECT_TRUE(ctrl_alt.has_alt());
    // The Super key stands for nothing.
    EXPECT_EQ(super, Modifiers::none());
}

// A modifier held beyond the pattern fails the match just as a missing one does. Without that,
// Ctrl+Shift+O would also set off a shortcut bound to Ctrl+O.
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

// The frame takes its events one at a time, in order; the one whose keys changed the owner on
// the way hands the rest back, which the window routes again in the next frame.
TEST(InputQueue, TakesEventsInOrderAndHandsTheRestBack)
{
    InputQueue queue;
    // The Tab in between keeps "ab" and "cd" apart, so these four pushes make four events.
    queue.push_text("ab");
    queue.push_key_press(Key::Tab, Modifiers::none());
    queue.push_text("cd");
    queue.push_key_press(Key::ArrowDown, Modifiers::none(), KeyRepeat::Yes);

    // Looking does not consume: the next line sees the same event, and only take moves on. The
    // null check has to stop the test, as the pointer is dereferenced right after.
    ASSERT_NE(queue.next(), nullptr);
    EXPECT_EQ(*queue.next(), InputEvent::typed("ab"));
    queue.take();
    EXPECT_EQ(*queue.next(), InputEvent::key(Key::Tab, Modifiers::none()));
    queue.take();
    queue.hand_back_rest();
    EXPECT_EQ(queue.next(), nullptr);
    EXPECT_EQ(queue.events().size(), 2u) << "what was taken stays for the frame's readers";
    // Text pushed after a hand-back is an event of its own, not joined to one taken.
    queue.push_text("e");
    ASSERT_NE(queue.next(), nullptr);
    EXPECT_EQ(queue.next()->text, "e");
    // The repeat flag survives the hand-back, and "e", pushed later, is not in the list. Reading
    // empties it, so no event is routed twice.
    EXPECT_EQ(queue.take_handed_back(), (std::vector<InputEvent> { InputEvent::typed("cd"), InputEvent::key(Key::ArrowDown, Modifiers::none(), KeyRepeat::Yes) }));
    EXPECT_TRUE(queue.take_handed_back().empty());

    // Two events were taken before this, so a read position left at 2 would pass over the Escape
    // pushed at index 0.
    queue.clear();
    EXPECT_EQ(queue.next(), nullptr);
    queue.push_key_press(Key::Escape, Modifiers::none());
    ASSERT_NE(queue.next(), nullptr) << "a cleared queue reads from its start";
    EXPECT_EQ(queue.next()->press.key, Key::Escape);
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

    // Seven pushes give six events: "a" and "b" join, while Enter, the wheel and the zoom keep "c"
    // and "d" separate. The pinch is held outside this list.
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

    // The text runs across the keys and wheel between its pieces: "ab", "c" and "d" read as one
    // string.
    EXPECT_EQ(queue.text(), "abcd");
    EXPECT_EQ(queue.key_presses(), (std::vector<KeyPress> { { Key::Enter, Modifiers::none() } }));

    ASSERT_TRUE(queue.pinch());
    EXPECT_EQ(queue.pinch()->zoom_factor, 1.5f);
    // Clearing drops the pinch along with the events, so a gesture is not applied again in the
    // next frame.
    queue.clear();
    EXPECT_TRUE(queue.events().empty());
    EXPECT_FALSE(queue.pinch());
}

// The label's order is fixed as Ctrl, Alt, Shift, key, however the modifiers were combined: shift,
// alt and command with Num0 give "Ctrl+Alt+Shift+0".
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
    // The lookup returns an optional, so a caller must allow for a code that has no key.
    EXPECT_EQ(key_from_glfw(340), std::nullopt); // left Shift is a modifier, no key
    EXPECT_EQ(key_label(Key::Backslash), "\\");
}
