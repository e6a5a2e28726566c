#include "ProgramWindowFixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

// How many frames the window draws for what the user types: keys come from another client of
// the X server, paced as a fast typist's, while the program counts its frames on its own.
class FramesWindow : public quarvel::test::ProgramWindow {
protected:
    // Types `letters` (lower-case letters, each pressed and let go) through the X server, one
    // every `spacing`; false when the display cannot take it.
    bool type_letters(std::string const& letters, std::chrono::milliseconds spacing)
    {
        Display* connection = XOpenDisplay(display->name().c_str());
        if (!connection)
            return false;
        int event_base = 0;
        int error_base = 0;
        int major = 0;
        int minor = 0;
        bool typed = XTestQueryExtension(connection, &event_base, &error_base, &major, &minor);
        for (size_t i = 0; typed && i < letters.size(); ++i) {
            char const name[2] = { letters[i], 0 };
            KeyCode const code = XKeysymToKeycode(connection, XStringToKeysym(name));
            typed = code != 0;
            XTestFakeKeyEvent(connection, code, True, CurrentTime);
            XTestFakeKeyEvent(connection, code, False, CurrentTime);
            XSync(connection, False);
            std::this_thread::sleep_for(spacing);
        }
        XCloseDisplay(connection);
        return typed;
    }
};

// Twenty keys typed into a document draw under 90 frames: a key's press and release are taken
// by one frame, and what follows is only what the edit still changes (the status bar's counts of
// the new layout, the defined terms' marks), never frames that change nothing. Every wake-up
// bringing two frames more drew over a hundred. The keys come 150 ms apart, so that each is
// drawn before the next comes; the count runs five seconds from the moment the window is ready,
// the keys take three of them, and the caret's blinks after the last key add a few frames.
TEST_F(FramesWindow, TwentyTypedKeysDrawOnlyTheFramesTheyChange)
{
    auto const copy = own_copy("docx/mammoth/single-paragraph.docx");
    auto const ready = home.path() / "ready.png";
    auto const typed = home.path() / "typed";
    std::string const letters = "qwertyuiopasdfghjklz";
    std::string const script = "wait laid-out\n"
                               "expect-frames 1000 1\n"
                               "screenshot "
        + ready.string()
        + "\n"
          "expect-frames 89 5\n"
          "wait file "
        + typed.string()
        + "\n"
          // The keys sent before the signal are all taken while the window sleeps.
          "expect-frames 1000 1\n"
          "key Ctrl+S\n"
          "wait laid-out\n"
          "close\n";
    auto program = start({ copy.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(ready)) << "the window did not get ready";
    EXPECT_TRUE(type_letters(letters, std::chrono::milliseconds(150))) << "the keys could not be typed through the X server";
    quarvel::test::write_text(typed, "typed");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0) << "the window drew 90 frames or more for 20 keys";
    std::string const saved = saved_text(copy);
    EXPECT_NE(saved.find(letters), std::string::npos) << "the typed keys are not in the saved document: " << saved;
}
