/*
 * Checks the updater at two levels. The archive check is called directly on built ZIP bytes, for
 * entry names, file types and size caps. The whole updater is then run as a child process on a
 * small installation: its exit status, the directories left behind and the line written by
 * whichever program it started show whether the swap was made or refused. Archives for those runs
 * are signed with the test key, except where a wrong signature is the point.
 */
#include "UpdateFixture.h"
#include "platform/ChildProcess.h"
#include "platform/Process.h"
#include "platform/TestSigner.h"
#include "quarvel/updater/Updater.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quarvel::updater {

using quarvel::test::make_zip;
using quarvel::test::ZipEntry;

TEST(Updater, OnlyArchivesOfPlainRelativeFilesPass)
{
    struct Case {
        char const* what;
        std::vector<ZipEntry> entries;
        bool accepted;
    };
    // Apart from the two cases about a missing program, each refused archive also holds a valid
    // "quarvel" at its top, so the refusal can come from the other entry alone. The type is in the
    // high bits of the mode: 0120777 is a symbolic link and 010644 a named pipe.
    std::vector<Case> const cases = {
        { "program, tools and a folder", { { "quarvel", "new", 0100755 }, { "updater", "u", 0100755 }, { "share/", "", 040755 }, { "share/fonts/a.ttf", "f" } }, true },
        { "no program", { { "updater", "u", 0100755 } }, false },
        { "program only below a folder", { { "bin/quarvel", "new", 0100755 } }, false },
        { "parent component", { { "quarvel", "new", 0100755 }, { "../escape", "x" } }, false },
        { "parent component inside", { { "quarvel", "new", 0100755 }, { "share/../../escape", "x" } }, false },
        { "absolute path", { { "quarvel", "new", 0100755 }, { "/tmp/escape", "x" } }, false },
        { "dot component", { { "quarvel", "new", 0100755 }, { "./x", "x" } }, false },
        { "empty component", { { "quarvel", "new", 0100755 }, { "a//b", "x" } }, false },
        { "backslash", { { "quarvel", "new", 0100755 }, { "a\\..\\..\\b", "x" } }, false },
        { "symbolic link", { { "quarvel", "new", 0100755 }, { "lib", "/etc", 0120777 } }, false },
        { "named pipe", { { "quarvel", "new", 0100755 }, { "pipe", "", 010644 } }, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(!check_archive(make_zip(c.entries)).is_error(), c.accepted) << c.what;
    // A download can also bring an error page or nothing; neither is a ZIP, and both must end in
    // an error.
    EXPECT_TRUE(check_archive("<html>Not Found</html>").is_error());
    EXPECT_TRUE(check_archive("").is_error());
}

TEST(Updater, SizeAndCountCapsRefuseTheWholeArchive)
{
    // The contents add up to 1000 + 600 + 1 = 1601 bytes in three entries. A cap is the largest
    // value still accepted: 1601 passes and 1600 fails, 999 fails for the entry of 1000 bytes, and
    // two entries are too few for three.
    auto archive = make_zip({ { "quarvel", std::string(1000, 'q'), 0100755 }, { "a", std::string(600, 'a') }, { "b", "b" } });
    EXPECT_FALSE(check_archive(archive).is_error());
    EXPECT_TRUE(check_archive(archive, { .max_entries = 2 }).is_error());
    EXPECT_TRUE(check_archive(archive, { .max_entry_size = 999 }).is_error());
    EXPECT_TRUE(check_archive(archive, { .max_total_size = 1600 }).is_error());
    EXPECT_FALSE(check_archive(archive, { .max_total_size = 1601 }).is_error());
    auto entries = check_archive(archive);
    ASSERT_FALSE(entries.is_error());
    EXPECT_TRUE((*entries)[0].executable);
    EXPECT_FALSE((*entries)[1].executable);
}

namespace {

// The key compiled into the test build of the updater.
quarvel::test::TestSigner test_key()
{
    // A fixed seed gives the same key pair on each run, as a key compiled into another program
    // requires.
    return quarvel::test::TestSigner::from_seed("updater test key: not a release!");
}

// An installation "app" beside other things, and a private download directory.
struct Installation {
    // Members are initialised in the order of their declaration, so the root has to stand before
    // the paths derived from it.
    quarvel::test::TemporaryDirectory root { "quarvel-install" };
    std::filesystem::path installation = root.path() / "app";
    std::filesystem::path download = root.path() / "download";
    std::filesystem::path record = root.path() / "started.txt";

    Installation()
    {
        // The script writes which program ran and the value of QUARVEL_SKIP_DELEGATION it was
        // started with: "old 1" means the old program, with the variable set to 1.
        quarvel::test::write_text(installation / "quarvel", quarvel::test::recording_script(record.string(), "\"old $QUARVEL_SKIP_DELEGATION\""));
        std::filesystem::permissions(installation / "quarvel", std::filesystem::perms(0755));
        // A file that the new archives lack tells a replaced directory from one that was merely
        // written over.
        quarvel::test::write_text(installation / "old-only.txt", "old");
        std::filesystem::create_directories(download);
    }

    std::string new_program() const { return quarvel::test::recording_script(record.string(), "\"new $QUARVEL_SKIP_DELEGATION\""); }

    // Puts the archive, its signature and the updater's copy into the download directory and
    // runs it; its exit status.
    int run(std::string const& archive, std::string const& signature, std::vector<std::string> extra = {})
    {
        quarvel::test::write_text(download / "quarvel-linux-x86_64.zip", archive);
        quarvel::test::write_text(download / "quarvel-linux-x86_64.zip.sig", signature);
        std::filesystem::copy_file(QUARVEL_TEST_UPDATER, download / "updater");
        std::vector<std::string> arguments { installation.string(), (download / "quarvel-linux-x86_64.zip").string() };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto pid = platform::Process::spawn((download / "updater").string(), arguments);
        EXPECT_FALSE(pid.is_error());
        // -1 differs from both statuses the tests expect, 0 for an update made and 1 for one
        // refused.
        return pid.is_error() ? -1 : quarvel::test::wait_for_exit(*pid);
    }
};

}

TEST(Updater, TheNewInstallationIsSwappedInAndStarted)
{
    Installation setup;
    auto archive = make_zip({ { "quarvel", setup.new_program(), 0100755 }, { "updater", "tool", 0100755 }, { "share/", "", 040755 }, { "share/notes.txt", "notes" } });
    EXPECT_EQ(setup.run(archive, test_key().sign(archive)), 0);
    // The started program is a process of its own and may write after the updater has ended, so
    // its line is waited for. This also has to come before the root is listed, where started.txt
    // is expected.
    EXPECT_EQ(quarvel::test::wait_for_file(setup.record), "new 1\n");
    EXPECT_EQ(quarvel::test::directory_names(setup.installation), (std::vector<std::string> { "quarvel", "share", "updater" }));
    EXPECT_EQ(quarvel::test::read_file(setup.installation / "share/notes.txt"), "notes");
    EXPECT_EQ(std::filesystem::status(setup.installation / "quarvel").permissions() & std::filesystem::perms::owner_exec, std::filesystem::perms::owner_exec);
    // Neither the old installation nor the staging directory nor the download is left.
    EXPECT_EQ(quarvel::test::directory_names(setup.root.path()), (std::vector<std::string> { "app", "started.txt" }));
}

TEST(Updater, AnArchiveWithAParentEntryLeavesTheOldInstallationIntact)
{
    Installation setup;
    // The signature is good here, so what is refused is the entry that points out of the
    // directory.
    auto archive = make_zip({ { "quarvel", setup.new_program(), 0100755 }, { "../escape.txt", "planted" } });
    EXPECT_EQ(setup.run(archive, test_key().sign(archive)), 1);
    // After a refusal the old program is started again, with the variable set as after an update.
    EXPECT_EQ(quarvel::test::wait_for_file(setup.record), "old 1\n");
    EXPECT_EQ(quarvel::test::directory_names(setup.installation), (std::vector<std::string> { "old-only.txt", "quarvel" }));
    EXPECT_EQ(quarvel::test::directory_names(setup.root.path()), (std::vector<std::string> { "app", "started.txt" }));
}

TEST(Updater, AnotherSignerOrAChangedByteIsRefused)
{
    auto archive = make_zip({ { "quarvel", "#!/bin/sh\n", 0100755 } });
    quarvel::test::TestSigner stranger;
    std::string changed = archive;
    // One flipped bit in the middle is enough: the signature was made over the unchanged archive.
    changed[changed.size() / 2] ^= 1;
    for (auto const& [bytes, signature] : { std::pair { archive, stranger.sign(archive) }, std::pair { changed, test_key().sign(archive) } }) {
        // Each pair gets an installation of its own, since a run uses up the download directory.
        Installation setup;
        EXPECT_EQ(setup.run(bytes, signature, { "--no-restart" }), 1);
        EXPECT_EQ(quarvel::test::directory_names(setup.installation), (std::vector<std::string> { "old-only.txt", "quarvel" }));
        // The download goes after a refusal too, and with "--no-restart" no program has left a
        // started.txt.
        EXPECT_EQ(quarvel::test::directory_names(setup.root.path()), (std::vector<std::string> { "app" }));
    }
}

TEST(Updater, WithoutRestartNothingIsStarted)
{
    Installation setup;
    auto archive = make_zip({ { "quarvel", setup.new_program(), 0100755 } });
    EXPECT_EQ(setup.run(archive, test_key().sign(archive), { "--no-restart" }), 0);
    EXPECT_EQ(quarvel::test::read_file(setup.installation / "quarvel"), setup.new_program());
    EXPECT_FALSE(std::filesystem::exists(setup.record));
}

}
