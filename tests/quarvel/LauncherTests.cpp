#include "StorageTestSupport.h"

#include "platform/ChildProcess.h"

#include "platform/Process.h"
#include "quarvel/LaunchArgument.h"
#include "quarvel/Launcher.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

using namespace quarvel::app;
using quarvel::test::read_text;
using quarvel::test::TemporaryDirectory;
using quarvel::test::write_text;

using quarvel::test::wait_for_exit;

namespace {

constexpr auto patience = std::chrono::seconds(30);

// A stand-in for the program: it records its arguments, one a line, and the hand-off variable
// ("unset" when absent), then renames the record into place so it is seen whole.
void install_stub(std::filesystem::path const& directory)
{
    auto stub = directory / "quarvel";
    write_text(stub,
        "#!/bin/sh\n"
        "record=\"$(dirname \"$0\")/record\"\n"
        "{ for argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done; printf 'variable=%s\\n' \"${QUARVEL_SKIP_DELEGATION-unset}\"; } > \"$record.part\"\n"
        "mv \"$record.part\" \"$record\"\n");
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
}

// The stub's record, once it is there (bounded wait).
std::optional<std::string> wait_for_record(std::filesystem::path const& directory)
{
    auto record = directory / "record";
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(record))
            return read_text(record);
        std::this_thread::yield();
    }
    return std::nullopt;
}

// Starts a copy of the real program in `directory` under another name, as the desktop does:
// without the hand-off variable.
quarvel::stdx::ErrorOr<pid_t> start_as_launcher(std::filesystem::path const& directory, std::vector<std::string> const& arguments)
{
    auto launcher = directory / "quarvel-launcher";
    std::filesystem::copy_file(QUARVEL_EXECUTABLE, launcher);
    unsetenv("QUARVEL_SKIP_DELEGATION");
    return quarvel::platform::Process::spawn(launcher.string(), arguments);
}

}

TEST(LaunchArgument, NormalisesUrlsFromTheDesktop)
{
    struct Case {
        std::string argument;
        std::string expected;
    };
    std::vector<Case> const cases {
        { "file:///Users/x/My%20File.docx", "/Users/x/My File.docx" },
        { "file:///tmp/a%ZZ.docx", "/tmp/a%ZZ.docx" },
        { "file:///tmp/a%2", "/tmp/a%2" },
        { "file:///tmp/a%", "/tmp/a%" },
        { "file:///tmp/%e2%82%AC.pdf", "/tmp/€.pdf" },
        { "file:///tmp/%FF.docx", "" },
        { "file:///plain.docx", "/plain.docx" },
        { "file://", "" },
        { "file:/", "file:/" },
        { "quarvel://open/?p=L2E%3D", "quarvel://open/?p=L2E=" },
        { "/tmp/100%25", "/tmp/100%" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(LaunchArgument::normalize(c.argument), c.expected) << c.argument;
}

TEST(Launcher, DecidesWhoOpensTheWindow)
{
    EXPECT_TRUE(Launcher::should_hand_off(std::nullopt));
    EXPECT_TRUE(Launcher::should_hand_off(std::string("\xff")));
    EXPECT_FALSE(Launcher::should_hand_off(std::string("")));
    EXPECT_FALSE(Launcher::should_hand_off(std::string("1")));
}

TEST(Launcher, PassesUrlsNormalisedAndPathsAsTheyAre)
{
    std::vector<std::string> arguments { "file:///tmp/My%20File.docx", "/tmp/100%25.docx", "quarvel://open/?p=L2E%3D", "relative.pdf" };
    EXPECT_EQ(Launcher::child_arguments(arguments),
        (std::vector<std::string> { "/tmp/My File.docx", "/tmp/100%25.docx", "quarvel://open/?p=L2E=", "relative.pdf" }));
}

TEST(Launcher, StartsTheProgramBesideItWithTheHandOffVariable)
{
    TemporaryDirectory directory("quarvel-launcher");
    install_stub(directory.path());
    auto started = Launcher::relaunch_with_paths(directory.string(), { "/a b.docx", "", "$HOME" });
    ASSERT_FALSE(started.is_error()) << started.error().chain();
    auto record = wait_for_record(directory.path());
    ASSERT_TRUE(record) << "the stub never ran";
    EXPECT_EQ(*record, "[/a b.docx]\n[]\n[$HOME]\nvariable=1\n");
}

TEST(Launcher, TheProgramHandsOffWhenTheDesktopStartsIt)
{
    TemporaryDirectory directory("quarvel-launcher-program");
    install_stub(directory.path());
    auto pid = start_as_launcher(directory.path(), { "file:///tmp/My%20File.docx", "/tmp/100%25.docx" });
    ASSERT_FALSE(pid.is_error()) << pid.error().chain();
    EXPECT_EQ(wait_for_exit(pid.value()), 0);
    auto record = wait_for_record(directory.path());
    ASSERT_TRUE(record) << "the launcher started no program";
    EXPECT_EQ(*record, "[/tmp/My File.docx]\n[/tmp/100%25.docx]\nvariable=1\n");
}

TEST(Launcher, WithoutArgumentsStartsOneProgramWithoutArguments)
{
    TemporaryDirectory directory("quarvel-launcher-empty");
    install_stub(directory.path());
    auto pid = start_as_launcher(directory.path(), {});
    ASSERT_FALSE(pid.is_error()) << pid.error().chain();
    EXPECT_EQ(wait_for_exit(pid.value()), 0);
    EXPECT_EQ(wait_for_record(directory.path()), "variable=1\n");
}

TEST(Launcher, EndsCleanlyWithoutAProgramBesideIt)
{
    TemporaryDirectory directory("quarvel-launcher-alone");
    auto pid = start_as_launcher(directory.path(), {});
    ASSERT_FALSE(pid.is_error());
    EXPECT_EQ(wait_for_exit(pid.value()), 0);
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "record"));
}

TEST(Launcher, InstallsTheDesktopEntryOnce)
{
    TemporaryDirectory directory("quarvel-applications");
    auto applications = (directory.path() / "share" / "applications").string();
    ASSERT_FALSE(Launcher::install_desktop_entry(applications, "/opt/quarvel/quarvel").is_error());
    auto path = std::filesystem::path(applications) / "com.Quarvel-Zivoz.quarvel.desktop";
    auto text = read_text(path);
    EXPECT_NE(text.find("\nExec=/opt/quarvel/quarvel %U\n"), std::string::npos);
    EXPECT_NE(text.find("x-scheme-handler/quarvel;"), std::string::npos);

    // The same entry is left alone (the file keeps its identity); a moved program rewrites it.
    auto before = std::filesystem::last_write_time(path);
    std::filesystem::create_hard_link(path, directory.path() / "same");
    ASSERT_FALSE(Launcher::install_desktop_entry(applications, "/opt/quarvel/quarvel").is_error());
    EXPECT_EQ(std::filesystem::hard_link_count(path), 2u);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    ASSERT_FALSE(Launcher::install_desktop_entry(applications, "/home/ann/quarvel").is_error());
    EXPECT_NE(read_text(path).find("\nExec=/home/ann/quarvel %U\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::hard_link_count(path), 1u);
    EXPECT_TRUE(Launcher::install_desktop_entry(applications, "/bad\npath").is_error());
}
