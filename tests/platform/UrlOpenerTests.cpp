#include "platform/UrlOpener.h"

#include "platform/ChildProcess.h"
#include "platform/Process.h"
#include "support/TemporaryDirectory.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace quarvel::platform;
using quarvel::test::TemporaryDirectory;
using quarvel::test::wait_for_exit;

namespace {

void write_program(std::filesystem::path const& path, std::string const& text)
{
    std::ofstream(path, std::ios::binary) << text;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Puts a folder first on $PATH for the test's length.
class PathPrefix {
public:
    explicit PathPrefix(std::string const& folder)
        : m_saved(Process::environment_variable("PATH"))
    {
        setenv("PATH", (folder + ":" + m_saved.value_or("/usr/bin:/bin")).c_str(), 1);
    }
    ~PathPrefix()
    {
        if (m_saved)
            setenv("PATH", m_saved->c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    std::optional<std::string> m_saved;
};

}

TEST(UrlOpener, OnlyWebAddressesWithoutBlanksOrControls)
{
    struct Case {
        char const* url;
        bool opened;
    };
    Case const cases[] = {
        { "https://quarvel.invalid/docs?id=1", true },
        { "HTTP://example.com/", true },
        { "http://", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "--help", false },
        { "/usr/bin/xterm", false },
        { "https://a.example/ b", false },
        { "https://a.example/\nb", false },
        { "https://a.example/\x7f", false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(!UrlOpener::check(c.url).is_error(), c.opened) << c.url;
}

TEST(UrlOpener, StartsXdgOpenFromThePathWithTheAddressAsItsOneArgument)
{
    TemporaryDirectory bin("url-opener");
    auto record = bin.path() / "record";
    write_program(bin.path() / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() + "'\n");
    PathPrefix path(bin.string());

    // Shell characters in the address reach the program unchanged: no shell reads them.
    std::string const url = "https://quarvel.invalid/docs?id=a&b=$(touch%20x);`id`|'\"";
    auto pid = UrlOpener::start(url);
    ASSERT_FALSE(pid.is_error()) << pid.error().chain();
    EXPECT_EQ(wait_for_exit(pid.value()), 0);
    EXPECT_EQ(quarvel::test::read_file(record), "1\n" + url + "\n");

    // A refused address starts nothing.
    std::filesystem::remove(record);
    EXPECT_TRUE(UrlOpener::open("file:///etc/passwd").is_error());
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(UrlOpener, WithoutXdgOpenItSaysSo)
{
    TemporaryDirectory empty("url-opener-empty");
    auto saved = Process::environment_variable("PATH");
    setenv("PATH", empty.string().c_str(), 1);
    auto started = UrlOpener::start("https://quarvel.invalid/");
    setenv("PATH", saved.value_or("/usr/bin:/bin").c_str(), 1);
    ASSERT_TRUE(started.is_error());
    EXPECT_NE(started.error().chain().find("xdg-open"), std::string::npos);
}

TEST(Process, FindsProgramsOnThePathSkippingEmptyEntriesFoldersAndPlainFiles)
{
    TemporaryDirectory root("find-in-path");
    auto first = root.path() / "first";
    auto second = root.path() / "second";
    std::filesystem::create_directories(first / "tool");
    std::filesystem::create_directories(second);
    write_program(second / "tool", "#!/bin/sh\n");
    std::ofstream(first / "plain") << "not executable";
    write_program(second / "plain", "#!/bin/sh\n");
    std::filesystem::permissions(first / "plain", std::filesystem::perms::owner_read);

    auto saved = Process::environment_variable("PATH");
    // An empty entry would mean the working directory: it is skipped.
    setenv("PATH", ("::" + first.string() + ":" + second.string()).c_str(), 1);
    auto tool = Process::find_in_path("tool");
    auto plain = Process::find_in_path("plain");
    auto missing = Process::find_in_path("no-such-program");
    auto with_slash = Process::find_in_path("second/tool");
    setenv("PATH", saved.value_or("/usr/bin:/bin").c_str(), 1);

    EXPECT_EQ(tool, (second / "tool").string());
    EXPECT_EQ(plain, (second / "plain").string());
    EXPECT_EQ(missing, std::nullopt);
    EXPECT_EQ(with_slash, std::nullopt);
}
