// Animations on screen, generated as a hostile writer makes them: forty GIFs or WebPs of 128
// pixels with a thousand frames each, and a thousand animations of one frame. The window answers
// a typed key while they decode, all pictures together stay within their memory budget, showing
// them keeps the window from drawing more often than the frames turn, and once the tab closes
// their memory goes back to the system.
#include "ProgramWindowFixture.h"

#include "support/AnimatedPictures.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

// The program's memory may not reach this (its VmHWM, in megabytes).
constexpr double animations_peak_limit_megabytes = 600;
}

class AnimationsWindow : public quarvel::test::ProgramWindow { };

// Each document opens and shows its animations while the window answers a key typed at once;
// the memory stays under the limit, the window draws no more often than an animation turns
// (every 100 ms), and once the tab is closed the memory the pictures held goes back.
TEST_F(AnimationsWindow, ManyAnimationsStayWithinTheBudgetAndGoWithTheirTab)
{
    using quarvel::test::PackagePicture;
    struct Case {
        char const* name;
        std::function<std::vector<PackagePicture>()> pictures;
        // Its pictures turn to another frame.
        bool animated { true };
    };
    // A picture 1.1 inches across, five to a row, thirty of them on screen at once, each
    // decoded at 128 pixels: 64 MB a thousand frames.
    constexpr uint64_t inch = 914400 * 11 / 10;
    auto many = [](size_t count, char const* kind, std::string const& bytes) {
        std::vector<PackagePicture> pictures;
        for (size_t i = 0; i < count; ++i)
            pictures.push_back({ "media/moving" + std::to_string(i) + "." + kind, bytes, inch, inch });
        return pictures;
    };
    Case const cases[] = {
        { "40 GIFs of 1,000 frames", [&] { return many(40, "gif", quarvel::test::gif_of_many_frames(1000, 128)); } },
        { "40 WebPs of 1,000 frames", [&] { return many(40, "webp", quarvel::test::webp_of_many_frames(1000, 128)); } },
        { "1,000 GIFs of one frame", [&] {
             auto pictures = many(1000, "gif", quarvel::test::gif_of_many_frames(1, 128));
             for (auto& picture : pictures)
                 picture.cx = picture.cy = inch / 4;
             return pictures;
         },
            false },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        auto const document = home.path() / "moving.docx";
        std::string const package = quarvel::test::pictures_package("Moving seals.", test_case.pictures(), 5);
        EXPECT_LT(package.size(), size_t(2) << 20);
        quarvel::test::write_text(document, package);
        auto const shown = home.path() / "shown.png";
        auto const measured = home.path() / "measured";
        auto const closed = home.path() / "closed";
        auto const after = home.path() / "after";
        for (auto const& path : { shown, measured, closed, after })
            std::filesystem::remove(path);
        // A key typed once the pages are laid out and another while the pictures decode, each
        // drawn within a second; then, all decoded, the window draws in three seconds at most
        // the frames the animations turn together (ten a second), the caret's blinks and a
        // few more (their own clocks apart, forty animations turn several hundred times);
        // the tab closed, the program waits.
        std::string const script = "wait laid-out\n"
                                   "key End\n"
                                   "expect-answers 1000\n"
                                   "key Home\n"
                                   "wait pictures\n"
                                   "expect-answers 1000\n"
            + std::string(test_case.animated ? "wait picture-frame\n" : "")
            + "screenshot " + shown.string() + "\nexpect-frames 50 3\nwait file " + measured.string() + "\nkey Ctrl+F4\nwait gone tab moving.docx\nscreenshot " + closed.string() + "\nwait file "
            + after.string() + "\nclose\n";
        auto program = start({ document.string() }, script);
        ASSERT_TRUE(program);
        ASSERT_TRUE(quarvel::test::wait_for_file(shown, std::chrono::seconds(120)));
        auto const peak = quarvel::test::high_water_megabytes(*program);
        // The processor time the program spends while the animations show (the script counts
        // frames meanwhile, drawing none of its own).
        auto const before = quarvel::test::processor_seconds(*program);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        auto const spent = quarvel::test::processor_seconds(*program);
        quarvel::test::write_text(measured, "");
        ASSERT_TRUE(quarvel::test::wait_for_file(closed, std::chrono::seconds(60)));
        auto const open_resident = quarvel::test::resident_megabytes(*program);
        // The resident size once the tab closed: what the pictures held goes back within a
        // few seconds (looked at until 30 s have passed).
        std::optional<double> closed_resident;
        for (int i = 0; i < 60; ++i) {
            closed_resident = quarvel::test::resident_megabytes(*program);
            if (!closed_resident || *closed_resident < 300)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        quarvel::test::write_text(after, "");
        EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(60)), 0);
        ASSERT_TRUE(peak && before && spent && closed_resident);
        RecordProperty(std::string("peak_megabytes ") + test_case.name, std::to_string(*peak));
        RecordProperty(std::string("cores_showing ") + test_case.name, std::to_string((*spent - *before) / 2));
        RecordProperty(std::string("resident_after_close_megabytes ") + test_case.name, std::to_string(*closed_resident));
        std::fprintf(stderr, "%s: peak %.0f MB, %.2f cores while showing, %.0f MB at the close, %.0f MB after it\n", test_case.name, *peak, (*spent - *before) / 2,
            open_resident.value_or(0), *closed_resident);
        EXPECT_LT(*peak, animations_peak_limit_megabytes);
        EXPECT_LT(*closed_resident, 300) << "the closed tab's pictures were not given back";
    }
}
