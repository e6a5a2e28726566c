#pragma once

#include "platform/MemoryCredentialStore.h"
#include "quarvel/storage/SettingsFile.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quarvel::test {

// A fresh directory under the system's temporary directory, removed afterwards.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(std::string const& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + "-" + std::to_string(s_counter++)))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryDirectory()
    {
        std::error_code error;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryDirectory(TemporaryDirectory const&) = delete;
    TemporaryDirectory& operator=(TemporaryDirectory const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::string string() const { return m_path.string(); }

private:
    static inline int s_counter = 0;
    std::filesystem::path m_path;
};

inline void write_text(std::filesystem::path const& path, std::string const& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

inline std::string read_text(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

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

// A settings file in its own directory whose printed lines are kept.
struct SettingsFixture {
    TemporaryDirectory directory { "quarvel-settings" };
    CountingCredentialStore credentials;
    std::vector<std::string> printed;
    app::SettingsFile file { directory.string(), credentials, [this](std::string_view line) { printed.emplace_back(line); } };

    std::filesystem::path data_json() const { return directory.path() / "data.json"; }
};

}
