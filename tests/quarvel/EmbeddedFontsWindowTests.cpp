// Documents that embed fonts as a hostile writer would, generated and opened in the real
// window: thousands of faces naming one large file, and more font bytes than a document may
// hold. The window opens them at once, says what it left out, and gives the memory back when
// the tab closes.
#include "ProgramWindowFixture.h"

#include "rendering/fonts/BuiltinFonts.h"
#include "stdx/Utf8.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <unistd.h>

class EmbeddedFontsWindow : public quarvel::test::ProgramWindow { };

namespace {

// A font file 32 MB long, as the hostile documents embed it.
constexpr size_t large_font_size = 32'000'000;

std::string_view liberation_sans()
{
    auto bytes = quarvel::rendering::builtin_font_data(quarvel::rendering::BuiltinFontFile::LiberationSansRegular);
    return { reinterpret_cast<char const*>(bytes.data()), bytes.size() };
}
}

// 2,004 face references (501 font entries of four faces) to one 32 MB font file, in a
// document of a few hundred kilobytes: it opens as a small document does, the one file held
// once, with its text on the page.
TEST_F(EmbeddedFontsWindow, ThousandsOfFacesNamingOneLargeFileOpenAtOnce)
{
    auto const calm = home.path() / "calm.docx";
    quarvel::test::write_text(calm, quarvel::test::small_package("Calm."));
    auto const fonts = home.path() / "faces.docx";
    std::string const package = quarvel::test::embedded_fonts_package(liberation_sans(), large_font_size, 1, 2004);
    EXPECT_LT(package.size(), 1u << 20);
    quarvel::test::write_text(fonts, package);

    auto timed = [&](std::filesystem::path const& document, std::string const& script) {
        auto const started = std::chrono::steady_clock::now();
        EXPECT_EQ(run(document.string(), script), 0) << document;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    double const calm_seconds = timed(calm, "wait laid-out\nclose\n");
    double const fonts_seconds = timed(fonts, "wait laid-out\nwait embedded-fonts 40\nscreenshot " + shot("faces.png") + "\nclose\n");
    RecordProperty("calm_seconds", std::to_string(calm_seconds));
    RecordProperty("faces_seconds", std::to_string(fonts_seconds));
    EXPECT_LT(fonts_seconds - calm_seconds, 60.0) << "the small document took " << calm_seconds << " s, the one of 2,004 faces " << fonts_seconds << " s";
    auto shown = picture("faces.png");
    ASSERT_FALSE(shown.is_empty());
    EXPECT_GT(quarvel::test::count_in(shown, { 380, 80, shown.width, shown.height - 30 }, quarvel::test::is_ink), 200) << "no text on the page";
}

// 60 distinct fonts of 32 MB: the document keeps what fits its budget of 64 MB, says in the
// status bar that it left the rest out, and gives the memory of its fonts back once its tab
// closes.
TEST_F(EmbeddedFontsWindow, FontsPastTheBudgetAreToldOfAndGoWithTheirTab)
{
    auto const calm = home.path() / "calm.docx";
    quarvel::test::write_text(calm, quarvel::test::small_package("Calm."));
    auto const fonts = home.path() / "sixty.docx";
    quarvel::test::write_text(fonts, quarvel::test::embedded_fonts_package(liberation_sans(), large_font_size, 60, 240));
    auto file = [&](char const* name) { return home.path() / name; };

    std::string const script = "wait laid-out\n"
                               "wait status Some fonts embedded in this document were not loaded\n"
                               "snapshot " + file("open.docx").string() + "\n"
                               "wait file " + file("measured-open").string() + "\n"
                               "key Ctrl+F4\n"
                               "wait focused calm.docx\n"
                               "wait embedded-fonts 0\n"
                               "snapshot " + file("closed.docx").string() + "\n"
                               "wait file " + file("measured-closed").string() + "\n"
                               "close\n";
    auto program = start({ fonts.string(), calm.string() }, script);
    ASSERT_TRUE(program);
    ASSERT_TRUE(quarvel::test::wait_for_file(file("open.docx")));
    double const open = quarvel::test::resident_megabytes(*program).value_or(0);
    quarvel::test::write_text(file("measured-open"), "");
    // The program's own account says its embedded fonts went; the kernel's says so too.
    ASSERT_TRUE(quarvel::test::wait_for_file(file("closed.docx")));
    double const closed = quarvel::test::resident_megabytes(*program).value_or(0);
    quarvel::test::write_text(file("measured-closed"), "");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    RecordProperty("resident_open_mb", std::to_string(open));
    RecordProperty("resident_closed_mb", std::to_string(closed));
    // Two fonts of 32 MB were kept, not sixty; they went with the tab.
    EXPECT_GT(open, 64.0);
    EXPECT_LT(open, 800.0) << "the document holds more than its budget";
    EXPECT_GT(open - closed, 48.0) << "resident " << open << " MB with the document open, " << closed << " MB after its tab closed";
}

// An embedded font whose em is set far from the size its outlines are drawn for (16 units, its
// outlines drawn for 2,048: every glyph 128 times too large), at the edges of what fonts may set
// (1 and 16,384): the text shows (as boxes where a glyph cannot be drawn), the window then draws
// nothing while nothing happens (no layout starting over each frame), answers a typed key, and
// its memory stays small.
TEST_F(EmbeddedFontsWindow, AFontWhoseEmIsSetFarFromItsOutlinesSettlesAndAnswers)
{
    for (uint16_t const units : { uint16_t(16), uint16_t(1), uint16_t(16384) }) {
        SCOPED_TRACE("units per em " + std::to_string(units));
        std::string const font = quarvel::test::with_units_per_em(liberation_sans(), units);
        auto const document = home.path() / "em.docx";
        // Latin letters, digits and marks of the font: far too many glyphs of that size for
        // any atlas.
        std::string characters;
        for (char32_t c = 0x21; c < 0x180; ++c) {
            if ((c > 0x7e && c < 0xa1) || c == '&' || c == '<' || c == '>')
                continue;
            quarvel::stdx::append_utf8(characters, c);
        }
        quarvel::test::write_text(document, quarvel::test::embedded_fonts_package(font, font.size(), 1, 4, characters));
        auto const shown = home.path() / "em.png";
        auto const measured = home.path() / "measured";
        std::filesystem::remove(shown);
        std::filesystem::remove(measured);
        auto const settled = home.path() / "settled.docx";
        auto const rested = home.path() / "rested.docx";
        std::filesystem::remove(settled);
        std::filesystem::remove(rested);
        // The window sleeps through `expect-frames` unless it has work.
        std::string const script = "wait laid-out\n"
                                   "expect-frames 1000 3\n"
                                   "snapshot " + settled.string() + "\n"
                                   "expect-frames 1000 4\n"
                                   "snapshot " + rested.string() + "\n"
                                   "text Z\n"
                                   "expect-answers 10000\n"
                                   "wait laid-out\n"
                                   "key Ctrl+S\n"
                                   "wait laid-out\n"
                                   "screenshot "
            + shown.string() + "\nwait file " + measured.string() + "\nclose\n";
        auto program = start({ document.string() }, script);
        ASSERT_TRUE(program);
        // Nothing happens for 4 s once the page has settled: the program does next to no work
        // (a calm document takes a quarter of a second of them, a layout started over each frame
        // all of them on several threads).
        if (quarvel::test::wait_for_file(settled, std::chrono::seconds(120))) {
            double const before = quarvel::test::processor_seconds(*program).value_or(0);
            if (quarvel::test::wait_for_file(rested, std::chrono::seconds(120))) {
                double const worked = quarvel::test::processor_seconds(*program).value_or(0) - before;
                EXPECT_LT(worked, 2.0) << "the program worked " << worked << " s of processor time in 4 s with nothing happening";
            }
        } else {
            ADD_FAILURE() << "the page did not settle";
        }
        std::optional<double> peak;
        if (quarvel::test::wait_for_file(shown, std::chrono::seconds(120)))
            peak = quarvel::test::high_water_megabytes(*program);
        quarvel::test::write_text(measured, "");
        EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
        ASSERT_TRUE(peak);
        EXPECT_LT(*peak, 600.0);
        EXPECT_TRUE(saved_text(document).starts_with("Z" + characters)) << saved_text(document);
        auto picture_shown = picture("em.png");
        ASSERT_FALSE(picture_shown.is_empty());
        EXPECT_GT(quarvel::test::count_in(picture_shown, { 380, 80, picture_shown.width, picture_shown.height - 30 }, quarvel::test::is_ink), 100) << "nothing on the page";
    }
}
