/*
 * Checks that parse_input_script turns a script of lines into a list of ScriptStep values, and
 * that it refuses a script holding a line it can't read. One long script fixes the order of the
 * steps and the fields each command fills in. Those checks find a step by its position, so a line
 * added in the middle of the script shifts the indexes after it. A line that plays several items
 * at once comes out of the parser as one step with its text kept, and together_items splits that
 * text afterwards. The table of refusals fixes the exact message, with the line's number and its
 * own text.
 */
#include "quarvel/application/InputScript.h"

#include <gtest/gtest.h>

using namespace quarvel::app;
using quarvel::platform::Key;
using quarvel::platform::Modifiers;

TEST(InputScript, ReadsEveryKindOfStep)
{
    // The comment line and the empty line yield no step, so "wait laid-out" is list[0] and "close"
    // is list[43], the last of 44. The Escape line ends in a carriage return as well as a newline,
    // which must not become part of the key's name.
    auto steps = parse_input_script("# typing and saving\n"
                                    "wait laid-out\n"
                                    "text abc def\n"
                                    "key Ctrl+Shift+S\n"
                                    "key Escape\r\n"
                                    "\n"
                                    "click 10 20.5\n"
                                    "press 1 2\n"
                                    "release 1 2\n"
                                    "pointer 3 4\n"
                                    "right-click 5 6\n"
                                    "screenshot /tmp/a b.png\n"
                                    "wait dialog Paragraph\n"
                                    "right-click-item Don't Save\n"
                                    "wait no-dialog\n"
                                    "wait text-field\n"
                                    "wait page-image\n"
                                    "wait find 1 of 5\n"
                                    "wait hits 12\n"
                                    "wait errors 3\n"
                                    "wait assistant-answer\n"
                                    "wait status was read again\n"
                                    "wait library\n"
                                    "wait chat Check the token\n"
                                    "input x-server\n"
                                    "scroll -3 Ctrl\n"
                                    "click-item Replace All\n"
                                    "input router\n"
                                    "key Alt\n"
                                    "pointer-item term Borrower\n"
                                    "wait gone Borrower\n"
                                    "wait drawn term Borrower\n"
                                    "wait focused a b.docx\n"
                                    "wait file /tmp/done\n"
                                    "snapshot /tmp/step 1.docx\n"
                                    "window-size 1600 9000\n"
                                    "wait message unsaved changes\n"
                                    "mark\n"
                                    "wait pictures\n"
                                    "wait pictures 2.5\n"
                                    "wait picture-frame\n"
                                    "expect-answers 100\n"
                                    "wait status-pages\n"
                                    "wait page-textures-over 40\n"
                                    "wait page-textures 30 2.5\n"
                                    "close\n");
    // This stops the test before value() is asked of a failed parse, and prints the parser's
    // message, which names the refused line.
    ASSERT_FALSE(steps.is_error()) << steps.error().chain();
    using Kind = ScriptStep::Kind;
    // The kinds are gathered into a vector of their own so that one comparison covers both the
    // number of steps and their order.
    std::vector<Kind> kinds;
    for (auto const& step : steps.value())
        kinds.push_back(step.kind);
    EXPECT_EQ(kinds, (std::vector<Kind> { Kind::WaitLaidOut, Kind::Text, Kind::Key, Kind::Key, Kind::Click, Kind::Press, Kind::Release, Kind::Pointer, Kind::RightClick, Kind::Screenshot, Kind::WaitDialog, Kind::RightClickItem, Kind::WaitNoDialog, Kind::WaitTextField, Kind::WaitPageImage, Kind::WaitFindCounter, Kind::WaitSearcherHits, Kind::WaitErrors, Kind::WaitAssistantAnswer, Kind::WaitStatus, Kind::WaitLibrary, Kind::WaitChat, Kind::InputWay, Kind::Scroll, Kind::ClickItem, Kind::InputWay, Kind::Key, Kind::PointerItem, Kind::WaitGone, Kind::WaitDrawn, Kind::WaitFocused, Kind::WaitFile, Kind::Snapshot, Kind::WindowSize, Kind::WaitMessage, Kind::Mark, Kind::WaitPictures, Kind::WaitPictures, Kind::WaitPictureFrame, Kind::ExpectAnswers, Kind::WaitStatusPages, Kind::WaitPageTexturesOver, Kind::WaitPageTextures, Kind::Close }));
    auto const& list = steps.value();
    EXPECT_EQ(list[1].text, "abc def");
    EXPECT_EQ(list[2].key, Key::S);
    // Ctrl in a script sets the command bit too, as the window reports it, so a shortcut that
    // looks for either bit answers to the same line.
    EXPECT_EQ(list[2].modifiers, Modifiers::ctrl() | Modifiers::command() | Modifiers::shift());
    EXPECT_EQ(list[3].key, Key::Escape);
    EXPECT_EQ(list[3].modifiers, Modifiers::none());
    // Counted from the end: with 44 steps, size() - 2 is list[42], "wait page-textures 30 2.5",
    // whose two arguments go to number and seconds. size() - 3 is list[41], "wait
    // page-textures-over 40". A step added after these lines shifts them, one added before does
    // not.
    EXPECT_EQ(list[list.size() - 2].number, 30u);
    EXPECT_EQ(list[list.size() - 2].seconds, 2.5);
    EXPECT_EQ(list[list.size() - 3].number, 40u);
    EXPECT_EQ(list[4].x, 10);
    // 20.5 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(list[4].y, 20.5f);
    EXPECT_EQ(list[8].x, 5);
    EXPECT_EQ(list[8].y, 6);
    // The argument is the whole rest of the line, spaces included, so a path with a space needs no
    // quotes.
    EXPECT_EQ(list[9].text, "/tmp/a b.png");
    EXPECT_EQ(list[10].text, "Paragraph");
    EXPECT_EQ(list[11].text, "Don't Save");
    // The find counter is kept as text to be matched as it stands, while the hits and errors below
    // are read as numbers.
    EXPECT_EQ(list[15].text, "1 of 5");
    EXPECT_EQ(list[16].number, 12u);
    EXPECT_EQ(list[17].number, 3u);
    EXPECT_EQ(list[19].text, "was read again");
    EXPECT_EQ(list[21].text, "Check the token");
    // Both "input" lines give the kind InputWay, and this flag tells them apart: "x-server" sets
    // it, "router" at list[25] leaves it false.
    EXPECT_TRUE(list[22].x_server);
    // The sign survives, so a script can scroll in both directions.
    EXPECT_EQ(list[23].notches, -3);
    EXPECT_EQ(list[23].modifiers, Modifiers::ctrl() | Modifiers::command());
    EXPECT_EQ(list[24].text, "Replace All");
    EXPECT_FALSE(list[25].x_server);
    // A modifier's name standing alone is the key itself and sets no modifier bits.
    EXPECT_EQ(list[26].key, Key::Alt);
    EXPECT_EQ(list[26].modifiers, Modifiers::none());
    // The parser doesn't separate "term" from "Borrower"; whoever runs the step receives both
    // words in text.
    EXPECT_EQ(list[27].text, "term Borrower");
    EXPECT_EQ(list[28].text, "Borrower");
    EXPECT_EQ(list[29].text, "term Borrower");
    EXPECT_EQ(list[30].text, "a b.docx");
    EXPECT_EQ(list[31].text, "/tmp/done");
    EXPECT_EQ(list[32].text, "/tmp/step 1.docx");
    // The window's size travels in x and y, the same fields that hold a pointer position in a
    // click step.
    EXPECT_EQ(list[33].x, 1600);
    EXPECT_EQ(list[33].y, 9000);
    EXPECT_EQ(list[34].text, "unsaved changes");
    // A "wait pictures" line without a number leaves seconds at 0. An explicit 0 is refused in the
    // table further down, so 0 can stand for "none given".
    EXPECT_EQ(list[36].seconds, 0);
    EXPECT_EQ(list[37].seconds, 2.5);
    // The script's number is in thousandths of a second here: 100 becomes 0.1. Since 0.1 has no
    // exact binary form, the check allows a small difference.
    EXPECT_NEAR(list[39].seconds, 0.1, 1e-6);
    // Every wait is told after the window's own frames, but a file's, which nothing of the
    // window's wakes.
    for (auto const& step : list)
        EXPECT_EQ(step.quiet, is_condition_wait(step.kind) && step.kind != Kind::WaitFile) << int(step.kind);
    // The loop above takes its expected value from is_condition_wait, so it would still pass if
    // that function and the parser both left these two waits out. This line pins them directly.
    EXPECT_TRUE(list[36].quiet && list[38].quiet);
}

