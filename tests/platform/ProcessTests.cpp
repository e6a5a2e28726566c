#include "platform/Process.h"

#include <chrono>
#include <filesystem>
#include "platform/ChildProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace quarvel::platform;

using quarvel::test::wait_for_exit;

TEST(Process, PassesArgumentsByVectorAndEnvironmentOverrides)
{
    auto out = std::filesystem::temp_directory_path() / ("process-test-" + std::to_string(getpid()));
    setenv("QUARVEL_PROCESS_TEST_KEPT", "kept", 1);
    setenv("QUARVEL_PROCESS_TEST_REPLACED", "old", 1);
    // Arguments with blanks, quotes and shell characters arrive unchanged: no shell reads them.
    std::vector<std::string> arguments { "-c", "printf '%s|' \"$@\" \"$QUARVEL_PROCESS_TEST_KEPT\" \"$QUARVEL_PROCESS_TEST_REPLACED\" \"$QUARVEL_PROCESS_TEST_ADDED\" > \"$0\"",
        out.string(), "a b", "$(echo no)", "'\"", "" };
    auto pid = Process::spawn("/bin/sh", arguments, { { "QUARVEL_PROCESS_TEST_REPLACED", "new" }, { "QUARVEL_PROCESS_TEST_ADDED", "added" } });
    ASSERT_FALSE(pid.is_error()) << pid.error().chain();
    EXPECT_EQ(wait_for_exit(pid.value()), 0);
    EXPECT_EQ(quarvel::test::read_file(out), "a b|$(echo no)|'\"||kept|new|added|");
    std::filesystem::remove(out);
    unsetenv("QUARVEL_PROCESS_TEST_KEPT");
    unsetenv("QUARVEL_PROCESS_TEST_REPLACED");
}

TEST(Process, ReportsAProgramThatCannotStart)
{
    auto pid = Process::spawn("/nonexistent/quarvel", {});
    // posix_spawn may report the failure itself or through the child's exit status 127.
    if (!pid.is_error())
        EXPECT_EQ(wait_for_exit(pid.value()), 127);
    else
        EXPECT_NE(pid.error().chain().find("/nonexistent/quarvel"), std::string::npos);
}

TEST(Process, KnowsItsExecutableAndEnvironment)
{
    auto executable = Process::current_executable();
    ASSERT_FALSE(executable.is_error());
    EXPECT_TRUE(std::filesystem::equivalent(executable.value(), "/proc/self/exe"));
    setenv("QUARVEL_PROCESS_TEST_EMPTY", "", 1);
    EXPECT_EQ(Process::environment_variable("QUARVEL_PROCESS_TEST_EMPTY"), "");
    unsetenv("QUARVEL_PROCESS_TEST_EMPTY");
    EXPECT_EQ(Process::environment_variable("QUARVEL_PROCESS_TEST_EMPTY"), std::nullopt);
}

// A process's identity holds while it runs and is gone once it has ended, killed and not yet
// collected by its parent too; its own stays the same from call to call.
TEST(Process, AProcessIdentityHoldsWhileItRuns)
{
    auto const self = Process::identity_of(getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(Process::identity_of(getpid()), self);
    EXPECT_EQ(self->pid, getpid());
    EXPECT_FALSE(self->boot.empty());

    auto child = Process::spawn("/bin/sleep", { "60" });
    ASSERT_FALSE(child.is_error()) << child.error().chain();
    auto const running = Process::identity_of(child.value());
    ASSERT_TRUE(running);
    EXPECT_EQ(running->boot, self->boot);
    EXPECT_GE(running->started, self->started);
    ::kill(child.value(), SIGKILL);
    // Ended, not collected yet: a zombie runs no more.
    siginfo_t info {};
    ASSERT_EQ(::waitid(P_PID, id_t(child.value()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(Process::identity_of(child.value()), std::nullopt);
    (void)wait_for_exit(child.value());
    EXPECT_EQ(Process::identity_of(child.value()), std::nullopt);
    EXPECT_EQ(Process::identity_of(0), std::nullopt);
}
