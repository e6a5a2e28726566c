#include "HeadlessToolkit.h"

#include "platform/Controls.h"
#include "platform/DialogFocus.h"
#include "platform/InputQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using quarvel::test::HeadlessToolkit;

// A window with two fields over buffers of fixed size, as the dialogs draw them.
struct TwoFields {
    std::array<char, 64> first {};
    std::array<char, 64> second {};

    void draw()
    {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("fields");
        (void)quarvel::platform::text_field("##first", first);
        (void)quarvel::platform::text_field("##second", second);
        ImGui::End();
    }
};

// Ctrl+Z pressed and let go over one frame each.
template<typename Draw>
void press_undo(HeadlessToolkit& toolkit, ImVec2 at, Draw const& draw)
{
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Z] = 'Z';
    io.KeyCtrl = true;
    io.KeysDown['Z'] = true;
    toolkit.frame(at, false, draw);
    io.KeysDown['Z'] = false;
    io.KeyCtrl = false;
    toolkit.frame(at, false, draw);
}

}

// The toolkit hands a field its old undo records when it takes the keyboard again: a field
// whose text the program cleared starts afresh (an undo finds nothing to undo and typing
// follows), while a field left as it was keeps its records.
TEST(Controls, AFieldTheProgramClearedForgetsItsUndoRecords)
{
    HeadlessToolkit toolkit;
    TwoFields fields;
    auto draw = [&] { fields.draw(); };
    ASSERT_TRUE(toolkit.click_item("##first", draw));
    ImGui::GetIO().AddInputCharactersUTF8("The rent is due monthly.");
    toolkit.frame(*HeadlessToolkit::centre_of("##first"), false, draw);
    ASSERT_STREQ(fields.first.data(), "The rent is due monthly.");

    // A click beside the fields lets go of it, the program empties it, then back, Ctrl+Z and
    // typing.
    toolkit.click(ImVec2(200, 150), draw);
    fields.first.fill('\0');
    ASSERT_TRUE(toolkit.click_item("##first", draw));
    EXPECT_EQ(GImGui->InputTextState.Stb.undostate.undo_point, 0) << "the field took back the old text's undo records";
    auto const at = *HeadlessToolkit::centre_of("##first");
    press_undo(toolkit, at, draw);
    EXPECT_STREQ(fields.first.data(), "");
    ImGui::GetIO().AddInputCharactersUTF8("Q1");
    toolkit.frame(at, false, draw);
    EXPECT_STREQ(fields.first.data(), "Q1");

    // A field the program left alone undoes its typing once it has the keyboard again.
    ASSERT_TRUE(toolkit.click_item("##second", draw));
    ImGui::GetIO().AddInputCharactersUTF8("x");
    toolkit.frame(*HeadlessToolkit::centre_of("##second"), false, draw);
    toolkit.click(ImVec2(200, 150), draw);
    ASSERT_TRUE(toolkit.click_item("##second", draw));
    press_undo(toolkit, *HeadlessToolkit::centre_of("##second"), draw);
    EXPECT_STREQ(fields.second.data(), "");
}

namespace {

// A dialog of a field, a checkbox, a greyed button and OK, its keys from `input`.
struct SmallDialog {
    quarvel::platform::InputQueue input;
    std::array<char, 32> name {};
    bool agreed { false };
    int oks { 0 };
    ImGuiID field_id { 0 };
    ImGuiID box_id { 0 };
    ImGuiID ok_id { 0 };

    // What the keys of the last frame asked of the dialog.
    quarvel::platform::DialogFocus::DialogKeys keys;

    void draw()
    {
        keys = quarvel::platform::DialogFocus::begin("small", input);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("small dialog");
        field_id = ImGui::GetID("##name");
        box_id = ImGui::GetID("Agreed");
        ok_id = ImGui::GetID("OK");
        (void)quarvel::platform::text_field("##name", name);
        (void)quarvel::platform::checkbox("Agreed", "Agreed", agreed);
        ImGui::BeginDisabled();
        (void)quarvel::platform::button("Greyed", "Greyed");
        ImGui::EndDisabled();
        if (quarvel::platform::button("OK", "OK"))
            ++oks;
        ImGui::End();
        quarvel::platform::DialogFocus::end();
        input.clear();
    }
};

}

