#include "SelfUpdateFixture.h"

#include <gtest/gtest.h>

namespace quarvel::app {

TEST(SelfUpdate, AGoodSignatureHandsOverToTheUpdaterAndEndsTheProcessOnce)
{
    SelfUpdateFixture fixture;
    auto update = SelfUpdate::start(fixture.setup());
    EXPECT_EQ(fixture.poll_until_settled(*update), SelfUpdate::Progress::Finished);
    ASSERT_EQ(fixture.started.size(), 1u);
    auto const& call = fixture.started[0];
    ASSERT_EQ(call.size(), 3u);
    // The copy of the updater in a new private directory, with the installation and archive.
    auto directory = std::filesystem::path(call[0]).parent_path();
    EXPECT_EQ(directory.parent_path(), fixture.temporary);
    EXPECT_TRUE(directory.filename().string().starts_with("quarvel-update-"));
    EXPECT_EQ(std::filesystem::status(directory).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(call[1], fixture.installation.string());
    EXPECT_EQ(call[2], (directory / "quarvel-linux-x86_64.zip").string());
    EXPECT_EQ(quarvel::test::read_file(call[2]), fixture.archive);
    EXPECT_EQ(quarvel::test::read_file(call[2] + ".sig"), fixture.signer.sign(fixture.archive));
    EXPECT_EQ(fixture.recorded_arguments(), (std::vector<std::string> { call[1], call[2] }));
    EXPECT_EQ(fixture.exits, 1);
    EXPECT_EQ(fixture.clean_exit_writes, (std::vector<bool> { true }));
    EXPECT_FALSE(fixture.restart_answer);
    update.reset();
    // The updater owns the download now: nothing removes it behind its back.
    EXPECT_TRUE(std::filesystem::exists(call[2]));
}

TEST(SelfUpdate, ABadDownloadHandsNothingOverAndLeavesNothingBehind)
{
    struct Case {
        char const* what;
        std::function<void(SelfUpdateFixture&)> spoil;
    };
    std::vector<Case> const cases = {
        { "a changed byte", [](SelfUpdateFixture& f) { f.files["/static/quarvel-linux-x86_64.zip"].body[10] ^= 1; } },
        { "another key", [](SelfUpdateFixture& f) { f.files["/static/quarvel-linux-x86_64.zip.sig"].body = quarvel::test::TestSigner().sign(f.archive); } },
        { "no signature", [](SelfUpdateFixture& f) { f.files.erase("/static/quarvel-linux-x86_64.zip.sig"); } },
        { "a short signature", [](SelfUpdateFixture& f) { f.files["/static/quarvel-linux-x86_64.zip.sig"].body.resize(63); } },
        { "an oversized archive", [](SelfUpdateFixture& f) { f.files["/static/quarvel-linux-x86_64.zip"].body += std::string(2 << 20, 'x'); } },
        { "an error page", [](SelfUpdateFixture& f) { f.files["/static/quarvel-linux-x86_64.zip"] = { 500, "<html>Internal Server Error</html>", "text/html" }; } },
        { "a signed archive with an error status", [](SelfUpdateFixture& f) { f.files["/static/quarvel-linux-x86_64.zip"].status = 503; } },
        { "no updater beside the program", [](SelfUpdateFixture& f) { std::filesystem::remove(f.installation / "updater"); } },
    };
    for (auto const& c : cases) {
        SelfUpdateFixture fixture;
        c.spoil(fixture);
        auto setup = fixture.setup();
        setup.options.archive_limits.max_body = 1 << 20;
        auto update = SelfUpdate::start(std::move(setup));
        EXPECT_EQ(fixture.poll_until_settled(*update), SelfUpdate::Progress::Finished) << c.what;
        EXPECT_TRUE(fixture.started.empty()) << c.what;
        EXPECT_EQ(fixture.exits, 0) << c.what;
        // The guard against reopening after a crash stays armed.
        EXPECT_TRUE(fixture.clean_exit_writes.empty()) << c.what;
        EXPECT_TRUE(quarvel::test::directory_names(fixture.temporary).empty()) << c.what;
    }
}

TEST(SelfUpdate, AFailedHandOverPutsTheCleanExitBackAndRemovesTheDownload)
{
    SelfUpdateFixture fixture;
    fixture.fail_start = true;
    auto update = SelfUpdate::start(fixture.setup());
    EXPECT_EQ(fixture.poll_until_settled(*update), SelfUpdate::Progress::Finished);
    EXPECT_EQ(fixture.started.size(), 1u);
    EXPECT_EQ(fixture.exits, 0);
    EXPECT_EQ(fixture.clean_exit_writes, (std::vector<bool> { true, false }));
    EXPECT_TRUE(quarvel::test::directory_names(fixture.temporary).empty());
}

TEST(SelfUpdate, ALinkPlantedInTheTemporaryDirectoryIsLeftAlone)
{
    SelfUpdateFixture fixture;
    auto victim = fixture.root.path() / "victim.txt";
    quarvel::test::write_text(victim, "precious");
    std::filesystem::create_symlink(victim, fixture.temporary / "updater");
    std::filesystem::create_symlink(victim, fixture.temporary / "quarvel-linux-x86_64.zip");
    auto update = SelfUpdate::start(fixture.setup());
    EXPECT_EQ(fixture.poll_until_settled(*update), SelfUpdate::Progress::Finished);
    ASSERT_EQ(fixture.started.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_symlink(fixture.temporary / "updater"));
    EXPECT_EQ(std::filesystem::read_symlink(fixture.temporary / "updater"), victim);
    EXPECT_EQ(quarvel::test::read_file(victim), "precious");
    EXPECT_NE(fixture.started[0][0], (fixture.temporary / "updater").string());
}

TEST(SelfUpdate, UnsavedWorkIsAskedAboutBeforeAnyHandOver)
{
    // "Later": nothing now, the hand-over without restart at the orderly exit.
    {
        SelfUpdateFixture fixture;
        auto update = SelfUpdate::start(fixture.setup());
        EXPECT_EQ(fixture.poll_until_settled(*update, true), SelfUpdate::Progress::Working);
        ASSERT_TRUE(fixture.restart_answer);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(update->poll([] { return true; }), SelfUpdate::Progress::Working);
        EXPECT_TRUE(fixture.started.empty());
        (*fixture.restart_answer)(RestartChoice::Later);
        EXPECT_EQ(update->poll([] { return true; }), SelfUpdate::Progress::Deferred);
        EXPECT_TRUE(fixture.started.empty());
        EXPECT_FALSE(fixture.close_answer);
        update->install_at_exit();
        ASSERT_EQ(fixture.started.size(), 1u);
        EXPECT_EQ(fixture.started[0].back(), "--no-restart");
        EXPECT_EQ(fixture.exits, 0);
        EXPECT_TRUE(fixture.clean_exit_writes.empty());
    }
    // "Now": the closing question first, then the hand-over.
    {
        SelfUpdateFixture fixture;
        auto update = SelfUpdate::start(fixture.setup());
        EXPECT_EQ(fixture.poll_until_settled(*update, true), SelfUpdate::Progress::Working);
        (*fixture.restart_answer)(RestartChoice::Now);
        EXPECT_EQ(update->poll([] { return true; }), SelfUpdate::Progress::Working);
        ASSERT_TRUE(fixture.close_answer);
        EXPECT_TRUE(fixture.started.empty());
        (*fixture.close_answer)(true);
        EXPECT_EQ(update->poll([] { return false; }), SelfUpdate::Progress::Finished);
        ASSERT_EQ(fixture.started.size(), 1u);
        EXPECT_EQ(fixture.started[0].size(), 3u);
        EXPECT_EQ(fixture.exits, 1);
    }
    // "Now", then Cancel in the closing question: put off, and the download is removed when
    // the program ends without an orderly exit.
    {
        SelfUpdateFixture fixture;
        auto update = SelfUpdate::start(fixture.setup());
        EXPECT_EQ(fixture.poll_until_settled(*update, true), SelfUpdate::Progress::Working);
        (*fixture.restart_answer)(RestartChoice::Now);
        EXPECT_EQ(update->poll([] { return true; }), SelfUpdate::Progress::Working);
        (*fixture.close_answer)(false);
        EXPECT_EQ(update->poll([] { return true; }), SelfUpdate::Progress::Deferred);
        EXPECT_TRUE(fixture.started.empty());
        EXPECT_EQ(quarvel::test::directory_names(fixture.temporary).size(), 1u);
        update.reset();
        EXPECT_TRUE(quarvel::test::directory_names(fixture.temporary).empty());
    }
}

TEST(SelfUpdate, FramesGoOnWhileTheServerIsSilent)
{
    SelfUpdateFixture fixture;
    fixture.files["/static/quarvel-linux-x86_64.zip"].never_answer = true;
    auto update = SelfUpdate::start(fixture.setup());
    // A frame's poll returns while the download waits: one that waited for it would tell
    // its end.
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(update->poll([] { return false; }), SelfUpdate::Progress::Working);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(fixture.poll_until_settled(*update), SelfUpdate::Progress::Finished);
    EXPECT_TRUE(fixture.started.empty());
}

}