// A together line's items, in order.
TEST(InputScript, ReadsTheItemsOfATogetherStep)
{
    // The bar parts the items and the spaces around it belong to neither side: the first item's
    // text is "ab", without a trailing space, while the space inside "c d" stays.
    auto steps = parse_input_script("together text ab | key Ctrl+B | text c d\n");
    ASSERT_FALSE(steps.is_error());
    // The three items make one step of the script; they become three steps only when
    // together_items reads the text kept in it.
    ASSERT_EQ(steps.value().size(), 1u);
    EXPECT_EQ(steps.value()[0].kind, ScriptStep::Kind::Together);
    auto items = together_items(steps.value()[0].text);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0].kind, ScriptStep::Kind::Text);
    EXPECT_EQ((*items)[0].text, "ab");
    EXPECT_EQ((*items)[1].kind, ScriptStep::Kind::Key);
    EXPECT_EQ((*items)[1].key, Key::B);
    // This holds with either the ctrl or the command bit set, so it doesn't depend on how the two
    // are combined.
    EXPECT_TRUE((*items)[1].modifiers.has_ctrl_or_command());
    EXPECT_EQ((*items)[2].text, "c d");
    // A rapid line has the same items, a key coming twice among them.
    auto rapid = parse_input_script("rapid key Backspace | key Backspace | text x\n");
    ASSERT_FALSE(rapid.is_error());
    EXPECT_EQ(rapid.value()[0].kind, ScriptStep::Kind::Rapid);
    auto rapid_items = together_items(rapid.value()[0].text);
    ASSERT_TRUE(rapid_items);
    // The two Backspace items both stay: equal items are not merged, since pressing the key twice
    // differs from pressing it once.
    EXPECT_EQ(rapid_items->size(), 3u);
}

