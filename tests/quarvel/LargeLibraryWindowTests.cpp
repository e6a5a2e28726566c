// A .zip library of 100,000 small documents spread over 1,000 folders (about 100 MB), generated
// here: the window answers its menu and typed keys while the archive is listed and described,
// while the files are described the window draws no more often than once a frame interval, a
// subfolder closes and opens again by a click on its header, a document opens from its row,
// and the program's memory stays bounded.

#include "ProgramWindowFixture.h"

#include "docx/parts/ArchiveWriter.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// What a window may take to draw input while the library is listed and described: a guard
// against a hang, about ten times what it takes on a loaded machine.
constexpr char const* library_answer_guard_ms = "1000";

// The program's memory may not reach this (its VmHWM, in megabytes); the archive alone holds
// about 100 MB of it.
constexpr double library_peak_limit_megabytes = 600;

constexpr size_t library_entries = 100'000;
constexpr size_t library_per_folder = 100;

std::string large_zip_library()
{
    auto writer = quarvel::docx::ArchiveWriter::create();
    EXPECT_FALSE(writer.is_error());
    if (writer.is_error())
        return {};
    std::string const package = quarvel::test::small_package("Contract between the parties.");
    for (size_t i = 0; i < library_entries; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "matter-%04zu/contract-%06zu.docx", i / library_per_folder + 1, i + 1);
        EXPECT_FALSE(writer->add(name, package, quarvel::docx::ArchiveWriter::Compression::Stored).is_error()) << name;
    }
    auto bytes = writer->finish();
    EXPECT_FALSE(bytes.is_error());
    return bytes.is_error() ? std::string() : bytes.release_value();
}

}

class LargeLibraryWindow : public quarvel::test::ProgramWindow { };

TEST_F(LargeLibraryWindow, AHundredThousandEntriesAnswerAtOnceCloseByTheirHeaderAndStaySmall)
{
    auto const archive = home.path() / "matters.zip";
    quarvel::test::write_text(archive, large_zip_library());
    auto const shown = home.path() / "shown.png";
    auto const typed = home.path() / "typed.docx";
    auto const measured = home.path() / "measured";
    // The menu and a key while the archive is described; the first folder's header closes it,
    // its rows go and the next folder's come up into sight, and a second click brings them
    // back; then a document opened from its row takes a typed key.
    std::string const answers = std::string("expect-answers ") + library_answer_guard_ms + "\n";
    // While the loader describes the files, thousands of answers a second: the window draws
    // them no more often than once a frame interval (60 a second and a few), not a frame or
    // more an answer.
    std::string const described_frames = "expect-frames 130 2\n";
    std::string const script = "wait drawn folder matter-0001\n"
                               "wait drawn library contract-000001.docx\n"
        + described_frames
        + "click-item File\n"
                               "wait drawn Exit\n"
        + answers
        + "key Escape\n"
          "wait gone Exit\n"
        + answers
        + "click-item folder matter-0001\n"
          "wait gone library contract-000001.docx\n"
          "wait drawn library contract-000101.docx\n"
        + answers
        + "click-item folder matter-0001\n"
          "wait drawn library contract-000001.docx\n"
          "wait gone library contract-000101.docx\n"
        + answers
        + "wait library\n"
          "click-item File\n"
          "wait drawn Exit\n"
          "key Escape\n"
          "wait gone Exit\n"
          "click-item library contract-000002.docx\n"
          "wait focused contract-000002.docx\n"
          "click 800 300\n"
          "text Z\n"
        + answers
        + "wait laid-out\n"
          "snapshot "
        + typed.string()
        + "\n"
          "screenshot "
        + shown.string() + "\nwait file " + measured.string()
        + "\n"
          "close\n"
          "wait dialog\n"
          "click-item Don't Save\n";
    auto program = start({ archive.string() }, script);
    ASSERT_TRUE(program);
    std::optional<double> peak;
    if (quarvel::test::wait_for_file(shown, std::chrono::seconds(240)))
        peak = quarvel::test::high_water_megabytes(*program);
    quarvel::test::write_text(measured, "");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
    ASSERT_TRUE(peak);
    std::printf("peak %.0f MB\n", *peak);
    RecordProperty("peak_megabytes", std::to_string(*peak));
    EXPECT_LT(*peak, library_peak_limit_megabytes);
    // The typed key reached the document opened from the library.
    EXPECT_EQ(saved_text(typed), "Contract between the parties.Z|");
}
