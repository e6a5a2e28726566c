#include "platform/InputRouter.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

namespace quarvel::platform {

namespace {

using Owner = KeyboardOwner;
using To = KeyDestination;

// A typed key and a chord for each kind the router tells apart.
struct Chord {
    char const* name;
    Key key;
    Modifiers modifiers;
};
Chord const letter { "a", Key::A, Modifiers::none() };
Chord const backspace { "Backspace", Key::Backspace, Modifiers::none() };
Chord const paste { "Ctrl+V", Key::V, Modifiers::ctrl() | Modifiers::command() };
Chord const save { "Ctrl+S", Key::S, Modifiers::ctrl() | Modifiers::command() };
Chord const escape { "Escape", Key::Escape, Modifiers::none() };
Chord const enter { "Enter", Key::Enter, Modifiers::none() };
Chord const shift_enter { "Shift+Enter", Key::Enter, Modifiers::shift() };
Chord const close_tab { "Ctrl+F4", Key::F4, Modifiers::ctrl() | Modifiers::command() };

}

// Who the frame's state makes the owner.
TEST(KeyboardOwner, OneOwnerFromTheFramesState)
{
    struct Case {
        char const* name;
        KeyboardState state;
        Owner owner;
    };
    Case const cases[] = {
        { "an active field", { .text_field = true, .document_focused = true }, Owner::TextField },
        // A greyed field never becomes active: a click on it leaves no owner but the shortcuts
        // (the click in a side panel released the canvas).
        { "a disabled field clicked", { .document_focused = false }, Owner::Shortcuts },
        { "a focused document", { .document_focused = true }, Owner::Document },
        { "a menu open over the document", { .popup_open = true, .document_focused = true }, Owner::Popup },
        { "a dialog open over the document", { .dialog_open = true, .document_focused = true }, Owner::Dialog },
        { "a picker's list inside a dialog", { .popup_open = true, .dialog_open = true }, Owner::Popup },
        { "a field inside a dialog", { .text_field = true, .dialog_open = true }, Owner::TextField },
        // Alt or F10 from a field: the menu bar has the keys until it is left.
        { "the menu bar over an active field", { .menu = true, .text_field = true, .document_focused = true }, Owner::Menu },
        { "a menu of the bar open", { .menu = true, .popup_open = true }, Owner::Menu },
    };
    for (auto const& c : cases)
        EXPECT_EQ(keyboard_owner_name(pick_keyboard_owner(c.state)), std::string(keyboard_owner_name(c.owner))) << c.name;
}

// Who gets each key, for each owner.
TEST(KeyboardOwner, EachKeyGoesToOneSide)
{
    FieldKeyClaims const none;
    FieldKeyClaims const find_bar { .escape = true, .enter = true, .shift_enter = true };
    FieldKeyClaims const assistant { .enter = true };
    FieldKeyClaims const dialog { .escape = true, .enter = true, .shift_enter = true, .tab = true };
    Chord const tab { "Tab", Key::Tab, Modifiers::none() };
    Chord const shift_tab { "Shift+Tab", Key::Tab, Modifiers::shift() };
    struct Case {
        Owner owner;
        FieldKeyClaims claims;
        Chord chord;
        To to;
    };
    Case const cases[] = {
        // A field edits its own text; the window's other shortcuts still act.
        { Owner::TextField, none, letter, To::Toolkit },
        { Owner::TextField, none, backspace, To::Toolkit },
        { Owner::TextField, none, paste, To::Toolkit },
        { Owner::TextField, none, save, To::Application },
        { Owner::TextField, none, close_tab, To::Application },
        { Owner::TextField, none, escape, To::Toolkit },
        { Owner::TextField, none, enter, To::Toolkit },
        // The find bar's field: Escape closes the bar, Enter and Shift+Enter step or replace.
        { Owner::TextField, find_bar, escape, To::Application },
        { Owner::TextField, find_bar, enter, To::Application },
        { Owner::TextField, find_bar, shift_enter, To::Application },
        // The assistant's input sends on Enter and breaks the line on Shift+Enter.
        { Owner::TextField, assistant, enter, To::Application },
        { Owner::TextField, assistant, shift_enter, To::Toolkit },
        // A field elsewhere tabs as the toolkit does; in a dialog Tab moves among its controls.
        { Owner::TextField, none, tab, To::Toolkit },
        { Owner::TextField, dialog, tab, To::Application },
        { Owner::TextField, dialog, shift_tab, To::Application },
        { Owner::Dialog, none, tab, To::Application },
        // A menu or a picker's list takes every key.
        { Owner::Popup, none, escape, To::Toolkit },
        { Owner::Popup, none, letter, To::Toolkit },
        { Owner::Dialog, none, enter, To::Application },
        { Owner::Document, none, letter, To::Application },
        { Owner::Document, none, paste, To::Application },
        { Owner::Shortcuts, none, save, To::Application },
        // The menu bar takes every key, and Alt alone from a field.
        { Owner::Menu, none, letter, To::Application },
        { Owner::Menu, none, escape, To::Application },
        { Owner::TextField, none, { "Alt", Key::Alt, Modifiers::none() }, To::Application },
        { Owner::TextField, none, { "Alt+F", Key::F, Modifiers::alt() }, To::Application },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(route_key(c.owner, c.claims, c.chord.key, c.chord.modifiers), c.to) << keyboard_owner_name(c.owner) << ", " << c.chord.name;
    }
    EXPECT_EQ(route_text(Owner::TextField), To::Toolkit);
    EXPECT_EQ(route_text(Owner::Popup), To::Toolkit);
    EXPECT_EQ(route_text(Owner::Document), To::Application);
    EXPECT_EQ(route_text(Owner::Shortcuts), To::Application);
    EXPECT_EQ(route_text(Owner::Menu), To::Application);
}


namespace {

// The router with a toolkit that records what it was given.
struct Routed {
    InputQueue queue;
    std::vector<std::string> toolkit;
    InputRouter router { queue,
        InputRouter::ToolkitInput {
            .key = [this](int key, int, int action, int) { toolkit.push_back(std::to_string(key) + (action == GLFW_RELEASE ? " up" : " down")); },
            .text = [this](unsigned code_point) { toolkit.push_back("char " + std::to_string(code_point)); },
        } };
};

}

TEST(InputRouter, AnEventReachesOneSideOnly)
{
    Routed document;
    document.router.set_owner(Owner::Document, {});
    document.router.key(GLFW_KEY_A, 0, GLFW_PRESS, 0);
    document.router.text('a');
    EXPECT_TRUE(document.queue.events().empty()) << "handed out as the frame starts";
    document.router.begin_frame();
    ASSERT_EQ(document.queue.key_presses().size(), 1u);
    EXPECT_EQ(document.queue.events().size(), 2u);
    // The release carries the toolkit's held state only.
    document.router.key(GLFW_KEY_A, 0, GLFW_RELEASE, 0);
    document.router.begin_frame();
    EXPECT_EQ(document.toolkit, std::vector<std::string> { std::to_string(GLFW_KEY_A) + " up" });

    Routed field;
    field.router.set_owner(Owner::TextField, {});
    field.router.key(GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
    field.router.text(std::string_view("\xC3\xA9"));
    field.router.key(GLFW_KEY_S, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    field.router.begin_frame();
    EXPECT_EQ(field.toolkit, (std::vector<std::string> { std::to_string(GLFW_KEY_BACKSPACE) + " down" }));
    field.router.begin_frame();
    EXPECT_EQ(field.toolkit, (std::vector<std::string> { std::to_string(GLFW_KEY_BACKSPACE) + " down", "char 233" }));
    EXPECT_TRUE(field.queue.events().empty());
    field.router.begin_frame();
    ASSERT_EQ(field.queue.key_presses().size(), 1u);
    EXPECT_EQ(field.queue.key_presses().front().key, Key::S);
    EXPECT_EQ(field.queue.events().size(), 1u);
}

// A key pressed and let go before the toolkit's frame starts is seen held in that frame and let
// go in the next.
TEST(InputRouter, AQuickTapReachesTheToolkitsFrame)
{
    Routed field;
    field.router.set_owner(Owner::TextField, {});
    field.router.key(GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
    field.router.key(GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(field.toolkit.empty());
    field.router.begin_frame();
    EXPECT_EQ(field.toolkit.size(), 1u) << "the frame that starts sees the key held";
    EXPECT_TRUE(field.router.has_held_releases());
    EXPECT_TRUE(field.router.has_waiting());
    EXPECT_TRUE(field.router.needs_frame()) << "the field acts on the release in the frame that lets it go";
    field.router.begin_frame();
    ASSERT_EQ(field.toolkit.size(), 2u);
    EXPECT_EQ(field.toolkit.back(), std::to_string(GLFW_KEY_BACKSPACE) + " up");
    EXPECT_FALSE(field.router.has_held_releases());
    EXPECT_FALSE(field.router.has_waiting());
    EXPECT_FALSE(field.router.needs_frame());
}

// A key typed into the document is drawn by the frame that takes its press: its release wakes
// no frame of its own and goes to the toolkit with the next frame, first. The release of Ctrl,
// Alt or Super does wake one, and so does any release while a field or a pop-up has the keys.
TEST(InputRouter, AKeyTypedIntoTheDocumentWakesOneFrame)
{
    Routed document;
    document.router.set_owner(Owner::Document, {});
    document.router.key(GLFW_KEY_A, 0, GLFW_PRESS, 0);
    document.router.text('a');
    document.router.begin_frame();
    EXPECT_EQ(document.queue.key_presses().size(), 1u);
    EXPECT_FALSE(document.router.needs_frame());
    EXPECT_FALSE(document.router.release_wakes_nothing(GLFW_KEY_A, GLFW_PRESS));
    EXPECT_TRUE(document.router.release_wakes_nothing(GLFW_KEY_A, GLFW_RELEASE));
    EXPECT_FALSE(document.router.release_wakes_nothing(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE));
    document.router.key(GLFW_KEY_A, 0, GLFW_RELEASE, 0);
    EXPECT_FALSE(document.router.needs_frame());
    EXPECT_TRUE(document.router.has_waiting());
    document.router.key(GLFW_KEY_B, 0, GLFW_PRESS, 0);
    EXPECT_TRUE(document.router.needs_frame());
    document.router.begin_frame();
    EXPECT_EQ(document.toolkit, std::vector<std::string> { std::to_string(GLFW_KEY_A) + " up" });
    ASSERT_FALSE(document.queue.key_presses().empty());
    EXPECT_EQ(document.queue.key_presses().back().key, Key::B) << "the next frame's key";
    Routed field;
    field.router.set_owner(Owner::TextField, {});
    EXPECT_FALSE(field.router.release_wakes_nothing(GLFW_KEY_A, GLFW_RELEASE));
}

// Alt pressed and let go with nothing between is a key of its own; with a key or a click
// between it is only the modifier.
TEST(InputRouter, AltAloneIsAKeyOfItsOwn)
{
    auto alt_presses = [](Routed const& routed) {
        size_t count = 0;
        for (auto const& press : routed.queue.key_presses())
            count += press.key == Key::Alt ? 1 : 0;
        return count;
    };
    Routed alone;
    alone.router.set_owner(Owner::Document, {});
    alone.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_PRESS, 0);
    alone.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_RELEASE, GLFW_MOD_ALT);
    alone.router.begin_frame();
    EXPECT_EQ(alt_presses(alone), 1u);
    EXPECT_EQ(alone.queue.key_presses().size(), 1u);

    Routed chord;
    chord.router.set_owner(Owner::Document, {});
    chord.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_PRESS, 0);
    chord.router.key(GLFW_KEY_F, 0, GLFW_PRESS, GLFW_MOD_ALT);
    chord.router.key(GLFW_KEY_F, 0, GLFW_RELEASE, GLFW_MOD_ALT);
    chord.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_RELEASE, GLFW_MOD_ALT);
    chord.router.begin_frame();
    EXPECT_EQ(alt_presses(chord), 0u);
    ASSERT_EQ(chord.queue.key_presses().size(), 1u);
    EXPECT_EQ(chord.queue.key_presses().front().key, Key::F);
    EXPECT_TRUE(chord.queue.key_presses().front().modifiers.has_alt());

    Routed clicked;
    clicked.router.set_owner(Owner::Document, {});
    clicked.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_PRESS, 0);
    clicked.router.pointer_button();
    clicked.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_RELEASE, GLFW_MOD_ALT);
    clicked.router.begin_frame();
    clicked.router.begin_frame();
    EXPECT_EQ(alt_presses(clicked), 0u);

    // Shift+Alt is no menu key; a pop-up takes none.
    Routed shifted;
    shifted.router.set_owner(Owner::Document, {});
    shifted.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_PRESS, GLFW_MOD_SHIFT);
    shifted.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_RELEASE, GLFW_MOD_ALT | GLFW_MOD_SHIFT);
    shifted.router.begin_frame();
    EXPECT_EQ(alt_presses(shifted), 0u);
    Routed popup;
    popup.router.set_owner(Owner::Popup, {});
    popup.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_PRESS, 0);
    popup.router.key(GLFW_KEY_LEFT_ALT, 0, GLFW_RELEASE, GLFW_MOD_ALT);
    popup.router.begin_frame();
    EXPECT_EQ(alt_presses(popup), 0u);
    // The modifier's own press and release are the toolkit's, as state.
    EXPECT_FALSE(alone.toolkit.empty());
}

