#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::stdx {

// The program's per-user directories (XDG base directories).
struct AppDirectories {
    std::string identifier;     // "com.Quarvel-Zivoz.quarvel"
    std::string cache_dir;      // $XDG_CACHE_HOME or ~/.cache, joined with the identifier
    std::string config_dir;     // $XDG_DATA_HOME or ~/.local/share, joined with the identifier
    std::string data_dir;       // same as config_dir
    std::string data_local_dir; // same as config_dir

    bool operator==(AppDirectories const&) const = default;
};

// Where app_directories() reads from; tests pass their own. An empty function reads as nothing.
struct DirectorySources {
    // Value of an environment variable, nothing when unset.
    std::function<std::optional<std::string>(std::string_view name)> variable;
    // Home directory from the user database, nothing when it cannot be read.
    std::function<std::optional<std::string>()> user_database_home;
};

inline constexpr std::string_view app_identifier = "com.Quarvel-Zivoz.quarvel";

// Nothing when no home directory can be found. Creates no directory.
std::optional<AppDirectories> app_directories();
std::optional<AppDirectories> app_directories(DirectorySources const& sources);

// The process environment and the real user's entry in the user database.
DirectorySources process_directory_sources();

// Home directory of the real user's entry (getpwuid_r); nothing when unreadable or empty.
std::optional<std::string> user_database_home();

}
