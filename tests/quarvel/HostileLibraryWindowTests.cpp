// Hostile .zip libraries and packages through the whole program: an entry 32,000 folders
// deep, a bomb that holds 2.1 GB, a package holding a part twice; and the paths the settings
// file keeps of documents given by relative paths.

#include "ProgramWindowFixture.h"

#include "docx/parts/ZipBytes.h"
#include "support/HostileArchives.h"
#include "support/HostileFiles.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace quarvel::test {

namespace {

using docx::test::ZipBytes;

}

class HostileLibraryWindow : public ProgramWindow {
protected:
    // Runs the program on the archive, which it opens as the library, with the script; then
    // reads the program's peak memory while it waits, and lets it close. The exit status goes
    // to `status`.
    std::optional<double> peak_after(std::string const& archive_name, std::string const& bytes, std::string const& script, int& status)
    {
        auto const archive = home.path() / archive_name;
        write_text(archive, bytes);
        auto const shown = home.path() / "shown.png";
        auto const measured = home.path() / "measured";
        std::filesystem::remove(shown);
        std::filesystem::remove(measured);
        auto program = start({ archive.string() }, script + "screenshot " + shown.string() + "\nwait file " + measured.string() + "\nclose\n");
        if (!program) {
            status = -1;
            return std::nullopt;
        }
        std::optional<double> peak;
        if (wait_for_file(shown, std::chrono::seconds(120)))
            peak = high_water_megabytes(*program);
        write_text(measured, "");
        status = wait_for_exit(*program, std::chrono::seconds(120));
        return peak;
    }

    // What the program takes of its own: a small archive of two documents listed the same way.
    double own_peak()
    {
        int status = -1;
        auto peak = peak_after("small.zip",
            ZipBytes::build({ ZipBytes::stored("Contracts/lease.docx", small_package("Lease")), ZipBytes::stored("Contracts/a/b/c/memo.docx", small_package("Memo")) }),
            "wait library\n", status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(peak);
        return peak.value_or(0);
    }
};

// A 130 KB archive whose one entry lies 32,000 folders deep (beside a plain document) opens as
// the library at once: the entry is listed at the root, refused, and says why when clicked; the
// window answers input throughout, then sleeps; the program's memory stays within 300 MB of its
// own.
TEST_F(HostileLibraryWindow, AnEntry32000FoldersDeepIsListedRefusedInBoundedMemory)
{
    double const own = own_peak();
    std::string const deep = ZipBytes::build({ ZipBytes::stored(deep_entry_name(32000, "deep.docx"), small_package("Deep")), ZipBytes::stored("lease.docx", small_package("Lease")) });
    EXPECT_LT(deep.size(), 140u << 10);
    int status = -1;
    auto peak = peak_after("deep.zip", deep,
        "wait library\n"
        "wait errors 1\n"
        "click-item library deep.docx\n"
        "wait errors 2\n"
        "wait status the library reads, so it is not opened: \"deep.docx\" (32000 > 256)\n"
        "click-item library lease.docx\n"
        "wait focused lease.docx\n"
        "expect-frames 1000 2\n"
        "expect-frames 3 1\n",
        status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(peak);
    std::printf("peak %.0f MB, the program's own %.0f MB\n", *peak, own);
    EXPECT_LT(*peak, own + 300) << "the program's own peak: " << own << " MB";
}

// A bomb of ten entries that inflate to 210 MB each, 2.1 GB from about 6 MB, is listed from its
// central directory; the loader then inflates each alone, to describe it, and lets it go: the
// program stays within 300 MB of its own, and says what the entries are not.
TEST_F(HostileLibraryWindow, AZipBombIsListedWithoutInflatingAndDescribedOneEntryAtATime)
{
    double const own = own_peak();
    int status = -1;
    auto peak = peak_after("bomb.zip", zip_bomb(10, 210ull << 20),
        "wait library\n"
        "wait errors 10\n"
        "wait status doesn't start with ZIP magic bytes\n",
        status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(peak);
    std::printf("peak %.0f MB, the program's own %.0f MB\n", *peak, own);
    EXPECT_LT(*peak, own + 300) << "the program's own peak: " << own << " MB";
}

// A package holding a part twice reads differently in other word processors (they take the
// second): opening it says so, naming the part, whichever part it is.
TEST_F(HostileLibraryWindow, APackageHoldingAPartTwiceIsRefusedNamingThePart)
{
    for (std::string const part : { "word/document.xml", "word/styles.xml", "word/header1.xml", "word/media/image1.png" }) {
        SCOPED_TRACE(part);
        auto const document = home.path() / "twice.docx";
        write_text(document, package_with_part_twice(part));
        EXPECT_EQ(run(document.string(),
                      "wait status Couldn't parse document\n"
                      "wait status the package holds more than one entry named \""
                          + part + "\": other programs would read another of them, so it is not opened\n"
                                   "close\n"),
            0);
    }
}

// A document given by a relative path is stored in the settings file by its absolute path, in
// the recent documents and the panes; relative paths an earlier version stored are read as
// naming files from the folder the program starts in.
TEST_F(HostileLibraryWindow, RelativePathsAreStoredAbsolute)
{
    auto const settings = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
    {
        platform::MemoryCredentialStore credentials;
        app::SettingsFile file(settings.string(), credentials);
        auto storage = file.read();
        storage.files = { "old.docx", "/srv/absolute.docx" };
        storage.folders = { "./matters" };
        file.write(storage);
    }
    std::filesystem::copy_file(shared_corpus_file("docx/mammoth/single-paragraph.docx"), home.path() / "contract.docx");
    auto const started_in = std::filesystem::current_path();
    std::filesystem::current_path(home.path());
    int const status = run("contract.docx", "wait focused contract.docx\nclose\n");
    std::filesystem::current_path(started_in);
    ASSERT_EQ(status, 0);

    auto const stored = nlohmann::json::parse(read_text(settings / "data.json"));
    std::string const contract = (home.path() / "contract.docx").string();
    EXPECT_EQ(stored["files"], (nlohmann::json { contract, (home.path() / "old.docx").string(), "/srv/absolute.docx" }));
    EXPECT_EQ(stored["panels"], (nlohmann::json { { contract } }));
    EXPECT_EQ(stored["folders"], (nlohmann::json { (home.path() / "matters").string() }));
}

}