namespace {

// What a keyboard gives, and "|" where a frame starts before the rest arrives.
struct Given {
    enum class Kind : uint8_t {
        Press,
        Release,
        Text,
        Click,
        Frame,
    };
    Kind kind;
    int key { 0 };
    int mods { 0 };
    unsigned code_point { 0 };
};
Given down(int key, int mods = 0) { return { Given::Kind::Press, key, mods }; }
Given up(int key, int mods = 0) { return { Given::Kind::Release, key, mods }; }
Given typed(char c) { return { .kind = Given::Kind::Text, .code_point = static_cast<unsigned>(c) }; }
Given const click { Given::Kind::Click };
Given const frame_starts { Given::Kind::Frame };
// A letter key as a keyboard types it.
std::vector<Given> letter_key(char c)
{
    int const key = GLFW_KEY_A + (c - 'a');
    return { down(key), typed(c), up(key) };
}
std::vector<Given> chord(int key, int mod_key, int mod)
{
    return { down(mod_key), down(key, mod), up(key, mod), up(mod_key, mod) };
}
std::vector<Given> tap(int key, int mods = 0)
{
    return { down(key, mods), up(key, mods) };
}
std::vector<Given> joined(std::initializer_list<std::vector<Given>> parts)
{
    std::vector<Given> all;
    for (auto const& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string key_name(int key)
{
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
        return std::string(1, char('A' + (key - GLFW_KEY_A)));
    switch (key) {
    case GLFW_KEY_LEFT_CONTROL:
        return "Ctrl";
    case GLFW_KEY_TAB:
        return "Tab";
    case GLFW_KEY_ESCAPE:
        return "Escape";
    case GLFW_KEY_BACKSPACE:
        return "Backspace";
    case GLFW_KEY_DOWN:
        return "Down";
    default:
        return std::to_string(key);
    }
}

// Each frame's share: the toolkit's keys ("A+" down, "A-" up) and characters ('a'), then the
// application's events in brackets; frames apart by " | ".
struct Frames {
    InputQueue queue;
    std::string log;
    InputRouter router { queue,
        InputRouter::ToolkitInput {
            .key = [this](int key, int, int action, int) { log += key_name(key) + (action == GLFW_RELEASE ? "- " : "+ "); },
            .text = [this](unsigned code_point) { log += std::string("'") + char(code_point) + "' "; },
        } };

    void frame()
    {
        router.begin_frame();
        for (auto const& event : queue.events()) {
            if (event.kind == InputEventKind::Key)
                log += "[" + std::string(key_label(event.press.key)) + "] ";
            else if (event.kind == InputEventKind::Text)
                log += "[" + event.text + "] ";
        }
        queue.clear();
        if (!log.empty() && log.back() == ' ')
            log.pop_back();
        log += " | ";
    }
};

}

// While a field has the keyboard, the frame takes what the field would read as it stands and
// the rest comes in later frames, in order; the document, the dialogs and the menus take the
// whole of a frame's input at once.
TEST(InputRouter, AFieldTakesItsInputAsItCameFrameByFrame)
{
    FieldKeyClaims const dialog { .escape = true, .enter = true, .shift_enter = true, .tab = true };
    FieldKeyClaims const find_bar { .escape = true, .enter = true, .shift_enter = true };
    auto const ctrl_a = chord(GLFW_KEY_A, GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL);
    struct Case {
        char const* name;
        Owner owner;
        FieldKeyClaims claims;
        std::vector<Given> given;
        char const* frames;
    };
    std::vector<Case> const cases = {
        { "text, Tab, text in a dialog's field: the Tab moves the focus after the field took the first text", Owner::TextField, dialog,
            joined({ letter_key('a'), letter_key('b'), tap(GLFW_KEY_TAB), letter_key('c'), letter_key('d') }),
            "A+ 'a' B+ 'b' | A- B- [Tab] | Tab- C+ 'c' D+ 'd' | C- D- | " },
        { "the same typed into the document: one frame", Owner::Document, {},
            joined({ letter_key('a'), letter_key('b'), tap(GLFW_KEY_TAB), letter_key('c'), letter_key('d') }),
            "A- B- Tab- C- D- [A] [a] [B] [b] [Tab] [C] [c] [D] [d] | " },
        { "a dialog without a field takes the whole frame", Owner::Dialog, dialog, joined({ letter_key('a'), tap(GLFW_KEY_TAB), letter_key('c') }),
            "A- Tab- C- [A] [a] [Tab] [C] [c] | " },
        { "Ctrl+A, then text: the text comes once the toolkit saw Ctrl let go", Owner::TextField, find_bar, joined({ ctrl_a, letter_key('x'), letter_key('y') }),
            "Ctrl+ A+ | A- Ctrl- X+ 'x' Y+ 'y' | X- Y- | " },
        { "Ctrl+A whose Ctrl went down a frame before: Ctrl is let go after A", Owner::TextField, find_bar,
            { down(GLFW_KEY_LEFT_CONTROL), frame_starts, down(GLFW_KEY_A, GLFW_MOD_CONTROL), up(GLFW_KEY_A, GLFW_MOD_CONTROL), up(GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL) },
            "Ctrl+ | A+ | A- Ctrl- | " },
        { "text, Ctrl+A: the chord waits for the text's frame", Owner::TextField, find_bar, joined({ letter_key('x'), ctrl_a }), "X+ 'x' | X- Ctrl+ A+ | A- Ctrl- | " },
        { "text, Backspace, text: each in the order typed", Owner::TextField, find_bar, joined({ letter_key('a'), tap(GLFW_KEY_BACKSPACE), letter_key('b') }),
            "A+ 'a' | A- Backspace+ B+ | Backspace- 'b' B- | " },
        { "a key pressed twice in a list: once a frame, up for a frame between", Owner::Popup, {}, joined({ tap(GLFW_KEY_DOWN), tap(GLFW_KEY_DOWN) }),
            "Down+ | Down- | Down+ | Down- | " },
        { "x typed, then Ctrl+X: the chord's key waits for the frame after x's key went up", Owner::TextField, find_bar,
            joined({ letter_key('x'), chord(GLFW_KEY_X, GLFW_KEY_LEFT_CONTROL, GLFW_MOD_CONTROL) }), "X+ 'x' | X- Ctrl+ | X+ | X- Ctrl- | " },
        { "text, Escape, text in the find bar: Escape comes alone", Owner::TextField, find_bar, { typed('a'), down(GLFW_KEY_ESCAPE), up(GLFW_KEY_ESCAPE), typed('b') },
            "'a' | [Escape] | Escape- 'b' | " },
        { "a click: what comes after it waits for the frame after the one that saw it", Owner::Document, {}, { typed('a'), click, typed('b') }, "[a] | [b] | " },
    };
    for (auto const& c : cases) {
        Frames frames;
        frames.router.set_owner(c.owner, c.claims);
        for (auto const& given : c.given) {
            switch (given.kind) {
            case Given::Kind::Press:
                frames.router.key(given.key, 0, GLFW_PRESS, given.mods);
                break;
            case Given::Kind::Release:
                frames.router.key(given.key, 0, GLFW_RELEASE, given.mods);
                break;
            case Given::Kind::Text:
                frames.router.text(given.code_point);
                break;
            case Given::Kind::Click:
                frames.router.pointer_button();
                break;
            case Given::Kind::Frame:
                frames.frame();
                break;
            }
        }
        for (int i = 0; i < 8 && frames.router.has_waiting(); ++i)
            frames.frame();
        EXPECT_FALSE(frames.router.has_waiting()) << c.name;
        EXPECT_EQ(frames.log, c.frames) << c.name;
    }
}

// However fast keys come, a field sees every press as a press: the toolkit reads keys as held
// or not when its frame starts, so a key that went up and down again between two frames would
// look held all along. Five Backspaces delete five characters; three Ctrl+Z undo three times.
TEST(InputRouter, AFieldSeesEveryPressOfKeysThatCameAtOnce)
{
    struct Toolkit {
        std::map<int, bool> down;
        std::map<int, bool> was_down;
        bool ctrl { false };
        // The presses each frame saw, as "Ctrl+Z" or "Backspace".
        std::vector<std::string> presses;
    } toolkit;
    InputQueue queue;
    InputRouter router { queue,
        InputRouter::ToolkitInput {
            .key = [&](int key, int, int action, int) {
                toolkit.down[key] = action != GLFW_RELEASE;
                toolkit.ctrl = toolkit.down[GLFW_KEY_LEFT_CONTROL];
            },
            .text = [](unsigned) {},
        } };
    auto frame = [&] {
        router.begin_frame();
        for (auto const& [key, held] : toolkit.down) {
            if (held && !toolkit.was_down[key] && key != GLFW_KEY_LEFT_CONTROL)
                toolkit.presses.push_back((toolkit.ctrl ? "Ctrl+" : "") + key_name(key));
        }
        toolkit.was_down = toolkit.down;
        queue.clear();
    };
    router.set_owner(Owner::TextField, FieldKeyClaims { .escape = true, .enter = true });
    for (int i = 0; i < 5; ++i) {
        router.key(GLFW_KEY_BACKSPACE, 0, GLFW_PRESS, 0);
        router.key(GLFW_KEY_BACKSPACE, 0, GLFW_RELEASE, 0);
    }
    for (int i = 0; i < 3; ++i) {
        router.key(GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, 0);
        router.key(GLFW_KEY_Z, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
        router.key(GLFW_KEY_Z, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
        router.key(GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
    }
    for (int i = 0; i < 64 && router.has_waiting(); ++i)
        frame();
    frame();
    EXPECT_FALSE(router.has_waiting());
    std::vector<std::string> const expected = { "Backspace", "Backspace", "Backspace", "Backspace", "Backspace", "Ctrl+Z", "Ctrl+Z", "Ctrl+Z" };
    EXPECT_EQ(toolkit.presses, expected);
}

// Every chord a field takes, its Ctrl gone down a frame before the key and let go with it in
// the next: the toolkit sees the key down with Ctrl held, and Ctrl let go only after the key.
TEST(InputRouter, AFieldsChordKeepsItsCtrlAcrossFrames)
{
    FieldKeyClaims const find_bar { .escape = true, .enter = true, .shift_enter = true };
    for (int key : { GLFW_KEY_A, GLFW_KEY_C, GLFW_KEY_V, GLFW_KEY_X, GLFW_KEY_Y, GLFW_KEY_Z }) {
        Frames frames;
        frames.router.set_owner(Owner::TextField, find_bar);
        frames.router.key(GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, 0);
        frames.frame();
        frames.router.key(key, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
        frames.router.key(key, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
        frames.router.key(GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
        for (int i = 0; i < 8 && frames.router.has_waiting(); ++i)
            frames.frame();
        std::string const name = key_name(key);
        EXPECT_EQ(frames.log, "Ctrl+ | " + name + "+ | " + name + "- Ctrl- | ") << "Ctrl+" << name;
    }
}

// Events the application hands back are routed again first, before what came since, by the
// owner of the frame that takes them: text a dialog could not take reaches the field it focused.
TEST(InputRouter, HandedBackEventsComeFirstNextFrame)
{
    Frames frames;
    frames.router.set_owner(Owner::TextField, {});
    frames.router.key(GLFW_KEY_X, 0, GLFW_PRESS, 0);
    frames.router.give_back({ InputEvent::typed("cd"), InputEvent::key(Key::Backspace, Modifiers::none()) });
    for (int i = 0; i < 8 && frames.router.has_waiting(); ++i)
        frames.frame();
    EXPECT_EQ(frames.log, "'c' 'd' | Backspace+ X+ | Backspace- | ");

    Frames document;
    document.router.set_owner(Owner::Document, {});
    document.router.give_back({ InputEvent::key(Key::B, Modifiers::ctrl() | Modifiers::command()), InputEvent::typed("e") });
    for (int i = 0; i < 8 && (i == 0 || document.router.has_waiting()); ++i)
        document.frame();
    EXPECT_EQ(document.log, "Ctrl+ B- [B] [e] | Ctrl- | ");
}

}