// Tab and Shift+Tab go round every control of a dialog but a greyed one, a focused text field
// takes the keyboard, Space turns a checkbox and presses a button, Enter presses a button.
TEST(DialogFocus, TabGoesRoundTheControlsAndSpaceOrEnterActs)
{
    using quarvel::platform::Key;
    using quarvel::platform::Modifiers;
    HeadlessToolkit toolkit;
    SmallDialog dialog;
    auto draw = [&] { dialog.draw(); };
    auto press = [&](Key key, Modifiers modifiers = Modifiers::none()) {
        dialog.input.push_key_press(key, modifiers);
        // The frame of the key, and two for a field to take the keyboard.
        for (int i = 0; i < 3; ++i)
            toolkit.frame(ImVec2(-1, -1), false, draw);
    };
    toolkit.frame(ImVec2(-1, -1), false, draw);
    toolkit.frame(ImVec2(-1, -1), false, draw);
    EXPECT_EQ(quarvel::platform::DialogFocus::focused(), 0u) << "a dialog opens with nothing focused";

    press(Key::Tab);
    EXPECT_EQ(quarvel::platform::DialogFocus::focused(), dialog.field_id);
    EXPECT_EQ(ImGui::GetActiveID(), dialog.field_id) << "the field has the keyboard";
    EXPECT_FALSE(quarvel::platform::DialogFocus::field_requested());
    press(Key::Tab);
    EXPECT_EQ(quarvel::platform::DialogFocus::focused(), dialog.box_id);
    EXPECT_EQ(ImGui::GetActiveID(), 0u) << "the field let go of the keyboard";
    press(Key::Space);
    EXPECT_TRUE(dialog.agreed);
    press(Key::Tab);
    EXPECT_EQ(quarvel::platform::DialogFocus::focused(), dialog.ok_id) << "the greyed button is passed over";
    press(Key::Space);
    press(Key::Enter);
    EXPECT_EQ(dialog.oks, 2);
    press(Key::Tab);
    EXPECT_EQ(quarvel::platform::DialogFocus::focused(), dialog.field_id) << "round to the first";
    press(Key::Tab, Modifiers::shift());
    EXPECT_EQ(quarvel::platform::DialogFocus::focused(), dialog.ok_id) << "and back to the last";
    press(Key::Tab, Modifiers::shift());
    EXPECT_EQ(quarvel::platform::DialogFocus::focused(), dialog.box_id);
    // Enter on a checkbox is the dialog's: it submits.
    dialog.input.push_key_press(Key::Enter, Modifiers::none());
    EXPECT_TRUE(quarvel::platform::DialogFocus::begin("small", dialog.input).submit);
    quarvel::platform::DialogFocus::end();
    dialog.input.clear();
}

// A dialog takes its keys one at a time in the order they came; after a key that moves the
// focus into a field, acts on a control, closes or submits, the rest goes back to the window
// for the next frame's owner.
TEST(DialogFocus, TakesItsKeysInOrderAndHandsTheRestBack)
{
    using quarvel::platform::InputEvent;
    using quarvel::platform::Key;
    using quarvel::platform::Modifiers;
    auto const none = Modifiers::none();
    struct Case {
        char const* name;
        std::vector<InputEvent> events;
        bool close;
        bool submit;
        // The control focused after, by name, and the OK button's presses.
        char const* focused;
        int oks;
        std::vector<InputEvent> handed_back;
    };
    std::vector<Case> const cases = {
        { "Tab into the field: the text after it is the field's", { InputEvent::key(Key::Tab, none), InputEvent::typed("cd"), InputEvent::key(Key::Escape, none) }, false, false,
            "field", 0, { InputEvent::typed("cd"), InputEvent::key(Key::Escape, none) } },
        { "Shift+Tab to OK, Space presses it", { InputEvent::key(Key::Tab, Modifiers::shift()), InputEvent::key(Key::Space, none), InputEvent::typed("x") }, false, false, "OK", 1,
            { InputEvent::typed("x") } },
        { "text no field holds, then Escape", { InputEvent::typed("ab"), InputEvent::key(Key::Escape, none), InputEvent::typed("cd") }, true, false, "none", 0, { InputEvent::typed("cd") } },
        { "Enter submits; the Escape after it is not the dialog's", { InputEvent::key(Key::Enter, none), InputEvent::key(Key::Escape, none) }, false, true, "none", 0,
            { InputEvent::key(Key::Escape, none) } },
        { "Ctrl leaves a key alone", { InputEvent::key(Key::Tab, Modifiers::ctrl()), InputEvent::key(Key::Escape, Modifiers::ctrl()) }, false, false, "none", 0, {} },
    };
    HeadlessToolkit toolkit;
    for (auto const& c : cases) {
        // Another dialog between the cases: each starts with nothing focused.
        quarvel::platform::InputQueue nothing;
        (void)quarvel::platform::DialogFocus::begin("another", nothing);
        quarvel::platform::DialogFocus::end();
        SmallDialog dialog;
        auto draw = [&] { dialog.draw(); };
        toolkit.frame(ImVec2(-1, -1), false, draw);
        for (auto const& event : c.events)
            dialog.input.push(event);
        toolkit.frame(ImVec2(-1, -1), false, draw);
        EXPECT_EQ(dialog.keys.close, c.close) << c.name;
        EXPECT_EQ(dialog.keys.submit, c.submit) << c.name;
        auto const focused = quarvel::platform::DialogFocus::focused();
        std::string const focused_name = focused == 0 ? "none" : focused == dialog.field_id ? "field" : focused == dialog.box_id ? "box" : focused == dialog.ok_id ? "OK" : "other";
        EXPECT_EQ(focused_name, c.focused) << c.name;
        EXPECT_EQ(dialog.oks, c.oks) << c.name;
        EXPECT_EQ(dialog.input.take_handed_back(), c.handed_back) << c.name;
    }
}
