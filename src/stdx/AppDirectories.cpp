#include "stdx/AppDirectories.h"

#include "stdx/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace quarvel::stdx {

namespace {

std::optional<std::string> read_variable(DirectorySources const& sources, std::string_view name)
{
    return sources.variable ? sources.variable(name) : std::nullopt;
}

std::optional<std::string> home_directory(DirectorySources const& sources)
{
    if (auto home = read_variable(sources, "HOME"); home && !home->empty())
        return home;
    if (!sources.user_database_home)
        return std::nullopt;
    if (auto home = sources.user_database_home(); home && !home->empty())
        return home;
    return std::nullopt;
}

// An XDG base directory variable counts only when it holds an absolute path.
std::string base_directory(DirectorySources const& sources, std::string_view name, std::string const& home, std::string_view fallback)
{
    if (auto value = read_variable(sources, name); value && value->starts_with('/'))
        return std::move(*value);
    return join_path(home, fallback);
}

}

std::optional<AppDirectories> app_directories()
{
    return app_directories(process_directory_sources());
}

std::optional<AppDirectories> app_directories(DirectorySources const& sources)
{
    auto home = home_directory(sources);
    if (!home)
        return std::nullopt;

    AppDirectories directories;
    directories.identifier = std::string(app_identifier);
    directories.cache_dir = join_path(base_directory(sources, "XDG_CACHE_HOME", *home, ".cache"), app_identifier);
    directories.config_dir = join_path(base_directory(sources, "XDG_DATA_HOME", *home, ".local/share"), app_identifier);
    directories.data_dir = directories.config_dir;
    directories.data_local_dir = directories.config_dir;
    return directories;
}

DirectorySources process_directory_sources()
{
    return {
        .variable = [](std::string_view name) -> std::optional<std::string> {
            if (char const* value = std::getenv(std::string(name).c_str()))
                return std::string(value);
            return std::nullopt;
        },
        .user_database_home = user_database_home,
    };
}

std::optional<std::string> user_database_home()
{
    long reported = sysconf(_SC_GETPW_R_SIZE_MAX);
    size_t const size = reported == -1 ? 512 : static_cast<size_t>(reported);
    std::vector<char> buffer(size);
    passwd entry {};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr)
        return std::nullopt;
    if (result->pw_dir == nullptr || result->pw_dir[0] == '\0')
        return std::nullopt;
    return std::string(result->pw_dir);
}

}
