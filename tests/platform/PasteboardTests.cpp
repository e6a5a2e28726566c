#include "platform/HeadlessToolkit.h"

#include "platform/MemoryPasteboard.h"
#include "platform/SelectionText.h"
#include "platform/ToolkitClipboard.h"

#include <gtest/gtest.h>

using namespace quarvel::platform;

TEST(MemoryPasteboard, HoldsEachFlavourApart)
{
    MemoryPasteboard pasteboard;
    EXPECT_FALSE(pasteboard.offers(PasteboardFlavour::Text));
    EXPECT_FALSE(pasteboard.offers(PasteboardFlavour::Html));
    EXPECT_TRUE(pasteboard.read(PasteboardFlavour::Text).is_error());

    ASSERT_FALSE(pasteboard.write("text", "<p>html</p>").is_error());
    EXPECT_TRUE(pasteboard.offers(PasteboardFlavour::Html));
    EXPECT_EQ(pasteboard.read(PasteboardFlavour::Text).value(), "text");
    EXPECT_EQ(pasteboard.read(PasteboardFlavour::Html).value(), "<p>html</p>");

    // A write without HTML leaves none of the earlier HTML behind.
    ASSERT_FALSE(pasteboard.write("", std::nullopt).is_error());
    EXPECT_TRUE(pasteboard.offers(PasteboardFlavour::Text));
    EXPECT_FALSE(pasteboard.offers(PasteboardFlavour::Html));
    EXPECT_EQ(pasteboard.read(PasteboardFlavour::Text).value(), "");

    pasteboard.hold(PasteboardFlavour::Html, "<b>\xff</b>");
    EXPECT_FALSE(pasteboard.offers(PasteboardFlavour::Text));
    EXPECT_EQ(pasteboard.read(PasteboardFlavour::Html).value(), "<b>\xef\xbf\xbd</b>");
}

TEST(SelectionText, DecodesWhatOtherProgramsPutThere)
{
    struct Case {
        std::string bytes;
        SelectionEncoding encoding;
        std::string text;
    };
    Case const cases[] = {
        { "caf\xc3\xa9", SelectionEncoding::Unicode, "caf\xc3\xa9" },
        { "\xef\xbb\xbf" "abc", SelectionEncoding::Unicode, "abc" },
        { std::string("\xff\xfe" "a\0\xe9\0", 6), SelectionEncoding::Unicode, "a\xc3\xa9" },
        { std::string("\xfe\xff\0a\0\xe9", 6), SelectionEncoding::Unicode, "a\xc3\xa9" },
        { std::string("<\0p\0>\0", 6), SelectionEncoding::Unicode, "<p>" },
        { "bad \xc3(", SelectionEncoding::Unicode, "bad \xef\xbf\xbd(" },
        { "caf\xe9", SelectionEncoding::Latin1, "caf\xc3\xa9" },
        { "", SelectionEncoding::Unicode, "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(decode_selection_text(c.bytes, c.encoding), c.text) << c.bytes;
}

TEST(ToolkitClipboard, TextFieldsCopyAndPasteThroughThePasteboard)
{
    quarvel::test::HeadlessToolkit toolkit;
    MemoryPasteboard pasteboard;
    ToolkitClipboard clipboard(pasteboard);
    clipboard.install(ImGui::GetIO());

    ImGui::SetClipboardText("copied \xc3\xa9");
    EXPECT_EQ(pasteboard.read(PasteboardFlavour::Text).value(), "copied \xc3\xa9");
    EXPECT_FALSE(pasteboard.offers(PasteboardFlavour::Html));

    ASSERT_FALSE(pasteboard.write("pasted", "<p>pasted</p>").is_error());
    EXPECT_STREQ(ImGui::GetClipboardText(), "pasted");

    // An empty clipboard pastes nothing.
    pasteboard.clear();
    EXPECT_STREQ(ImGui::GetClipboardText(), "");

    // A text field's copy command goes through it too.
    char buffer[64] = "field text";
    auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("fields");
        ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##field", buffer, sizeof buffer);
        ImGui::End();
    };
    toolkit.frame(ImVec2(-1, -1), false, draw);
    toolkit.frame(ImVec2(-1, -1), false, draw);
    // Ctrl+A, then Ctrl+C, as the window's keyboard backend reports them.
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyCtrl = true;
    for (int key : { 'A', 'C' }) {
        io.KeysDown[key] = true;
        toolkit.frame(ImVec2(-1, -1), false, draw);
        io.KeysDown[key] = false;
        toolkit.frame(ImVec2(-1, -1), false, draw);
    }
    io.KeyCtrl = false;
    EXPECT_EQ(pasteboard.read(PasteboardFlavour::Text).value(), "field text");
}
