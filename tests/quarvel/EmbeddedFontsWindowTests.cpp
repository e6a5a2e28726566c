// Documents that embed fonts as a hostile writer would, generated and opened in the real
// window: thousands of faces naming one large file, and more font bytes than a document may
// hold. The window opens them at once, says what it left out, and gives the memory back when
// the tab closes.
#include "ProgramWindowFixture.h"

#include "rendering/fonts/BuiltinFonts.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

class EmbeddedFontsWindow : public quarvel::test::ProgramWindow { };

namespace {

// A font file 32 MB long, as the hostile documents embed it.
constexpr size_t large_font_size = 32'000'000;

std::string_view liberation_sans()
{
    auto bytes = quarvel::rendering::builtin_font_data(quarvel::rendering::BuiltinFontFile::LiberationSansRegular);
    return { reinterpret_cast<char const*>(bytes.data()), bytes.size() };
}

// The resident size of a process in megabytes, from the kernel's account; 0 when it cannot be read.
double resident_megabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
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
    double const open = resident_megabytes(*program);
    quarvel::test::write_text(file("measured-open"), "");
    // The program's own account says its embedded fonts went; the kernel's says so too.
    ASSERT_TRUE(quarvel::test::wait_for_file(file("closed.docx")));
    double const closed = resident_megabytes(*program);
    quarvel::test::write_text(file("measured-closed"), "");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    RecordProperty("resident_open_mb", std::to_string(open));
    RecordProperty("resident_closed_mb", std::to_string(closed));
    // Two fonts of 32 MB were kept, not sixty; they went with the tab.
    EXPECT_GT(open, 64.0);
    EXPECT_LT(open, 800.0) << "the document holds more than its budget";
    EXPECT_GT(open - closed, 48.0) << "resident " << open << " MB with the document open, " << closed << " MB after its tab closed";
}
