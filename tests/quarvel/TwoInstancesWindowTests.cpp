// Two instances on one home: the program keeps the panes and recent files another instance
// stored in the same settings file, before it started and while it ran.
#include "ProgramWindowFixture.h"

#include "platform/MemoryCredentialStore.h"
#include "quarvel/storage/SettingsFile.h"
#include "quarvel/storage/StorageReader.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

class TwoInstancesWindow : public quarvel::test::ProgramWindow { };

// The other instance has a document open when the program starts on its own, and opens another
// while the program runs; the program's writes, its last at exit among them, keep both beside
// its own pane.
TEST_F(TwoInstancesWindow, TheProgramKeepsTheOtherInstancesPanesAndRecentFiles)
{
    auto const directory = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
    auto const first = home.path() / "first.docx";
    auto const later = home.path() / "later.docx";
    auto const mine = home.path() / "mine.docx";
    for (auto const& path : { first, later, mine })
        quarvel::test::write_text(path, quarvel::test::small_package("Terms."));
    quarvel::platform::MemoryCredentialStore credentials;
    quarvel::app::SettingsFile other(directory.string(), credentials);
    auto other_storage = other.read();
    other.save_panels(other_storage, { { first.string() } });

    auto const stored = home.path() / "stored";
    auto program = start({ mine.string() }, "wait laid-out\nwait file " + stored.string() + "\nclose\n");
    ASSERT_TRUE(program);
    // Once the program has stored its pane, the other instance opens another document.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The file as it stands (a start would not take over the panes of an instance that runs).
    auto read_back = [&] {
        auto read = quarvel::app::StorageReader::from_json(quarvel::test::read_text(directory / "data.json"));
        return read.is_error() ? quarvel::app::Storage {} : read.release_value();
    };
    auto has_pane = [](quarvel::app::Storage const& storage, std::vector<std::string> const& pane) {
        return std::find(storage.panels.begin(), storage.panels.end(), pane) != storage.panels.end();
    };
    while (!has_pane(read_back(), { mine.string() }) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto const while_running = read_back();
    EXPECT_TRUE(has_pane(while_running, { mine.string() })) << "the program stored no pane";
    EXPECT_TRUE(has_pane(while_running, { first.string() })) << "the other instance's pane was lost when the program stored its own";
    other.save_panels(other_storage, { { first.string(), later.string() } });
    quarvel::test::write_text(stored, "");
    EXPECT_EQ(quarvel::test::wait_for_exit(*program, std::chrono::seconds(60)), 0);

    auto const at_exit = read_back();
    EXPECT_TRUE(at_exit.clean_exit);
    EXPECT_TRUE(has_pane(at_exit, { mine.string() }));
    EXPECT_TRUE(has_pane(at_exit, { first.string(), later.string() })) << "the program's last write lost the pane the other instance opened meanwhile";
    EXPECT_FALSE(has_pane(at_exit, { first.string() })) << "the pane the other instance changed came back";
    for (auto const& path : { first, later, mine })
        EXPECT_NE(std::find(at_exit.files.begin(), at_exit.files.end(), path.string()), at_exit.files.end()) << path << " is not among the recent files";
}
