#pragma once

#include "platform/HttpClient.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::app {

enum class UpdateStatus : uint8_t {
    Available = 0,
    UpToDate = 1,
    Undecided = 2,
};

// The update check's one result, written once by its thread and taken by the pump.
class UpdateStatusCell {
public:
    void store(UpdateStatus);
    // The value, leaving Undecided in its place.
    UpdateStatus take();

private:
    std::mutex m_mutex;
    UpdateStatus m_value { UpdateStatus::Undecided };
};

// Three dotted unsigned 32-bit numbers, each with an optional leading "+".
struct VersionNumber {
    std::array<uint32_t, 3> parts {};
    auto operator<=>(VersionNumber const&) const = default;
};
std::optional<VersionNumber> parse_version(std::string_view text);

// What an answer of the version endpoint means for the running version: Available when it
// names a greater version, UpToDate when not greater, Undecided when it is not a version.
UpdateStatus judge_version_answer(std::string_view body, std::string_view running_version);

struct UpdateCheckOptions {
    // Scheme and host of the maker's services; the endpoint is its "/version".
    std::string origin;
    std::string running_version;
    // A body past 64 KB is no version.
    platform::HttpLimits limits { .max_body = 64 * 1024 };
    // Called on the check's thread once the status is decided (the window's wake-up).
    std::function<void()> decided;
};

// The maker's origin, the program's version and the default limits.
UpdateCheckOptions default_update_check_options();

// Asks the endpoint (query "v", "p" = "linux", "id") and stores the outcome: a failed client,
// connection or transfer is UpToDate. Blocks until the answer or a limit.
void check_for_update(std::string const& install_id, UpdateStatusCell&, UpdateCheckOptions const&);

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Start-up: unless `CI` is set, a new cell and a detached thread checking into it. With `CI`
// set, nothing starts and there is no cell: the pump then never looks for an update.
std::shared_ptr<UpdateStatusCell> start_update_check(std::string install_id, UpdateCheckOptions, EnvironmentLookup = {});

}
