#include "StorageTestSupport.h"

#include "platform/ChildProcess.h"
#include "platform/VirtualDisplay.h"

#include "platform/Process.h"
#include "platform/RgbaImage.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>

using quarvel::platform::Process;
using quarvel::platform::RgbaImage;
using quarvel::test::TemporaryDirectory;

using quarvel::test::find_in_path;
using quarvel::test::VirtualDisplay;
using quarvel::test::wait_for_exit;

namespace {

struct WindowRegion {
    int left;
    int top;
    int right;
    int bottom;
};

// Pixels in the region whose three channels are all at least `level`.
int bright_window_pixels(RgbaImage const& image, WindowRegion region, int level)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            auto pixel = image.pixel(x, y);
            if (pixel[0] >= level && pixel[1] >= level && pixel[2] >= level)
                ++count;
        }
    }
    return count;
}

// Pixels in the region whose channels differ: anything drawn there that is not grey.
int tinted_window_pixels(RgbaImage const& image, WindowRegion region)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            auto pixel = image.pixel(x, y);
            if (pixel[0] != pixel[1] || pixel[1] != pixel[2])
                ++count;
        }
    }
    return count;
}

void expect_fill(RgbaImage const& image, int x, int y, int grey, char const* what)
{
    auto pixel = image.pixel(x, y);
    EXPECT_EQ(pixel[0], grey) << what;
    EXPECT_EQ(pixel[1], grey) << what;
    EXPECT_EQ(pixel[2], grey) << what;
}

}

TEST(Window, FirstFramesShowTheMenuBarAndTheStartScreen)
{
    auto xvfb = find_in_path("Xvfb");
    if (!xvfb)
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it); the window test cannot run";
    std::string problem;
    auto display = VirtualDisplay::start(*xvfb, problem);
    ASSERT_TRUE(display) << "Xvfb did not start: " << problem;

    TemporaryDirectory home("quarvel-window");
    auto screenshot = home.path() / "first-frames.png";
    auto program = Process::spawn(QUARVEL_EXECUTABLE, {},
        quarvel::test::program_environment(display->name(), home.path(), { { "QUARVEL_SCREENSHOT", screenshot.string() } }));
    ASSERT_FALSE(program.is_error()) << program.error().chain();
    ASSERT_EQ(wait_for_exit(program.value()), 0) << "the program did not draw its first frames and end";
    ASSERT_TRUE(std::filesystem::exists(screenshot));

    auto bytes = quarvel::test::read_text(screenshot);
    auto image = RgbaImage::decode_png({ reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size() });
    ASSERT_FALSE(image.is_error()) << image.error().chain();
    ASSERT_EQ(image->width, 1280);
    ASSERT_EQ(image->height, 720);

    // The menu bar: its fill, the titles File to Help after the logo, and the window buttons.
    expect_fill(*image, 700, 5, 0x12, "menu bar fill");
    EXPECT_GT(bright_window_pixels(*image, { 10, 8, 38, 36 }, 150), 120) << "logo";
    EXPECT_GT(bright_window_pixels(*image, { 50, 10, 360, 34 }, 100), 120) << "menu titles";
    // The interface atlas holds coverage alone, read as white with that alpha: grey text on
    // grey stays grey.
    EXPECT_EQ(tinted_window_pixels(*image, { 50, 10, 360, 34 }), 0) << "menu titles in grey";
    EXPECT_EQ(bright_window_pixels(*image, { 400, 0, 1100, 43 }, 60), 0) << "the drag area is empty";
    EXPECT_GT(bright_window_pixels(*image, { 1240, 8, 1275, 36 }, 100), 25) << "close button";
    // The tool tab strip and the library panel beside it.
    expect_fill(*image, 21, 400, 0x15, "tool strip fill");
    expect_fill(*image, 200, 400, 0x12, "tool panel fill");
    // The assistant panel on the right, with its title.
    expect_fill(*image, 1100, 400, 0x12, "assistant panel fill");
    // The start screen: the logo in the middle of the document area (between the library and
    // the assistant), the four lines below it.
    int middle = (362 + 960) / 2;
    EXPECT_GT(bright_window_pixels(*image, { middle - 90, 246, middle + 90, 426 }, 150), 5000) << "start screen logo";
    EXPECT_GT(bright_window_pixels(*image, { middle - 120, 436, middle + 120, 540 }, 100), 400) << "start screen lines";
    EXPECT_EQ(bright_window_pixels(*image, { 380, 600, 950, 715 }, 60), 0) << "nothing below the lines";

    // Closing the window was an orderly exit.
    auto settings = quarvel::test::read_text(home.path() / "data" / "com.Quarvel-Zivoz.quarvel" / "data.json");
    EXPECT_NE(settings.find("\"clean_exit\":true"), std::string::npos) << settings;
    // The desktop now starts the program for "quarvel://" links.
    EXPECT_TRUE(std::filesystem::exists(home.path() / "data" / "applications" / "com.Quarvel-Zivoz.quarvel.desktop"));
}

TEST(Window, WithoutADisplayTheProgramSaysWhyAndEndsWithStatusOne)
{
    TemporaryDirectory home("quarvel-no-display");
    auto errors = home.path() / "stderr";
    auto program = Process::spawn("/bin/sh", { "-c", "exec \"$0\" 2>\"$1\"", QUARVEL_EXECUTABLE, errors.string() },
        {
            { "DISPLAY", "" },
            { "HOME", home.string() },
            { "XDG_DATA_HOME", (home.path() / "data").string() },
            { "QUARVEL_SKIP_DELEGATION", "" },
        });
    ASSERT_FALSE(program.is_error()) << program.error().chain();
    EXPECT_EQ(wait_for_exit(program.value()), 1);
    auto text = quarvel::test::read_text(errors);
    EXPECT_TRUE(text.starts_with("Error: Error starting Quarvel: ")) << text;
    EXPECT_TRUE(text.ends_with("\n")) << text;
}
