/*
 * Checks how the application's directories are derived from two lookups, one for environment
 * variables and one for the home in the user database. The table tests hand app_directories
 * made-up sources, so they neither read nor change the real environment. The last two tests ask
 * the running process instead, and therefore compare with what the system reports rather than with
 * fixed paths.
 */
#include "stdx/AppDirectories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <pwd.h>
#include <unistd.h>

using namespace quarvel::stdx;

namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

// Each lookup owns its data: the map is moved into one closure and user_home is copied into the
// other, so the sources do not depend on the case they were built from. Without a second argument
// the user database has no home to offer.
DirectorySources fake_sources(Environment environment, std::optional<std::string> user_home = std::nullopt)
{
    return {
        .variable = [environment = std::move(environment)](std::string_view name) -> std::optional<std::string> {
            // A variable set to "" comes back as an empty string and not as nullopt, which lets
            // the cases tell empty from unset. The map's std::less<> accepts a string_view as key
            // without building a string.
            if (auto it = environment.find(name); it != environment.end())
                return it->second;
            return std::nullopt;
        },
        .user_database_home = [user_home] { return user_home; },
    };
}

}

TEST(AppDirectories, FollowsXdgBaseDirectories)
{
    struct Case {
        char const* name;
        Environment environment;
        std::optional<std::string> user_home;
        char const* data_dir;
        char const* cache_dir;
    };
    // An XDG variable counts only when it holds an absolute path: "", "data" and "./cache" all
    // fall back to the folders under the home. A trailing separator is not doubled, so
    // "/var/cache/ann/" gives "/var/cache/ann/" plus the identifier, and a home of "/" gives
    // "/.cache/" plus it.
    Case const cases[] = {
        { "home", { { "HOME", "/home/ann" } }, std::nullopt,
            "/home/ann/.local/share/com.Quarvel-Zivoz.quarvel", "/home/ann/.cache/com.Quarvel-Zivoz.quarvel" },
        { "home with trailing separator", { { "HOME", "/home/ann/" } }, std::nullopt,
            "/home/ann/.local/share/com.Quarvel-Zivoz.quarvel", "/home/ann/.cache/com.Quarvel-Zivoz.quarvel" },
        { "root home", { { "HOME", "/" } }, std::nullopt,
            "/.local/share/com.Quarvel-Zivoz.quarvel", "/.cache/com.Quarvel-Zivoz.quarvel" },
        { "xdg variables", { { "HOME", "/home/ann" }, { "XDG_DATA_HOME", "/data" }, { "XDG_CACHE_HOME", "/var/cache/ann/" } }, std::nullopt,
            "/data/com.Quarvel-Zivoz.quarvel", "/var/cache/ann/com.Quarvel-Zivoz.quarvel" },
        { "empty xdg variables", { { "HOME", "/home/ann" }, { "XDG_DATA_HOME", "" }, { "XDG_CACHE_HOME", "" } }, std::nullopt,
            "/home/ann/.local/share/com.Quarvel-Zivoz.quarvel", "/home/ann/.cache/com.Quarvel-Zivoz.quarvel" },
        { "relative xdg variables", { { "HOME", "/home/ann" }, { "XDG_DATA_HOME", "data" }, { "XDG_CACHE_HOME", "./cache" } }, std::nullopt,
            "/home/ann/.local/share/com.Quarvel-Zivoz.quarvel", "/home/ann/.cache/com.Quarvel-Zivoz.quarvel" },
        { "empty home uses the user database", { { "HOME", "" } }, "/srv/ann",
            "/srv/ann/.local/share/com.Quarvel-Zivoz.quarvel", "/srv/ann/.cache/com.Quarvel-Zivoz.quarvel" },
        { "unset home uses the user database", {}, "/srv/ann",
            "/srv/ann/.local/share/com.Quarvel-Zivoz.quarvel", "/srv/ann/.cache/com.Quarvel-Zivoz.quarvel" },
        { "home wins over the user database", { { "HOME", "/home/ann" } }, "/srv/ann",
            "/home/ann/.local/share/com.Quarvel-Zivoz.quarvel", "/home/ann/.cache/com.Quarvel-Zivoz.quarvel" },
        { "home bytes kept as they are", { { "HOME", "/home/\xff\xfe" } }, std::nullopt,
            "/home/\xff\xfe/.local/share/com.Quarvel-Zivoz.quarvel", "/home/\xff\xfe/.cache/com.Quarvel-Zivoz.quarvel" },
    };
    for (auto const& c : cases) {
        auto directories = app_directories(fake_sources(c.environment, c.user_home));
        ASSERT_TRUE(directories.has_value()) << c.name;
        EXPECT_EQ(directories->identifier, "com.Quarvel-Zivoz.quarvel") << c.name;
        EXPECT_EQ(directories->data_dir, c.data_dir) << c.name;
        // Configuration and local data are expected in the data directory itself, so XDG_DATA_HOME
        // moves all three and only the cache has a place of its own.
        EXPECT_EQ(directories->config_dir, c.data_dir) << c.name;
        EXPECT_EQ(directories->data_local_dir, c.data_dir) << c.name;
        EXPECT_EQ(directories->cache_dir, c.cache_dir) << c.name;
    }
}

TEST(AppDirectories, NothingWithoutAHomeDirectory)
{
    struct Case {
        char const* name;
        Environment environment;
        std::optional<std::string> user_home;
    };
    // A home is required even when both XDG variables are absolute, and an empty home in the user
    // database counts as none.
    Case const cases[] = {
        { "no home anywhere", {}, std::nullopt },
        { "empty home, lookup fails", { { "HOME", "" } }, std::nullopt },
        { "empty home, empty entry", { { "HOME", "" } }, "" },
        { "xdg variables alone", { { "XDG_DATA_HOME", "/data" }, { "XDG_CACHE_HOME", "/cache" } }, std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_FALSE(app_directories(fake_sources(c.environment, c.user_home)).has_value()) << c.name;
    EXPECT_FALSE(app_directories(DirectorySources {}).has_value());
}

TEST(AppDirectories, UserDatabaseHomeMatchesPasswdEntry)
{
    passwd const* entry = getpwuid(getuid());
    // The expected value follows the account running the test: no entry, or an empty home in it,
    // must give nullopt.
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0') {
        EXPECT_FALSE(user_database_home().has_value());
        return;
    }
    EXPECT_EQ(user_database_home(), std::optional<std::string>(entry->pw_dir));
}

TEST(AppDirectories, ProcessSourcesReadTheEnvironment)
{
    auto sources = process_directory_sources();
    char const* path = std::getenv("PATH");
    EXPECT_EQ(sources.variable("PATH"), path ? std::optional<std::string>(path) : std::nullopt);
    EXPECT_EQ(sources.variable("QUARVEL_SURELY_UNSET_VARIABLE_7f3a"), std::nullopt);

    auto directories = app_directories();
    auto expected = app_directories(sources);
    // Both sides may be empty when the process has no home, which is why the ending is checked
    // only when there is a value.
    EXPECT_EQ(directories, expected);
    if (directories) {
        EXPECT_TRUE(directories->data_dir.ends_with("/com.Quarvel-Zivoz.quarvel"));
    }
}
