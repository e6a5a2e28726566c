#include "quarvel/application/UpdateCheck.h"

#include "platform/Process.h"
#include "quarvel/Version.h"
#include "stdx/Utf8.h"

#include <charconv>
#include <thread>

namespace quarvel::app {

void UpdateStatusCell::store(UpdateStatus value)
{
    std::lock_guard guard(m_mutex);
    m_value = value;
}

UpdateStatus UpdateStatusCell::take()
{
    std::lock_guard guard(m_mutex);
    return std::exchange(m_value, UpdateStatus::Undecided);
}

namespace {

std::optional<uint32_t> parse_piece(std::string_view piece)
{
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    if (piece.empty())
        return std::nullopt;
    for (char c : piece) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    uint32_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

}

std::optional<VersionNumber> parse_version(std::string_view text)
{
    VersionNumber version;
    size_t count = 0;
    while (true) {
        size_t dot = text.find('.');
        if (count == version.parts.size())
            return std::nullopt;
        auto piece = parse_piece(text.substr(0, dot));
        if (!piece)
            return std::nullopt;
        version.parts[count++] = *piece;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    if (count != version.parts.size())
        return std::nullopt;
    return version;
}

UpdateStatus judge_version_answer(std::string_view body, std::string_view running_version)
{
    // Invalid UTF-8 becomes U+FFFD, which no number holds.
    auto announced = parse_version(stdx::to_valid_utf8(body));
    auto running = parse_version(running_version);
    if (!announced || !running)
        return UpdateStatus::Undecided;
    return *announced > *running ? UpdateStatus::Available : UpdateStatus::UpToDate;
}

UpdateCheckOptions default_update_check_options()
{
    UpdateCheckOptions options;
    options.origin = QUARVEL_SERVICE_ORIGIN;
    options.running_version = std::string(program_version());
    return options;
}

void check_for_update(std::string const& install_id, UpdateStatusCell& cell, UpdateCheckOptions const& options)
{
    auto client = platform::HttpClient::create(options.limits);
    if (client.is_error()) {
        cell.store(UpdateStatus::UpToDate);
        return;
    }
    // The status code is not looked at: the body of any answer counts.
    auto answer = client->get(options.origin + "/version", { { "v", options.running_version }, { "p", "linux" }, { "id", install_id } });
    if (answer.is_error()) {
        cell.store(UpdateStatus::UpToDate);
        return;
    }
    cell.store(judge_version_answer(answer->body, options.running_version));
}

std::shared_ptr<UpdateStatusCell> start_update_check(std::string install_id, UpdateCheckOptions options, EnvironmentLookup environment)
{
    if (!environment)
        environment = platform::Process::environment_variable;
    // A value that is not UTF-8 does not count as set.
    if (auto ci = environment("CI"); ci && stdx::is_valid_utf8(*ci))
        return nullptr;
    auto cell = std::make_shared<UpdateStatusCell>();
    std::thread([cell, install_id = std::move(install_id), options = std::move(options)] {
        check_for_update(install_id, *cell, options);
        if (options.decided)
            options.decided();
    }).detach();
    return cell;
}

}
