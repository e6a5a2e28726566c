#include "ProgramWindowFixture.h"

#include "CursorFixture.h"
#include "OtherClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

// How many frames the window draws for what the user types: keys come from another client of
// the X server, paced as a fast typist's, while the program counts its frames on its own.
class FramesWindow : public quarvel::test::ProgramWindow { };

// Twenty keys typed into a document draw a frame each and a few more: a key's press and release
// are taken by one frame, the one that shows it, and what follows is only what changed on screen
// (the caret's blinks after the last key, the use of a defined term the keys spelled once the
// typing stopped, the status bar's word count), never frames that change nothing nor a series
// of polls while the uses and counts wait. Polling for them drew over 90. The keys come 150 ms
// apart, so that each is drawn before the next comes; the count runs five seconds from the
// moment the window is ready, and the keys take three of them. The term is defined in the other
// document: its use the keys spelled is then drawn by a frame the window draws by itself.
// Those frames draw only where they changed, the page's sheet painted again over the typed line
// only: the frame then drawn whole, every page painted anew, looks the same but for the caret's
// blink.
TEST_F(FramesWindow, TwentyTypedKeysDrawAFrameEachAndThenTheUseTheySpelled)
{
    auto const copy = home.path() / "typed.docx";
    auto const definitions = home.path() / "definitions.docx";
    ASSERT_FALSE(quarvel::cursor::test::make_document("<w:p><w:r><w:t>The keys come here.</w:t></w:r></w:p>").save(copy).is_error());
    ASSERT_FALSE(quarvel::cursor::test::make_document("<w:p><w:r><w:t>\"asdf\" means the middle keys.</w:t></w:r></w:p>").save(definitions).is_error());
    auto const ready = home.path() / "ready.png";
    auto const typed = home.path() / "typed";
    std::string const letters = "qwerty asdf zxcvbnm ";
    ASSERT_EQ(letters.size(), 20u);
    std::string const script = "wait laid-out\n"
                               // No use in the typed document yet.
                               "wait gone term asdf\n"
                               "expect-frames 1000 1\n"
                               "screenshot "
        + ready.string()
        + "\n"
          "expect-frames 30 5\n"
          "wait file "
        + typed.string()
        + "\n"
          // The keys sent before the signal are all taken while the window sleeps; the use they
          // spelled is found with no frame of the script's.
          "wait drawn term asdf\n"
          "screenshot "
        + shot("parts.png")
        + "\n"
          "screenshot-whole "
        + shot("whole.png")
        + "\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    auto program = start({ copy.string(), definitions.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(ready)) << "the window did not get ready";
    EXPECT_TRUE(quarvel::test::type_letters_from_other_client(display->name(), letters, std::chrono::milliseconds(150))) << "the keys could not be typed through the X server";
    quarvel::test::write_text(typed, "typed");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0) << "the window drew more than 30 frames for 20 keys, or not the use they spelled";
    std::string const saved = saved_text(copy);
    EXPECT_NE(saved.find(letters + "The keys come here."), std::string::npos) << "the typed keys are not in the saved document: " << saved;

    auto const parts = picture("parts.png");
    auto const whole = picture("whole.png");
    ASSERT_EQ(parts.width, whole.width);
    ASSERT_EQ(parts.height, whole.height);
    ASSERT_GT(parts.width, 0);
    // The typed line is on the page: ink in the screenshot.
    EXPECT_GT(quarvel::test::count_in(parts, { 0, 0, parts.width, parts.height }, quarvel::test::is_ink), 100);
    // Pixels that differ: at most the caret's (a bar of about two pixels by a line's height).
    int differing = 0;
    quarvel::test::Box box { parts.width, parts.height, 0, 0 };
    for (int y = 0; y < parts.height; ++y) {
        for (int x = 0; x < parts.width; ++x) {
            auto p = parts.pixel(x, y);
            auto q = whole.pixel(x, y);
            if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
                continue;
            ++differing;
            box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1) };
        }
    }
    EXPECT_TRUE(differing == 0 || (box.right - box.left <= 4 && box.bottom - box.top <= 40))
        << differing << " pixels differ between the frame drawn in parts and the one drawn whole, in " << box.left << "," << box.top << " to " << box.right << "," << box.bottom;
}
