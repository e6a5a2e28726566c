// A .zip library of 100,000 small documents spread over 1,000 folders (about 100 MB), generated
// here: the window answers its menu and typed keys while the archive is listed and described,
// while the files are described the window draws no more often than once a frame interval, a
// subfolder closes and opens again by a click on its header, a document opens from its row,
// and the program's memory stays bounded. The same for a million entries in one folder.

#include "ProgramWindowFixture.h"

#include "docx/parts/ArchiveWriter.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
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

constexpr size_t one_folder_entries = 1'000'000;
// A million entries may not take the program past this (its VmHWM, in megabytes): the archive
// holds 150 MB of it and its table of entries 60 MB; the program itself, the library's record
// of each file and the allocator's arenas the rest (about 475 MB in all on a loaded machine).
constexpr double million_peak_limit_megabytes = 600;

uint32_t entry_crc(std::string_view data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

void put_le(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A million stored entries in the folder "matters" (about 150 MB), written byte by byte: the
// first a small document, the others 16 bytes that are no document. More than 65,535 entries
// take the ZIP64 end records.
std::string million_entry_zip()
{
    std::string const document = quarvel::test::small_package("Contract between the parties.");
    std::string const filler = "not a document..";
    auto const filler_crc = entry_crc(filler);
    auto const document_crc = entry_crc(document);
    std::string out;
    std::string central;
    out.reserve(one_folder_entries * 80 + document.size());
    central.reserve(one_folder_entries * 76);
    for (size_t i = 0; i < one_folder_entries; ++i) {
        char name[64];
        int const length = std::snprintf(name, sizeof name, "matters/contract-%07zu.docx", i + 1);
        std::string const& data = i == 0 ? document : filler;
        uint32_t const crc = i == 0 ? document_crc : filler_crc;
        uint64_t const offset = out.size();
        put_le(out, 0x04034b50, 4);
        put_le(out, 10, 2);
        put_le(out, 0, 4); // flags, method
        put_le(out, 0x21 << 16, 4); // time, date
        put_le(out, crc, 4);
        put_le(out, data.size(), 4);
        put_le(out, data.size(), 4);
        put_le(out, static_cast<uint64_t>(length), 2);
        put_le(out, 0, 2);
        out.append(name, static_cast<size_t>(length));
        out += data;

        put_le(central, 0x02014b50, 4);
        put_le(central, (3 << 8) | 20, 2);
        put_le(central, 10, 2);
        put_le(central, 0, 4);
        put_le(central, 0x21 << 16, 4);
        put_le(central, crc, 4);
        put_le(central, data.size(), 4);
        put_le(central, data.size(), 4);
        put_le(central, static_cast<uint64_t>(length), 2);
        put_le(central, 0, 8); // extra, comment, disk, internal attributes
        put_le(central, uint64_t(0100644) << 16, 4);
        put_le(central, offset, 4);
        central.append(name, static_cast<size_t>(length));
    }
    uint64_t const directory = out.size();
    out += central;
    uint64_t const record = out.size();
    put_le(out, 0x06064b50, 4);
    put_le(out, 44, 8);
    put_le(out, (3 << 8) | 45, 2);
    put_le(out, 45, 2);
    put_le(out, 0, 8); // disks
    put_le(out, one_folder_entries, 8);
    put_le(out, one_folder_entries, 8);
    put_le(out, central.size(), 8);
    put_le(out, directory, 8);
    put_le(out, 0x07064b50, 4);
    put_le(out, 0, 4);
    put_le(out, record, 8);
    put_le(out, 1, 4);
    put_le(out, 0x06054b50, 4);
    put_le(out, 0, 4);
    put_le(out, 0xFFFF, 2);
    put_le(out, 0xFFFF, 2);
    put_le(out, 0xFFFFFFFFu, 4);
    put_le(out, 0xFFFFFFFFu, 4);
    put_le(out, 0, 2);
    return out;
}

}

class LargeLibraryWindow : public quarvel::test::ProgramWindow {
protected:
    std::filesystem::path shown() const { return home.path() / "shown.png"; }
    std::filesystem::path typed() const { return home.path() / "typed.docx"; }
    std::filesystem::path measured() const { return home.path() / "measured"; }

    // The end of a script: opens `name` from its row, types a key into it, keeps and shows
    // the document, then closes without saving once the peak is taken.
    std::string open_type_and_close(std::string const& name, std::string const& answers) const
    {
        return "click-item library " + name + "\n"
            + "wait focused " + name + "\n"
            + "click 800 300\n"
              "text Z\n"
            + answers
            + "wait laid-out\n"
              "snapshot "
            + typed().string() + "\n"
            + "screenshot " + shown().string() + "\nwait file " + measured().string() + "\n"
            + "close\n"
              "wait dialog\n"
              "click-item Don't Save\n";
    }

    // Runs the program on `archive` through `script`: its peak once the document is shown
    // stays under `limit_megabytes`, and the typed key reached the document.
    void expect_small_with_the_key(std::filesystem::path const& archive, std::string const& script, double limit_megabytes)
    {
        auto program = start({ archive.string() }, script);
        ASSERT_TRUE(program);
        std::optional<double> peak;
        if (quarvel::test::wait_for_file(shown(), std::chrono::seconds(240)))
            peak = quarvel::test::high_water_megabytes(*program);
        quarvel::test::write_text(measured(), "");
        EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(120)), 0);
        ASSERT_TRUE(peak);
        std::printf("peak %.0f MB\n", *peak);
        RecordProperty("peak_megabytes", std::to_string(*peak));
        EXPECT_LT(*peak, limit_megabytes);
        EXPECT_EQ(saved_text(typed()), "Contract between the parties.Z|");
    }
};

TEST_F(LargeLibraryWindow, AHundredThousandEntriesAnswerAtOnceCloseByTheirHeaderAndStaySmall)
{
    auto const archive = home.path() / "matters.zip";
    quarvel::test::write_text(archive, large_zip_library());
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
        + open_type_and_close("contract-000002.docx", answers);
    // The typed key reached the document opened from the library.
    expect_small_with_the_key(archive, script, library_peak_limit_megabytes);
}

// A million entries in one folder: the menu and keys answer while the archive is listed and its
// files described, the first document opens from its row and takes a key, and the program
// stays under the same bound.
TEST_F(LargeLibraryWindow, AMillionEntriesInOneFolderAnswerAndStaySmall)
{
    auto const archive = home.path() / "matters.zip";
    quarvel::test::write_text(archive, million_entry_zip());
    std::string const answers = std::string("expect-answers ") + library_answer_guard_ms + "\n";
    std::string const script = "wait drawn folder matters\n"
                               "wait drawn library contract-0000001.docx\n"
                               "click-item File\n"
                               "wait drawn Exit\n"
        + answers
        + "key Escape\n"
          "wait gone Exit\n"
        + answers
        + "wait library\n"
          "click-item File\n"
          "wait drawn Exit\n"
          "key Escape\n"
          "wait gone Exit\n"
        + answers
        + open_type_and_close("contract-0000001.docx", answers);
    // The typed key reached the document opened from the library.
    expect_small_with_the_key(archive, script, million_peak_limit_megabytes);
}