TEST(InputScript, NamesTheFirstLineThatDoesNotRead)
{
    struct Case {
        char const* script;
        char const* message;
    };
    Case const cases[] = {
        { "key Ctrl+Nothing", "line 1 of the input script does not read: key Ctrl+Nothing" },
        { "text ok\nkey Hyper+A", "line 2 of the input script does not read: key Hyper+A" },
        { "click 1", "line 1 of the input script does not read: click 1" },
        { "click 1 2 3", "line 1 of the input script does not read: click 1 2 3" },
        { "wait 30 frames", "line 1 of the input script does not read: wait 30 frames" },
        { "wait find", "line 1 of the input script does not read: wait find" },
        { "wait hits", "line 1 of the input script does not read: wait hits" },
        { "wait hits -1", "line 1 of the input script does not read: wait hits -1" },
        { "wait errors two", "line 1 of the input script does not read: wait errors two" },
        { "right-click 1", "line 1 of the input script does not read: right-click 1" },
        { "screenshot", "line 1 of the input script does not read: screenshot" },
        { "answer 1", "line 1 of the input script does not read: answer 1" },
        { "input keyboard", "line 1 of the input script does not read: input keyboard" },
        { "scroll 0", "line 1 of the input script does not read: scroll 0" },
        { "scroll 1.5", "line 1 of the input script does not read: scroll 1.5" },
        { "scroll 2 Shift", "line 1 of the input script does not read: scroll 2 Shift" },
        { "right-click-item", "line 1 of the input script does not read: right-click-item" },
        { "wait gone", "line 1 of the input script does not read: wait gone" },
        { "wait drawn", "line 1 of the input script does not read: wait drawn" },
        { "wait file", "line 1 of the input script does not read: wait file" },
        { "snapshot", "line 1 of the input script does not read: snapshot" },
        { "close now", "line 1 of the input script does not read: close now" },
        { "window-size 1600", "line 1 of the input script does not read: window-size 1600" },
        { "window-size 0 900", "line 1 of the input script does not read: window-size 0 900" },
        { "wait page-textures x", "line 1 of the input script does not read: wait page-textures x" },
        { "wait page-textures 30 0", "line 1 of the input script does not read: wait page-textures 30 0" },
        { "wait pictures soon", "line 1 of the input script does not read: wait pictures soon" },
        { "wait pictures 0", "line 1 of the input script does not read: wait pictures 0" },
        { "expect-answers", "line 1 of the input script does not read: expect-answers" },
        { "mark twice", "line 1 of the input script does not read: mark twice" },
        { "together", "line 1 of the input script does not read: together" },
        { "together text a | click 1 2", "line 1 of the input script does not read: together text a | click 1 2" },
        { "together key Ctrl+Nothing | text b", "line 1 of the input script does not read: together key Ctrl+Nothing | text b" },
        { "\n\n# fine\ndance", "line 4 of the input script does not read: dance" },
    };
    for (auto const& entry : cases) {
        auto steps = parse_input_script(entry.script);
        ASSERT_TRUE(steps.is_error()) << entry.script;
        // The whole chain is compared, so the message must carry the line unchanged and nothing
        // may be added before or after it.
        EXPECT_EQ(steps.error().chain(), entry.message);
    }
}
