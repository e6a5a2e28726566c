#pragma once

#include "platform/MemoryCredentialStore.h"
#include "quarvel/storage/SettingsFile.h"
#include "support/TemporaryDirectory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quarvel::test {

// A memory store that counts the calls made to it.
class CountingCredentialStore final : public platform::CredentialStore {
public:
    stdx::ErrorOr<void> store(std::string_view name, std::string_view secret) override
    {
        ++stores;
        return m_inner.store(name, secret);
    }
    stdx::ErrorOr<std::optional<std::string>> load(std::string_view name) override
    {
        ++loads;
        return m_inner.load(name);
    }
    stdx::ErrorOr<void> remove(std::string_view name) override
    {
        ++removes;
        return m_inner.remove(name);
    }

    int stores { 0 };
    int loads { 0 };
    int removes { 0 };

private:
    platform::MemoryCredentialStore m_inner;
};

// Instances of the program played in one process: each named by a pid of its own, running
// while `running` lists it.
struct PlayedInstances {
    std::vector<int64_t> running;

    static platform::ProcessIdentity identity(int64_t pid) { return { pid, "played-boot", uint64_t(pid) * 100 }; }
    app::SettingsFile::Instances instance(int64_t pid)
    {
        return { identity(pid), [this](platform::ProcessIdentity const& other) {
                    return other.boot == "played-boot" && std::find(running.begin(), running.end(), other.pid) != running.end() && identity(other.pid) == other;
                } };
    }
};

// A settings file in its own directory whose printed lines are kept; this process by default.
struct SettingsFixture {
    SettingsFixture() = default;
    explicit SettingsFixture(app::SettingsFile::Instances played)
        : instances(std::move(played))
    {
    }

    TemporaryDirectory directory { "quarvel-settings" };
    CountingCredentialStore credentials;
    std::vector<std::string> printed;
    app::SettingsFile::Instances instances;
    app::SettingsFile file { directory.string(), credentials, [this](std::string_view line) { printed.emplace_back(line); }, {}, instances };

    std::filesystem::path data_json() const { return directory.path() / "data.json"; }
};

}
